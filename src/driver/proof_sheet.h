// SPDX-License-Identifier: GPL-3.0-or-later
// The proofreading sheet (--proof FILE): one self-contained HTML page with
// every input line beside the print written for it, the doubtful spots marked
// and listed at the top. The page is written as the run goes: the body to an
// unlinked temporary file, and at the end the head, the summary and the body
// to a temporary name beside FILE, which is then renamed to FILE. A run that
// fails leaves no sheet.
#ifndef KVT_DRIVER_PROOF_SHEET_H_
#define KVT_DRIVER_PROOF_SHEET_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kvt/kvt.h"

namespace kvt {

class SjisToUtf8;

// The name a kind of doubtful spot is shown with (UTF-8); a kind this
// program does not know yet gets a general name.
std::string_view spotKindLabel(DoubtfulSpot::Kind kind);

// NABCC cells as Unicode Braille (UTF-8): each byte one cell, lower-case
// letters as their upper-case cells; a control character (a form feed) is
// shown by its picture, and any other byte that is no cell becomes U+FFFD.
std::string unicodeBrailleOf(std::string_view nabcc);

struct ProofSheetSettings {
  std::string inputName;      // the input as the user named it (shown, escaped)
  bool brailleInput = true;   // the lines are NABCC cells (not kana or print)
  bool utf8 = false;          // the lines read and written are UTF-8, not Shift-JIS
  bool pages = false;         // lines holding a form feed start pages (editor files)
};

class ProofSheet : public Observer {
 public:
  // Creates the body's temporary file beside `path`; a failure throws KvtError.
  ProofSheet(std::string path, ProofSheetSettings settings);
  // Removes the temporary files unless the sheet was committed.
  ~ProofSheet() override;
  ProofSheet(const ProofSheet&) = delete;
  ProofSheet& operator=(const ProofSheet&) = delete;

  // The source and sink to convert with: they forward to `in` and `out` and
  // show the sheet every line; the sink takes lines one by one.
  LineSource& source(LineSource& in);
  LineSink& sink(LineSink& out);
  // Observer calls are passed on to `next` too (may be null).
  void passOn(Observer* next) { next_ = next; }

  // The run is complete: the sheet is written and renamed to its name.
  void commit();

  void doubtfulSpot(const DoubtfulSpot& spot) override;
  void lineWritten(std::uint64_t outputLine, std::uint64_t firstInputLine,
                   std::uint64_t lastInputLine) override;
  void progress(std::uint64_t lines, std::uint64_t bytes) override;
  void notice(std::string_view text) override {
    if (next_ != nullptr) next_->notice(text);
  }

  // For the source and the sink. With worker threads, lines are read on one
  // thread and written (and their spots told) on another.
  void lineRead(std::string_view line);
  void printWritten(std::string_view line);

 private:
  struct InputLine {
    std::uint64_t number;
    std::uint64_t page;
    std::string text;
  };
  struct Group {
    std::uint64_t outputLine = 0;  // 0: the lines were not written
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::string print;
  };
  struct Spot {
    DoubtfulSpot spot;
    std::string cells;  // the marked cells, as Unicode Braille
  };
  class Source;
  class Sink;

  void emitHeld();
  void emitGroup(const Group& group);
  void openSection(bool withSpots, std::uint64_t firstLine);
  void closeSection();
  void put(std::string_view html) { buffer_ += html; if (buffer_.size() >= kFlushBytes) flush(); }
  void putText(std::string_view bytes, bool utf8);
  void putCells(const InputLine& line, const std::vector<const Spot*>& spots, bool asCells);
  void flush();
  void patch(std::uint64_t at, std::string_view bytes);
  void writeAll(int fd, std::string_view bytes);

  static constexpr std::size_t kFlushBytes = 64 * 1024;

  std::string path_;
  ProofSheetSettings settings_;
  std::unique_ptr<SjisToUtf8> toUtf8_;
  std::unique_ptr<Source> source_;
  std::unique_ptr<Sink> sink_;
  Observer* next_ = nullptr;
  int body_ = -1;          // the body's file, unlinked
  std::string finalTemp_;  // the sheet before its rename
  bool committed_ = false;

  std::mutex mutex_;  // over everything below
  std::deque<InputLine> pending_;  // read, not yet shown
  std::uint64_t linesRead_ = 0;
  std::uint64_t page_ = 1;
  std::string lastPrint_;
  Group held_;  // the last line written, shown once its spots are surely in
  bool holding_ = false;
  std::vector<Spot> spots_;
  std::multimap<std::uint64_t, std::size_t> openSpots_;  // line -> spots_ index, not yet shown

  std::string buffer_;
  std::uint64_t flushed_ = 0;  // bytes of the body in its file
  int section_ = -1;           // -1 none, 0 folded lines, 1 lines with spots
  std::uint64_t sectionPatch_ = 0;  // where the folded section's last line number goes
  std::uint64_t sectionLast_ = 0;
  bool folded_ = false;          // a folded section was written
  std::uint64_t openPatch_ = 0;  // where the first one's " open" goes
};

}  // namespace kvt

#endif  // KVT_DRIVER_PROOF_SHEET_H_
