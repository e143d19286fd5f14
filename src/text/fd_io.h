// SPDX-License-Identifier: GPL-3.0-or-later
// Writes to a file descriptor that a signal may interrupt.
#ifndef KVT_TEXT_FD_IO_H_
#define KVT_TEXT_FD_IO_H_

#include <string_view>

namespace kvt {

// Writes all of `bytes`, going on after EINTR; false, with errno set, when a
// write fails.
bool writeAll(int fd, std::string_view bytes);

}  // namespace kvt

#endif  // KVT_TEXT_FD_IO_H_
