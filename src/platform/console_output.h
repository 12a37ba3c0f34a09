// SPDX-License-Identifier: MIT
// Writing to the process's standard output and standard error.
//
// The report and the messages are text: on Windows each newline reaches a
// file or a pipe as CR LF, and a console gets the text as UTF-16 so that
// non-ASCII paths show as they are. Binary data on a standard stream is
// written as it stands on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cellpack::platform {

// The standard streams by their C numbers: 1 for output, 2 for errors.
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Delivers the UTF-8 text of finished lines (each ending in '\n') to stream
// `fd` completely, retrying short writes. False when the stream failed
// (closed, full, a pipe whose reader has gone); the caller stops using it.
bool writeText(int fd, std::string_view text);

// Delivers `bytes` to stream `fd` without any translation, or answers the
// system's words for the failure.
Status writeBinary(int fd, std::span<const std::uint8_t> bytes);

// For the one message that must get out when memory has run out: text as
// writeText gives it, with no allocation on the way. Failures are ignored.
void writeWithoutAllocating(int fd, std::string_view text);

// True when stream `fd` is a terminal (a console on Windows), where binary
// data would scramble the screen.
bool isTerminal(int fd);

}  // namespace cellpack::platform
