// SPDX-License-Identifier: GPL-3.0-or-later
// The public API on bytes in memory: a document read from memory and from a
// stream, tables loaded from streams, on the calling thread and with worker
// threads. Every way must write the same bytes and fail (if at all) with the
// same error; a completed batch-input document's records cover its text.
//
// Input: two setting bytes, then the document, optionally followed by three
// NULs and a pair table, three NULs and a word list, and three NULs and a user
// dictionary (loaded only: the conversion to kanji-kana print needs an engine).
//   byte 0: bits 0-1 input (NABCC, pre-converted, kana, print), bits 2-3
//           output (batch-input, hiragana, half-width katakana), bit 4 switch
//           D, bit 5 switch C, bits 6-7 half-width mode
//   byte 1: bit 0 switch L (paragraphs joined); bit 1 UTF-8 text
//           (Options::utf8; the batch-input document is then refused)
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "kvt/kvt.h"
#include "text/utf8_codec.h"

namespace {

struct Outcome {
  kvt::MemorySink sink;
  int error = -1;  // the Error code, -1 for none
};

void convert(const kvt::Options& options, const kvt::Tables& tables, kvt::LineSource& source,
             int workers, Outcome& outcome) {
  kvt::Converter converter(options, tables);
  converter.setWorkerThreads(workers);
  try {
    converter.convert(source, outcome.sink);
  } catch (const kvt::Error& e) {
    outcome.error = static_cast<int>(e.code());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  kvt::Options options;
  options.input = static_cast<kvt::Options::Input>(data[0] & 3);
  options.output = static_cast<kvt::Options::Output>(((data[0] >> 2) & 3) % 3);
  options.directConversion = (data[0] & 16) != 0;
  options.cutSpaces = (data[0] & 32) != 0;
  options.halfWidth = static_cast<kvt::Options::HalfWidth>((data[0] >> 6) % 3);
  options.joinParagraphs = (data[1] & 1) != 0;
  options.utf8 = (data[1] & 2) != 0;
  if (options.utf8 && options.output == kvt::Options::Output::Ichitaro) {
    try {
      kvt::Converter refused(options, kvt::Tables());
      CHECK(false);
    } catch (const kvt::Error& e) {
      CHECK(e.code() == kvt::Error::Code::General);
    }
    return 0;
  }

  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t sep = rest.find(std::string_view("\0\0\0", 3));
    parts.push_back(rest.substr(0, sep));
    if (sep == std::string_view::npos || parts.size() == 4) break;
    rest.remove_prefix(sep + 3);
  }
  kvt::Tables tables;
  try {
    if (parts.size() > 1) {
      std::istringstream pairs{std::string(parts[1])};
      tables.loadSymbolPairs(pairs);
    }
    if (parts.size() > 2) {
      std::istringstream words{std::string(parts[2])};
      tables.loadWordList(words);
    }
    if (parts.size() > 3) {
      std::istringstream dictionary{std::string(parts[3])};
      tables.loadUserDictionary(dictionary);
    }
  } catch (const kvt::Error& e) {
    CHECK(e.code() == kvt::Error::Code::ReadPastEnd || e.code() == kvt::Error::Code::General);
    return 0;
  }

  Outcome alone;
  kvt::MemorySource memory(parts[0]);
  convert(options, tables, memory, 0, alone);
  Outcome threaded;
  std::istringstream stream{std::string(parts[0])};
  kvt::StreamSource fromStream(stream);
  convert(options, tables, fromStream, 2, threaded);
  CHECK(threaded.error == alone.error);
  CHECK(threaded.sink.text == alone.sink.text);
  if (options.utf8 && options.input != kvt::Options::Input::Print) {
    // Translated text comes out as UTF-8, each line ended by LF alone.
    const std::string& text = alone.sink.text;
    for (std::size_t at = 0; at < text.size();) {
      char32_t c;
      const std::size_t length = kvt::utf8SequenceAt(text, at, c);
      CHECK(length != 0 && c != '\r');
      at += length;
    }
  }
  if (alone.error != -1 || options.output != kvt::Options::Output::Ichitaro) return 0;
  CHECK(alone.sink.attributes == threaded.sink.attributes);
  CHECK(alone.sink.control.size() == 1796);
  std::uint64_t covered = 0;
  for (std::size_t i = 4; i < alone.sink.attributes.size(); i += 5) {
    covered += static_cast<unsigned char>(alone.sink.attributes[i]);
  }
  CHECK(covered == alone.sink.text.size());
  return 0;
}
