// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16 text, and the system's words for an error code, for the
// Windows implementations in this folder.
#pragma once

#include <windows.h>

#include <string>

namespace cellpack::platform::win32 {

std::wstring toWide(const char* utf8);
std::string toUtf8(const wchar_t* wide, int length);

// The code for a file name that names a folder, where Windows itself only
// answers "access denied": ERROR_DIRECTORY_NOT_SUPPORTED, "An operation is
// not supported on a directory" (MinGW-w64's winerror.h lacks its name).
inline constexpr DWORD kErrorIsFolder = 336;

// FormatMessageW's text for `code`, as UTF-8, without the closing period
// and line break, so that it reads like the rest of a message line.
std::string systemMessage(DWORD code);

}  // namespace cellpack::platform::win32
