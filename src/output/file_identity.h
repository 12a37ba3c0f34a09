// Telling whether two paths name one file, so that a run never writes over
// its own input or writes two outputs into one file.
#pragma once

#include <string>

namespace cellpack {

// True when `a` and `b` are one file: the same device and inode once
// symbolic links are followed, however each is spelt, hard links included.
// A path where nothing stands yet is known by its folder and name, so two
// spellings of one new file match as well. A path of "-" stands for the
// standard stream given with it (0 or 1), as the file it is connected to.
bool isSameFile(const std::string& a, int aStream, const std::string& b, int bStream);

}  // namespace cellpack
