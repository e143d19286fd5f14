// SPDX-License-Identifier: GPL-3.0-or-later
// The hlb program's command line.
//
// Usage: hlb INPUT OUTPUT [/T] [/P]
//   /T  write NABCC text: upper-case cells 0x20-0x5F, CR LF after each line.
//       Without it the output is a BSE file (512-byte header, then the same
//       lines), the intermediate form that kvt's switch L passes through.
//   /P  drop the page-number line (the first line of each page) of BES/BET input;
//       by default it is kept as an ordinary Braille line.
// Exit status: 0 converted, 1 the input could not be read or converted (no output
// file is written), 2 wrong arguments.
#ifndef KVT_HLB_HLB_COMMAND_H_
#define KVT_HLB_HLB_COMMAND_H_

namespace kvt {

// Runs hlb with the process arguments (INPUT OUTPUT [/T] [/P]); returns the exit status.
int runHlb(int argc, char** argv);

}  // namespace kvt

#endif  // KVT_HLB_HLB_COMMAND_H_
