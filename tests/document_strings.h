// SPDX-License-Identifier: GPL-3.0-or-later
// The string operations in the form the conversion rules are written in:
// positions and lengths count from 1, in bytes for the byte operations and in
// characters for the char* operations, and an argument outside an
// operation's range throws KvtError(Fault::IllegalFunctionCall). The program
// itself works on offsets; the tests and the fuzz targets' reference models
// use these to state what it must do.
#ifndef KVT_TESTS_DOCUMENT_STRINGS_H_
#define KVT_TESTS_DOCUMENT_STRINGS_H_

#include <string_view>

#include "text/sjis.h"

namespace kvt {

// --- Byte operations -------------------------------------------------------
long byteLength(std::string_view s);
SjisString left(std::string_view s, long n);
SjisString right(std::string_view s, long n);
SjisString mid(std::string_view s, long start);
SjisString mid(std::string_view s, long start, long n);
long find(std::string_view s, std::string_view pattern);
long find(long start, std::string_view s, std::string_view pattern);
SjisString spaces(long n);
bool compare(std::string_view a, std::string_view b);
void overwrite(SjisString& target, long start, long n, std::string_view r);

// --- Character operations --------------------------------------------------
long charCount(std::string_view s);
SjisString charMid(std::string_view s, long start, long n);
long charFind(std::string_view s, std::string_view pattern);
long charFind(long start, std::string_view s, std::string_view pattern);
int charCode(std::string_view s);
SjisString charFromCode(int code);
// Appends charFromCode(code) to out.
void appendCharFromCode(SjisString& out, int code);
void charReplace(SjisString& target, long start, long n, std::string_view r);
SjisString toHalfWidth(std::string_view s);

}  // namespace kvt

#endif  // KVT_TESTS_DOCUMENT_STRINGS_H_
