// SPDX-License-Identifier: MIT
#include "platform/win32/wide_text.h"

#include <cstdio>

namespace cellpack::platform::win32 {

std::wstring toWide(const char* utf8) {
    // The first call only measures. With -1 the count includes the terminator: "abc" gives 4, and
    // the final resize leaves 3.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

std::string toUtf8(const wchar_t* wide, int length) {
    // WideCharToMultiByte treats a zero length as an error, so empty text is answered here. An
    // explicit length adds no terminator, and nothing needs trimming afterwards.
    if (length == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::string systemMessage(DWORD code) {
    wchar_t text[512];
    // No arguments are passed, so placeholders such as %1 must stay as they are.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
    // Strips the ending that system messages carry: "Access is denied.\r\n" becomes "Access is
    // denied".
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                          text[length - 1] == L' ' || text[length - 1] == L'.'))
        --length;
    // Also reached when FormatMessageW fails, for instance on a code without a text.
    if (length == 0) {
        char number[32];
        std::snprintf(number, sizeof number, "system error %lu", static_cast<unsigned long>(code));
        return number;
    }
    return toUtf8(text, static_cast<int>(length));
}

}  // namespace cellpack::platform::win32
