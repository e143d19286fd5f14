// SPDX-License-Identifier: GPL-3.0-or-later
// Whether two names lead to one file, so that an output never replaces what
// is read.
#ifndef KVT_DRIVER_SAME_FILE_H_
#define KVT_DRIVER_SAME_FILE_H_

#include <string>

namespace kvt {

// True when both names exist and are the same file (device and inode).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kvt

#endif  // KVT_DRIVER_SAME_FILE_H_
