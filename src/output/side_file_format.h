// SPDX-License-Identifier: GPL-3.0-or-later
// Layouts of the two binary side files of the Ichitaro batch-input document.
// Every number wider than a byte is little-endian (least significant byte first).
//
// Attribute file, base + ".ATR": a sequence of records, no header, no trailer.
//
//   offset 0..2  0x00 0x00 0x00
//   offset 3     attribute: kAttributeMarked (0xA0) or kAttributeUnmarked (0x00)
//   offset 4     count: text bytes of one character class covered, 1..255
//
// Read in order, the records cover the text file from its first byte, without
// gap or overlap, up to (not including) its end-of-file byte 0x1A. A run of L
// bytes gives L / 255 records of count 255, then one of L % 255 if that is not 0.
// An empty document gives an empty file.
//
// Control file, base + ".CTL": exactly kControlTemplateLength bytes, the
// control template (expanded from its compact data at start-up) with
//
//   offset 14..17  textLength, uint32 little-endian (the template holds 2)
//
// No other byte depends on the document. The template's own fields:
//   0..5 "V03.01"; 18..21 uint32 1; 22..59 sixteen-bit words; 380..403 and
//   1476..1483 0xFF; from 1492 on, 38 blocks of 8 bytes (mostly 8 x 8 dot
//   patterns, one byte per row).
#ifndef KVT_OUTPUT_SIDE_FILE_FORMAT_H_
#define KVT_OUTPUT_SIDE_FILE_FORMAT_H_

#include <cstddef>

namespace kvt {

inline constexpr char kAttributeFileExtension[] = ".ATR";
inline constexpr char kControlFileExtension[] = ".CTL";

inline constexpr std::size_t kAttributeRecordSize = 5;
inline constexpr std::size_t kAttributeByteOffset = 3;
inline constexpr std::size_t kAttributeCountOffset = 4;
inline constexpr unsigned char kAttributeMarked = 0xA0;
inline constexpr unsigned char kAttributeUnmarked = 0x00;
inline constexpr unsigned kMaxRecordCount = 255;
static_assert(kAttributeCountOffset + 1 == kAttributeRecordSize);
static_assert(kMaxRecordCount <= 0xFF, "the count is one byte");

inline constexpr std::size_t kControlTemplateLength = 1796;
inline constexpr std::size_t kControlTextLengthOffset = 14;
inline constexpr std::size_t kControlTextLengthSize = 4;
static_assert(kControlTextLengthOffset + kControlTextLengthSize <= kControlTemplateLength);

}  // namespace kvt

#endif  // KVT_OUTPUT_SIDE_FILE_FORMAT_H_
