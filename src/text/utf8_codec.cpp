// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/utf8_codec.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "text/sjis.h"

namespace kvt {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

constexpr std::uint32_t kUndecodable = 0xFF000000;
constexpr std::size_t kTableSize = 0x10000;
// The encoder's table in rows of 256: the single bytes, and a row of nothing
// for the bytes that lead nothing and the lead bytes not met yet. A lead byte
// gets a row of its own, by trail byte, when a text first holds it: most
// texts hold a few.
constexpr std::size_t kRowSize = 256;
constexpr std::size_t kEncoderTableSize = 2 * kRowSize;

// U+FFFD as an encoder table entry.
constexpr std::uint32_t kReplacementEntry = 0x03000000 | 0xBDBFEF;

// Whether an entry holds a character (1 to 3 bytes), not 0 or kUndecodable.
constexpr bool holdsCharacter(std::uint32_t entry) {
  return entry - 0x01000000u <= 0x03FFFFFFu - 0x01000000u;
}

// Puts the bytes of a character's entry at `out`, which has room for 4.
char* putEntry(char* out, std::uint32_t entry) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &entry, sizeof entry);
  } else {
    out[0] = static_cast<char>(entry & 0xFF);
    out[1] = static_cast<char>((entry >> 8) & 0xFF);
    out[2] = static_cast<char>((entry >> 16) & 0xFF);
  }
  return out + (entry >> 24);
}

constexpr std::uint32_t entryOf(std::string_view utf8) {
  std::uint32_t entry = static_cast<std::uint32_t>(utf8.size()) << 24;
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[k])) << (8 * k);
  }
  return entry;
}

constexpr std::uint16_t kNone = 0xFFFF;  // no lead byte is 0xFF
constexpr std::uint16_t kFullQuestionMark = 0x8148;  // ？

std::size_t encodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// One complete conversion of `in` by iconv into `out`; false when iconv
// takes not all of it.
bool convertWhole(iconv_t cd, std::string_view in, char* out, std::size_t outSize,
                  std::size_t& written) {
  written = 0;
  if (cd == kNoConverter) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char input[8];
  in.copy(input, sizeof input);
  char* inPtr = input;
  std::size_t inLeft = in.size();
  char* outPtr = out;
  std::size_t outLeft = outSize;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
  written = outSize - outLeft;
  return inLeft == 0;
}

}  // namespace

std::size_t utf8SequenceAt(std::string_view s, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
  const unsigned char b = byte(0);
  std::size_t length;
  char32_t min;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    c = b & 0x1F;
    min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    c = b & 0x0F;
    min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    c = b & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

Utf8Encoder::Utf8Encoder(Form form)
    : form_(form),
      table_(new std::uint32_t[kEncoderTableSize]()),
      cd_(iconv_open("UTF-8", "CP932")) {
  rows_.fill(&table_[kRowSize]);
  // Half-width katakana need no look-up.
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    char bytes[3];
    encodeUtf8(0xFF61 + (b - 0xA1), bytes);
    table_[b] = entryOf(std::string_view(bytes, 3));
  }
  if (form_.hiraganaVu) rowOf(0x83)[0x94] = entryOf("\xE3\x82\x94");
}

std::uint32_t* Utf8Encoder::rowOf(unsigned char lead) {
  std::unique_ptr<std::uint32_t[]>& row = leadRows_[lead];
  if (!row) {
    row.reset(new std::uint32_t[kRowSize]());
    for (unsigned t = 0; t < kRowSize; ++t) {
      if (!isValidTrail(static_cast<unsigned char>(t))) row[t] = kUndecodable;
    }
    rows_[lead] = row.get();
  }
  return rows_[lead];
}

Utf8Encoder::~Utf8Encoder() {
  if (cd_ != kNoConverter) iconv_close(cd_);
}

void Utf8Encoder::lookUp(std::uint32_t& entry, std::string_view bytes) {
  char out[8];
  std::size_t written = 0;
  const bool whole = convertWhole(cd_, bytes, out, sizeof out, written);
  // CP932 characters are all in the Basic Multilingual Plane: at most 3 bytes.
  entry =
      whole && written > 0 && written <= 3 ? entryOf(std::string_view(out, written)) : kUndecodable;
}

std::size_t Utf8Encoder::appendSome(std::string_view sjis, std::string& utf8, bool more) {
  const std::size_t start = utf8.size();
  // No byte becomes more than 3 bytes; the one byte more lets every entry be
  // stored whole.
  utf8.resize(start + 3 * sjis.size() + 1);
  char* const begin = utf8.data();
  char* out = begin + start;
  const char* in = sjis.data();
  const char* const end = in + sjis.size();
  while (in < end) {
    const auto b = static_cast<unsigned char>(*in);
    if (b < 0x80) {
      *out = static_cast<char>(b);
      out += !(b == '\r' && form_.dropCarriageReturns);
      ++in;
      continue;
    }
    // Most of the rest: a double-byte character already looked up, or a
    // half-width katakana (a lead byte's single-byte entry stays 0).
    if (end - in >= 2) {
      const std::uint32_t entry = rows_[b][static_cast<unsigned char>(in[1])];
      if (holdsCharacter(entry)) {
        out = putEntry(out, entry);
        in += 2;
        continue;
      }
    }
    if (holdsCharacter(table_[b])) {
      out = putEntry(out, table_[b]);
      ++in;
      continue;
    }
    std::size_t taken;
    out = appendRare(std::string_view(in, end - in), more, out, taken);
    if (taken == 0) break;  // a lead byte whose trail is in the next piece
    in += taken;
  }
  utf8.resize(static_cast<std::size_t>(out - begin));
  return static_cast<std::size_t>(in - sjis.data());
}

char* Utf8Encoder::appendRare(std::string_view sjis, bool more, char* out, std::size_t& taken) {
  const auto b = static_cast<unsigned char>(sjis[0]);
  taken = 1;
  if (isLeadByte(b)) {
    if (sjis.size() < 2) {
      if (more) {
        taken = 0;
        return out;
      }
      return putEntry(out, kReplacementEntry);
    }
    std::uint32_t& entry = rowOf(b)[static_cast<unsigned char>(sjis[1])];
    if (entry == 0) lookUp(entry, sjis.substr(0, 2));
    // The lead byte alone is marked; its trail may be a character of its own.
    if (entry == kUndecodable) return putEntry(out, kReplacementEntry);
    taken = 2;
    return putEntry(out, entry);
  }
  std::uint32_t& entry = table_[b];
  if (entry == 0) lookUp(entry, sjis.substr(0, 1));
  return putEntry(out, entry == kUndecodable ? kReplacementEntry : entry);
}

Utf8Decoder::Utf8Decoder()
    : table_(new std::uint16_t[kTableSize]()), cd_(iconv_open("CP932", "UTF-8")) {
  table_[0x301C] = 0x8160;  // 〜, as ～
  table_[0x3094] = 0x8394;  // ゔ, as ヴ
  for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) {
    table_[c] = static_cast<std::uint16_t>(0xA1 + (c - 0xFF61));
  }
}

Utf8Decoder::~Utf8Decoder() {
  if (cd_ != kNoConverter) iconv_close(cd_);
}

std::uint16_t Utf8Decoder::lookUp(char32_t c) {
  char bytes[4];
  const std::size_t length = encodeUtf8(c, bytes);
  char out[8];
  std::size_t written = 0;
  std::uint16_t sjis = kNone;
  if (convertWhole(cd_, std::string_view(bytes, length), out, sizeof out, written)) {
    const auto lead = static_cast<unsigned char>(out[0]);
    if (written == 1) {
      sjis = lead;
    } else if (written == 2 && isLeadByte(lead)) {
      sjis = static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(out[1]));
    }
  }
  table_[c] = sjis;
  return sjis;
}

Utf8Decoder::Problem Utf8Decoder::decode(std::string_view utf8, std::string& sjis,
                                         std::size_t& at) {
  sjis.clear();
  // No character gets longer.
  sjis.resize(utf8.size());
  char* out = sjis.data();
  const auto finish = [&](Problem problem) {
    sjis.resize(static_cast<std::size_t>(out - sjis.data()));
    return problem;
  };
  for (at = 0; at < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[at]);
    if (b < 0x80) {
      *out++ = static_cast<char>(b);
      ++at;
      continue;
    }
    char32_t c;
    const std::size_t length = utf8SequenceAt(utf8, at, c);
    if (length == 0) return finish(Problem::NotUtf8);
    if (c >= kTableSize) return finish(Problem::NotInShiftJis);
    std::uint16_t code = table_[c];
    if (code == 0) code = lookUp(c);
    if (code == kNone) return finish(Problem::NotInShiftJis);
    if (code > 0xFF) *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code & 0xFF);
    at += length;
  }
  return finish(Problem::None);
}

std::string Utf8Decoder::decodeShowing(std::string_view utf8) {
  std::string result;
  std::string piece;
  while (!utf8.empty()) {
    std::size_t at = 0;
    const Problem problem = decode(utf8, piece, at);
    result += piece;
    if (problem == Problem::None) break;
    result += static_cast<char>(kFullQuestionMark >> 8);
    result += static_cast<char>(kFullQuestionMark & 0xFF);
    char32_t c;
    const std::size_t length = utf8SequenceAt(utf8, at, c);
    utf8.remove_prefix(at + (length == 0 ? 1 : length));
  }
  return result;
}

}  // namespace kvt
