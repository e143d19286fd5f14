// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a file name that the programs look at.
#ifndef KVT_TEXT_FILE_NAMES_H_
#define KVT_TEXT_FILE_NAMES_H_

#include <string>
#include <string_view>

namespace kvt {

// The extension of `name`, upper-cased, with its dot; empty when it has none.
// The directory part (up to the last "/", "\" or ":") is skipped, and in the
// name after it the first dot at or after its second byte starts the
// extension, so ".profile" has none and "a.b.bet" has ".B.BET".
std::string upperExtension(std::string_view name);

}  // namespace kvt

#endif  // KVT_TEXT_FILE_NAMES_H_
