// Shift-JIS byte strings and the operations on them. Positions and lengths
// count from 1, in bytes for the byte operations and in characters for the
// char* operations. An argument outside an operation's range throws
// KvtError(kErrIllegalFunctionCall), error 5.
//
// A character is one byte, or a lead byte (0x81-0x9F, 0xE0-0xFC) with the byte
// after it; a lead byte that is the last byte of a string is a character alone.
#ifndef KVT_TEXT_SJIS_H_
#define KVT_TEXT_SJIS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

using SjisString = std::string;

inline bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Byte length of the character that starts at byte offset `at` (0-based) of s.
inline std::size_t charLengthAt(std::string_view s, std::size_t at) {
  return (isLeadByte(static_cast<unsigned char>(s[at])) && at + 1 < s.size()) ? 2 : 1;
}

// --- Byte operations -------------------------------------------------------
long byteLength(std::string_view s);
SjisString left(std::string_view s, long n);
SjisString right(std::string_view s, long n);
SjisString mid(std::string_view s, long start);
SjisString mid(std::string_view s, long start, long n);
long find(std::string_view s, std::string_view pattern);
long find(long start, std::string_view s, std::string_view pattern);
// Whole characters only: a trail byte 0x81 followed by 0x40 is not a full-width space.
SjisString trimLeft(std::string_view s);
SjisString trimRight(std::string_view s);
SjisString spaces(long n);
SjisString upperCase(std::string_view s);
bool compare(std::string_view a, std::string_view b);
void overwrite(SjisString& target, long start, long n, std::string_view r);

// Bytes of leading white space (0x20 and the full-width space 0x81 0x40).
long indentation(std::string_view s);

// --- Character operations --------------------------------------------------
long charCount(std::string_view s);
SjisString charMid(std::string_view s, long start, long n);
long charFind(std::string_view s, std::string_view pattern);
long charFind(long start, std::string_view s, std::string_view pattern);
int charCode(std::string_view s);
SjisString charFromCode(int code);
void charReplace(SjisString& target, long start, long n, std::string_view r);
SjisString toFullWidth(std::string_view s);
SjisString toHalfWidth(std::string_view s);

// Serial code of the character at byte offset `at` (0-based); error 5 as charCode.
int charCodeAt(std::string_view s, std::size_t at);

}  // namespace kvt

#endif  // KVT_TEXT_SJIS_H_
