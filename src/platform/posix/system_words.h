// SPDX-License-Identifier: MIT
// The words for an errno value in the tools' messages.
#pragma once

#include <cerrno>
#include <cstring>

namespace cellpack::platform::posix {

// The C library's words, as strerror gives them. emscripten's C library
// (musl) words a few otherwise than glibc ("Symbolic link loop" for "Too
// many levels of symbolic links"); the web build gives glibc's for those,
// so that its messages are the Linux tools' byte for byte.
inline const char* systemWords(int error) {
#ifdef __EMSCRIPTEN__
    switch (error) {
        case EIO:
            return "Input/output error";
        case ENOMEM:
            return "Cannot allocate memory";
        case EBUSY:
            return "Device or resource busy";
        case EXDEV:
            return "Invalid cross-device link";
        case EMFILE:
            return "Too many open files";
        case ENOTTY:
            return "Inappropriate ioctl for device";
        case ESPIPE:
            return "Illegal seek";
        case ENAMETOOLONG:
            return "File name too long";
        case ELOOP:
            return "Too many levels of symbolic links";
        case EOVERFLOW:
            return "Value too large for defined data type";
        case EDQUOT:
            return "Disk quota exceeded";
        case EOPNOTSUPP:
            return "Operation not supported";
        case EILSEQ:
            return "Invalid or incomplete multibyte or wide character";
        default:
            break;
    }
#endif
    return std::strerror(error);
}

}  // namespace cellpack::platform::posix
