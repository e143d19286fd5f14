// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's working state for one run.
#ifndef KVT_DRIVER_RUN_STATE_H_
#define KVT_DRIVER_RUN_STATE_H_

#include <string>

#include "text/sjis.h"

namespace kvt {

// Where the converted text goes.
enum class OutputTarget {
  File,            // a file named by outputBaseName + outputExtension
  StandardOutput,  // "-", or no output name with "-" as input
  Device,          // a device or FIFO, used as named (outputBaseName)
};

struct RunState {
  // hlb has pre-converted the input: its temporary files exist, and the lines
  // read are translated.
  bool preConverted = false;
  // File names keep the user's spelling; naming rules and extension tests look at
  // their upper-cased form, which has the same byte positions.
  std::string userInputFileName;  // as given on the command line
  bool standardInput = false;     // "-": standard input is read
  OutputTarget outputTarget = OutputTarget::File;
  std::string inputFileName;      // the file actually read ("ZEPWA$$$.BRL" after pre-conversion)
  std::string inputBaseName;
  std::string outputBaseName;
  std::string outputExtension;
  SjisString inputLine;
  SjisString lookaheadLine;
  bool lookaheadPending = false;
  bool foreignQuoteCarry = false;
  std::string greekCellOrder;
};

}  // namespace kvt

#endif  // KVT_DRIVER_RUN_STATE_H_
