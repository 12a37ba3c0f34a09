// SPDX-License-Identifier: MIT
// Standard output and standard error on Windows. The text goes straight to
// the stream's handle: a console gets UTF-16 through WriteConsoleW (its code
// page then does not matter), anything else gets UTF-8 with each newline as
// CR LF, as a text-mode stream writes it. Both are built in fixed buffers on
// the stack, so the out-of-memory message can use the same path.
#include "platform/console_output.h"

#include <io.h>
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/write_all.h"

namespace cellpack::platform {
namespace {

using win32::writeAll;

HANDLE handleOf(int fd) {
    if (fd == kStandardOutput) return GetStdHandle(STD_OUTPUT_HANDLE);
    if (fd == kStandardError) return GetStdHandle(STD_ERROR_HANDLE);
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// UTF-8 with CR LF newlines, a buffer at a time.
bool writeTranslated(HANDLE handle, std::string_view text) {
    char buffer[4096];
    std::size_t used = 0;
    for (const char c : text) {
        if (used + 2 > sizeof buffer) {
            if (writeAll(handle, buffer, used) != 0) return false;
            used = 0;
        }
        if (c == '\n') buffer[used++] = '\r';
        buffer[used++] = c;
    }
    return writeAll(handle, buffer, used) == 0;
}

// The length of the longest start of `text`, at most `limit` bytes, that
// does not cut a UTF-8 sequence.
std::size_t wholeCharacters(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end == 0 ? limit : end;
}

bool writeConsole(HANDLE handle, std::string_view text) {
    constexpr std::size_t kPiece = 1024;
    while (!text.empty()) {
        const std::size_t take = wholeCharacters(text, kPiece);
        wchar_t wide[kPiece];
        const int converted = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(take),
                                                  wide, static_cast<int>(kPiece));
        wchar_t lines[2 * kPiece];
        DWORD length = 0;
        for (int i = 0; i < converted; ++i) {
            if (wide[i] == L'\n') lines[length++] = L'\r';
            lines[length++] = wide[i];
        }
        for (DWORD done = 0; done < length;) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, lines + done, length - done, &written, nullptr) ||
                written == 0)
                return false;
            done += written;
        }
        text.remove_prefix(take);
    }
    return true;
}

}  // namespace

bool writeText(int fd, std::string_view text) {
    const HANDLE handle = handleOf(fd);
    if (isConsole(handle)) return writeConsole(handle, text);
    return writeTranslated(handle, text);
}

Status writeBinary(int fd, std::span<const std::uint8_t> bytes) {
    const DWORD error = writeAll(handleOf(fd), bytes.data(), bytes.size());
    if (error != 0) return fail(win32::systemMessage(error));
    return {};
}

void writeWithoutAllocating(int fd, std::string_view text) {
    writeText(fd, text);
}

bool isTerminal(int fd) {
    return isConsole(handleOf(fd));
}

}  // namespace cellpack::platform
