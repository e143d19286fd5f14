// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input and output as the files of a run ("-" on the command line),
// and outputs that are devices or FIFOs rather than files.
#ifndef KVT_DRIVER_STANDARD_STREAMS_H_
#define KVT_DRIVER_STANDARD_STREAMS_H_

#include <cstddef>
#include <functional>
#include <string>

namespace kvt {

// Whether the output name is used as named, without an added extension and
// without the 0x1A byte: a name under /dev/ or /proc/self/fd/, or one that,
// after following links, is neither a regular file nor a directory (a
// character device, a FIFO, a socket).
bool isDeviceOutputName(const std::string& name);

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file of the run takes its number; it is opened for the other
// direction, so that using the stream still fails (EBADF), as it should.
void occupyClosedStandardStreams();

// Whether `name` is the file that standard output is (/dev/stdout, say).
bool isStandardOutput(const std::string& name);

// A descriptor of its own for standard input (0) or output (1), which the
// caller owns; a closed stream throws KvtError concerning "-".
int duplicateStandardStream(int fd);

// The first bytes of standard input, read to see what it holds.
struct StandardInputHead {
  std::string bytes;
  bool whole = false;  // standard input ended with them
};

// Reads standard input until `limit` bytes have come or it ends. From a
// terminal it takes only what the first read brings (one line typed), so that
// a person typing is not kept waiting for the rest. `checkAbort` runs before
// each wait for input; a failure throws KvtError concerning "-".
StandardInputHead peekStandardInput(std::size_t limit, const std::function<void()>& checkAbort);

// Copies `head`, then the rest of standard input (unless it ended with the
// head), to a new file at `path` (for hlb, which reads files). `checkAbort`
// runs before each read; a failure throws KvtError.
void spoolStandardInput(const std::string& path, const std::function<void()>& checkAbort,
                        const StandardInputHead& head = {});

// Where a run reads and writes, for the checks that they are not one thing:
// a name, or standard input or output when `standardStream`.
struct StreamEnd {
  std::string name;
  bool standardStream = false;
};

// Whether both are the same regular file (the output would destroy the input).
bool sameRegularFile(const StreamEnd& input, const StreamEnd& output);
// Whether both were named and are the same FIFO or device.
bool sameNamedDevice(const StreamEnd& input, const StreamEnd& output);

}  // namespace kvt

#endif  // KVT_DRIVER_STANDARD_STREAMS_H_
