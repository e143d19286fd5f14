// The outside converter hlb: Braille files of several kinds to the NABCC text
// file that kvt reads.
#ifndef KVT_INPUT_HLB_CONVERT_H_
#define KVT_INPUT_HLB_CONVERT_H_

namespace kvt {

// Runs hlb with the process arguments (INPUT OUTPUT [/T]); returns the exit status.
int runHlb(int argc, char** argv);

}  // namespace kvt

#endif  // KVT_INPUT_HLB_CONVERT_H_
