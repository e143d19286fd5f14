// SPDX-License-Identifier: GPL-3.0-or-later
// Running the outside converter hlb and the temporary files it writes.
#ifndef KVT_DRIVER_PRE_CONVERSION_H_
#define KVT_DRIVER_PRE_CONVERSION_H_

#include <string>
#include <vector>

namespace kvt {

inline constexpr const char* kTempJoinedFile = "ZEPWA$$$.BSE";
inline constexpr const char* kTempBrailleFile = "ZEPWA$$$.BRL";

// Runs hlb with `args`, found through PATH, its standard output sent to
// /dev/null, and waits for it. A missing hlb is not a failure here: the
// caller's later open of its output fails. Throws KvtError(Fault::General) when
// hlb exists but cannot be started.
void runHlbProgram(const std::vector<std::string>& args);

// Removes a temporary file left by an earlier run that did not complete, so
// that a failing hlb is noticed (the open of its output fails) instead of an
// old file being read. The user's own input `inputName` is never removed.
void removeStaleTemporaryFile(const std::string& name, const std::string& inputName);

// Deletes every file "ZEPWA$$$.B*" (exact case) in the working directory.
void deleteTemporaryFiles();

}  // namespace kvt

#endif  // KVT_DRIVER_PRE_CONVERSION_H_
