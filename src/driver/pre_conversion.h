// SPDX-License-Identifier: GPL-3.0-or-later
// Running the outside converter hlb and the temporary files it writes.
#ifndef KVT_DRIVER_PRE_CONVERSION_H_
#define KVT_DRIVER_PRE_CONVERSION_H_

#include <string>
#include <vector>

namespace kvt {

// The documented names of hlb's results, made in the run's own temporary
// directory.
inline constexpr const char* kTempJoinedFile = "ZEPWA$$$.BSE";
inline constexpr const char* kTempBrailleFile = "ZEPWA$$$.BRL";

// The name under which hlb is started, and which its failures name.
inline constexpr const char* kHlbProgram = "hlb";

// Runs hlb with `args`, found through PATH, its standard output sent to
// /dev/null, and waits for it. Throws KvtError(Fault::FileNotFound) concerning
// "hlb" when there is none to start, and KvtError(Fault::General) when hlb
// exists but cannot be started.
void runHlbProgram(const std::vector<std::string>& args);

}  // namespace kvt

#endif  // KVT_DRIVER_PRE_CONVERSION_H_
