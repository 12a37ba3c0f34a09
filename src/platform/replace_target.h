// SPDX-License-Identifier: MIT
// What the systems' file calls under safe replacement (posix/native_files.h,
// win32/native_files.h) tell the steps that are the same everywhere
// (safe_replace.cpp).
#pragma once

namespace cellpack::platform {

// What stands at an output's path once every link has been followed, which
// decides how new content reaches it.
enum class TargetKind {
    NewFile,      // nothing yet: created through a temporary file
    RegularFile,  // replaced through a temporary file renamed over it
    Folder,       // refused: a file cannot be written at a folder's name
    Device,       // a device or FIFO: opened and written where it stands, never replaced
};

}  // namespace cellpack::platform
