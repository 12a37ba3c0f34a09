/* SPDX-License-Identifier: MIT */
/* For the interrupt tests only, loaded into a tool with LD_PRELOAD: an
 * fsync that holds the tool at a chosen moment of its write, so that the
 * test can send it a signal there. Without CELLPACK_TEST_HOLD_FSYNC in the
 * environment it is the system's fsync and nothing more.
 *
 * CELLPACK_TEST_HOLD_FSYNC=file:N holds at the Nth fsync of a regular file
 * (a temporary file's content going to the disk); folder:N at the Nth fsync
 * of a folder (a rename made durable). When the hold begins the file named
 * by CELLPACK_TEST_HELD_MARK is created, and the call then waits for a
 * signal for ever. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int filesSeen;
static int foldersSeen;

static int reaches(const char* hold, const char* kind, int seen) {
    const size_t length = strlen(kind);
    return strncmp(hold, kind, length) == 0 && atoi(hold + length) == seen;
}

static void holdIfAsked(int fd) {
    const char* hold = getenv("CELLPACK_TEST_HOLD_FSYNC");
    const char* mark = getenv("CELLPACK_TEST_HELD_MARK");
    struct stat info;
    if (hold == NULL || mark == NULL || fstat(fd, &info) != 0) return;
    int held = 0;
    if (S_ISREG(info.st_mode)) held = reaches(hold, "file:", ++filesSeen);
    if (S_ISDIR(info.st_mode)) held = reaches(hold, "folder:", ++foldersSeen);
    if (!held) return;
    const int marker = open(mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (marker >= 0) close(marker);
    for (;;) pause();
}

int fsync(int fd) {
    static int (*systemFsync)(int);
    if (systemFsync == NULL) *(void**)&systemFsync = dlsym(RTLD_NEXT, "fsync");
    holdIfAsked(fd);
    return systemFsync(fd);
}
