// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/proof_sheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "text/braille_cells.h"
#include "text/kvt_error.h"
#include "text/sjis_to_utf8.h"
#include "text/utf8_codec.h"

namespace kvt {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kWarning = "\xE2\x9A\xA0";       // ⚠
constexpr std::size_t kMaxDigits = 20;                      // of a 64-bit line number

// Appends one code point as UTF-8, with six bits in each byte after the first. U+2801 becomes E2
// A0 81: 2 goes into the first byte, 0x20 into the second and 1 into the third.
void appendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendCell(std::string& out, unsigned char b) {
  // The range 0x60 to 0x7F is folded onto 0x40 to 0x5F, so 'a' (0x61) shows the same cell as 'A'
  // (0x41).
  if (b >= 0x60 && b <= 0x7F) b = static_cast<unsigned char>(b - 0x20);  // lower case
  if (b < 0x20) {
    appendCodePoint(out, 0x2400 + b);  // a control character's picture: ␌ for a page break
    return;
  }
  if (b > 0x5F) {
    out += kReplacement;
    return;
  }
  // Only 0x20 to 0x5F reach this line. The dot bits are added to U+2800, the blank pattern that
  // starts the Unicode Braille block.
  appendCodePoint(out, 0x2800 + dotsOfCell(b));
}

// One ASCII byte as page text: markup characters escaped, control characters
// as their pictures (a form feed as ␌).
void appendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    default: break;
  }
  // A tab stays as it is, since the text columns are styled to keep white space.
  if (c < 0x20 && c != '\t') {
    appendCodePoint(out, 0x2400 + c);
  } else if (c == 0x7F) {
    appendCodePoint(out, 0x2421);
  } else {
    out += static_cast<char>(c);
  }
}

// UTF-8 text as page text; a byte that is no UTF-8 becomes U+FFFD.
void appendUtf8Escaped(std::string& out, std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[at]);
    if (c < 0x80) {
      appendEscaped(out, c);
      ++at;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = utf8SequenceAt(utf8, at, cp);
    if (n == 0) {
      // Stepping over a single byte lets decoding pick up again at the next good sequence, so one
      // bad byte costs one replacement character and not the rest of the text.
      out += kReplacement;
      ++at;
    } else {
      out.append(utf8, at, n);
      at += n;
    }
  }
}

std::string number(std::uint64_t n) { return std::to_string(n); }

// The error number comes in as an argument because building the message may itself change errno.
// The failure concerns the sheet's final path, even when it happened in one of the temporary
// files.
[[noreturn]] void fail(const std::string& path, int err) {
  throw KvtError(err == ENOSPC ? Fault::DiskFull : Fault::DeviceIo, path + ": " + std::strerror(err))
      .concerning(path)
      .becauseOfErrno(err);
}

// A new file beside `path`, from a pattern of its name.
int createBeside(const std::string& path, std::string& name) {
  // mkstemp fills in the X's inside this string, so on return name holds the real file name. Being
  // in the same directory keeps the later rename within one file system.
  name = path + ".XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) fail(path, errno);
  return fd;
}

constexpr std::string_view kStyle =
    "@page{size:A4;margin:12mm}"
    "body{font-family:\"Noto Sans CJK JP\",sans-serif;margin:1em}"
    "table{border-collapse:collapse;margin:.3em 0;width:100%}"
    "th,td{border:1px solid #999;padding:2px 6px;text-align:left;vertical-align:top}"
    "thead th{background:#eee}tbody,tr{break-inside:avoid}"
    ".b{font-size:1.3em;letter-spacing:.08em;white-space:pre;line-height:1.2}"
    "tr>td:last-child{white-space:pre-wrap;min-width:16em}"
    ".b i{font-size:.45em;font-style:normal;color:#555;letter-spacing:0;margin-left:.6em}"
    ".n{font-family:monospace;white-space:pre}"
    "mark{background:#ffd966;outline:2px solid #b45f06}"
    ".w{background:#fff4e0}.s{color:#900;font-weight:bold;margin:.2em 0}.x{color:#777}"
    "summary{color:#444;padding:.2em 0}"
    "@media print{details{break-inside:auto}}";

}  // namespace

std::string_view spotKindLabel(DoubtfulSpot::Kind kind) {
  switch (kind) {
    case DoubtfulSpot::Kind::BlankLineDropped:
      return "空行の削除";
    default:
      break;
  }
  return "要確認";
}

std::string unicodeBrailleOf(std::string_view nabcc) {
  std::string out;
  // Three bytes per character is exact: cells, control pictures and the replacement character all
  // take three bytes in UTF-8.
  out.reserve(nabcc.size() * 3);
  for (char c : nabcc) appendCell(out, static_cast<unsigned char>(c));
  return out;
}

// Stands between the converter and its real input, and gives the sheet a copy of each line that
// was read. A failed read at the end of input records nothing, so the sheet's numbering follows
// the lines actually delivered.
class ProofSheet::Source : public LineSource {
 public:
  Source(ProofSheet& sheet, LineSource& in) : sheet_(sheet), in_(in) {}
  bool readLine(std::string& line) override {
    if (!in_.readLine(line)) return false;
    sheet_.lineRead(line);
    return true;
  }
  bool appendLine(std::string& text) override {
    // The caller's text may already hold earlier lines; only what is added after this point is the
    // new line.
    const std::size_t start = text.size();
    if (!in_.appendLine(text)) return false;
    sheet_.lineRead(std::string_view(text).substr(start));
    return true;
  }
  std::string name() const override { return in_.name(); }
  void setWaitHooks(std::function<void()> idle, std::function<void()> check) override {
    in_.setWaitHooks(std::move(idle), std::move(check));
  }

 private:
  ProofSheet& sheet_;
  LineSource& in_;
};

// Stands before the real output in the same way. A line is recorded after the output has taken it,
// so a write that throws leaves no print behind in the sheet.
class ProofSheet::Sink : public LineSink {
 public:
  Sink(ProofSheet& sheet, LineSink& out) : sheet_(sheet), out_(out) {}
  void writeLine(std::string_view line) override {
    out_.writeLine(line);
    sheet_.printWritten(line);
  }
  // Line by line, so that each line's print is seen.
  bool takesText() const override { return false; }
  void beginUtf8Text() override { out_.beginUtf8Text(); }
  void endText() override { out_.endText(); }
  void writeAttributes(std::string_view records) override { out_.writeAttributes(records); }
  void writeControl(std::string_view block) override { out_.writeControl(block); }

 private:
  ProofSheet& sheet_;
  LineSink& out_;
};

ProofSheet::ProofSheet(std::string path, ProofSheetSettings settings)
    : path_(std::move(path)), settings_(std::move(settings)), toUtf8_(std::make_unique<SjisToUtf8>()) {
  std::string bodyName;
  body_ = createBeside(path_, bodyName);
  // The body file loses its name at once and lives on through its descriptor. It disappears when
  // that is closed, even if the run is killed.
  unlink(bodyName.c_str());
}

ProofSheet::~ProofSheet() {
  if (body_ >= 0) close(body_);
  // Without a completed commit() the half-made sheet is removed, and a file already standing at
  // path_ is left untouched.
  if (!committed_ && !finalTemp_.empty()) unlink(finalTemp_.c_str());
}

LineSource& ProofSheet::source(LineSource& in) {
  // The wrapper belongs to the sheet, so the returned reference is good until the sheet goes or
  // source() is called again. sink() works alike.
  source_ = std::make_unique<Source>(*this, in);
  return *source_;
}

LineSink& ProofSheet::sink(LineSink& out) {
  sink_ = std::make_unique<Sink>(*this, out);
  return *sink_;
}

void ProofSheet::lineRead(std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++linesRead_;
  // The line with the form feed still belongs to the page it ends: if it is on page 3, the next
  // line is the first on page 4.
  const std::uint64_t page = page_;
  if (settings_.pages && line.find('\f') != std::string_view::npos) ++page_;
  // The line waits here until the output line made from it is known, or until it turns out to have
  // none.
  pending_.push_back({linesRead_, page, std::string(line)});
}

void ProofSheet::printWritten(std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  lastPrint_.assign(line);
}

void ProofSheet::doubtfulSpot(const DoubtfulSpot& spot) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Spots are filed by input line with their index in spots_. emitGroup() takes the entry out
    // once the line is shown, while spots_ keeps them all for the summary in commit().
    openSpots_.emplace(spot.inputLine, spots_.size());
    spots_.push_back({spot, {}});
  }
  // Passed on after the lock is released, so the next observer does not run while holding the
  // sheet's mutex.
  if (next_ != nullptr) next_->doubtfulSpot(spot);
}

// Ties the print recorded last by printWritten() to the input lines that made it. The print must
// therefore reach the sink before this call; it is moved out and cleared, so it cannot show up
// under a later line.
void ProofSheet::lineWritten(std::uint64_t outputLine, std::uint64_t firstInputLine,
                             std::uint64_t lastInputLine) {
  // A spot may be told just after its line was written: a line is shown
  // when the next one is written, or at the end.
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    emitHeld();
    held_ = {outputLine, firstInputLine, lastInputLine, std::move(lastPrint_)};
    lastPrint_.clear();
    holding_ = true;
  }
  if (next_ != nullptr) next_->lineWritten(outputLine, firstInputLine, lastInputLine);
}

void ProofSheet::progress(std::uint64_t lines, std::uint64_t bytes) {
  if (next_ != nullptr) next_->progress(lines, bytes);
}

void ProofSheet::emitHeld() {
  if (!holding_) return;
  holding_ = false;
  // Lines before the written ones that were not written (dropped blank lines).
  while (!pending_.empty() && pending_.front().number < held_.first) {
    emitGroup({0, pending_.front().number, pending_.front().number, {}});
  }
  emitGroup(held_);
}

// Rows lie in alternating tables: section_ is 1 for lines with spots, 0 for the folded tables of
// lines without, and -1 when none is open. Neighbouring groups of the same kind share a table, so
// nothing is done while the kind stays the same.
void ProofSheet::openSection(bool withSpots, std::uint64_t firstLine) {
  const int wanted = withSpots ? 1 : 0;
  if (section_ == wanted) return;
  closeSection();
  section_ = wanted;
  if (!withSpots) {
    // The first: room for " open", written when the document has no spot at
    // all, which is then not folded away.
    if (!folded_) openPatch_ = flushed_ + buffer_.size() + 8;
    folded_ = true;
    put("<details     ><summary>\xE8\xA1\x8C "  // 行
        + number(firstLine) + "\xE2\x80\x93");
    // The section's last line is not known yet. Its place in the body is noted and filled with
    // blanks, which closeSection() overwrites with the number.
    sectionPatch_ = flushed_ + buffer_.size();
    put(std::string(kMaxDigits, ' ') + "</summary>");
  }
  put("<table><thead><tr><th scope=col>\xE8\xA1\x8C</th>");  // 行
  if (settings_.pages) put("<th scope=col>\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8</th>");  // ページ
  // 点字（マス数） / NABCC / 墨字
  put("<th scope=col>\xE7\x82\xB9\xE5\xAD\x97\xEF\xBC\x88\xE3\x83\x9E\xE3\x82\xB9\xE6\x95\xB0\xEF\xBC\x89</th>"
      "<th scope=col>NABCC</th><th scope=col>\xE5\xA2\xA8\xE5\xAD\x97</th></tr></thead>");
}

void ProofSheet::closeSection() {
  if (section_ < 0) return;
  put("</table>");
  if (section_ == 0) {
    put("</details>");
    // A shorter number leaves the rest of the blanks standing, which does not show in the page.
    patch(sectionPatch_, number(sectionLast_));
  }
  section_ = -1;
}

// Bytes of the body written over those at `at`.
void ProofSheet::patch(std::uint64_t at, std::string_view bytes) {
  // Offsets count from the start of the body, with flushed_ bytes already in the file. Later ones
  // are changed in the buffer; earlier ones with pwrite, which leaves the file position alone, so
  // the next flush still appends at the end.
  if (at >= flushed_) {
    buffer_.replace(at - flushed_, bytes.size(), bytes);
  } else if (pwrite(body_, bytes.data(), bytes.size(), static_cast<off_t>(at)) !=
             static_cast<ssize_t>(bytes.size())) {
    fail(path_, errno);
  }
}

// Writes one table body for the input lines behind one output line. It takes everything up to
// group.last off the queue, which is what lets the loops in emitHeld() and commit() come to an
// end.
void ProofSheet::emitGroup(const Group& group) {
  std::vector<InputLine> lines;
  while (!pending_.empty() && pending_.front().number <= group.last) {
    if (pending_.front().number >= group.first) lines.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
  if (lines.empty()) return;
  std::vector<std::vector<const Spot*>> spotsOf(lines.size());
  bool anySpot = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    auto [from, to] = openSpots_.equal_range(lines[k].number);
    // A line can have several spots. They are collected for the whole group first, because one
    // spot anywhere in it decides which kind of table all its rows go into.
    for (auto it = from; it != to; ++it) spotsOf[k].push_back(&spots_[it->second]);
    openSpots_.erase(from, to);
    anySpot = anySpot || !spotsOf[k].empty();
  }
  openSection(anySpot, lines.front().number);
  sectionLast_ = lines.back().number;
  put("<tbody>");
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const InputLine& line = lines[k];
    const std::string n = number(line.number);
    // The id is the target of the links in the list of spots that commit() writes, so both must
    // build it in the same way.
    put(spotsOf[k].empty() ? "<tr id=L" + n + ">" : "<tr id=L" + n + " class=w>");
    // The row's label: 行 12 (with ⚠ when the line has a spot).
    put("<th scope=row aria-label=\"\xE8\xA1\x8C " + n + "\">");
    if (!spotsOf[k].empty()) put(kWarning);
    put(n + "</th>");
    if (settings_.pages) put("<td>" + number(line.page) + "</td>");
    put("<td class=b>");
    if (settings_.brailleInput) {
      putCells(line, spotsOf[k], true);
      // Each input byte is one cell, so the byte count is the number of cells.
      put("<i>" + number(line.text.size()) + "</i>");
    }
    put("</td><td class=n>");
    if (settings_.brailleInput) {
      putCells(line, spotsOf[k], false);
    } else {
      putText(line.text, settings_.utf8);
    }
    put("</td>");
    if (k == 0 || group.outputLine == 0) {
      // The print, once for the lines that made it, with the notes of their spots.
      if (group.outputLine == 0) {
        put("<td class=x>\xEF\xBC\x88\xE5\x87\xBA\xE5\x8A\x9B\xE3\x81\xAA\xE3\x81\x97\xEF\xBC\x89");  // （出力なし）
      } else {
        put(lines.size() > 1 ? "<td rowspan=" + number(lines.size()) + ">" : std::string("<td>"));
        if (anySpot) put(std::string("<mark>") + std::string(kWarning) + " ");
        putText(group.print, settings_.utf8);
        if (anySpot) put("</mark>");
      }
      // The shared cell gathers the notes of all the group's lines; a cell without output has just
      // those of its own row.
      const std::size_t from = k, to = group.outputLine == 0 ? k + 1 : lines.size();
      for (std::size_t j = from; j < to; ++j) {
        for (const Spot* spot : spotsOf[j]) {
          put("<p class=s>");
          put(kWarning);
          put(" ");
          // With several lines beside one cell, the number tells which of them the note is about.
          if (lines.size() > 1) put("\xE8\xA1\x8C " + number(lines[j].number) + ": ");
          putText(spotKindLabel(spot->spot.kind), true);
          put(" \xE2\x80\x94 ");  // —
          putText(spot->spot.action, false);
          put("</p>");
        }
      }
      put("</td>");
    }
    put("</tr>");
  }
  put("</tbody>");
}

// A line's cells (or its NABCC characters), each spot's word marked.
void ProofSheet::putCells(const InputLine& line, const std::vector<const Spot*>& spots,
                          bool asCells) {
  const std::string_view text = line.text;
  std::vector<bool> marked(text.size(), false);
  for (const Spot* spot : spots) {
    // The range is held within the line, and an end before the start is raised to the start, so
    // the steps below stay inside the text.
    std::size_t from = std::min(spot->spot.firstByte, text.size());
    std::size_t to = std::min(std::max(spot->spot.endByte, from), text.size());
    // Out to the word's ends.
    while (from > 0 && text[from - 1] != ' ') --from;
    while (to < text.size() && text[to] != ' ') ++to;
    for (std::size_t k = from; k < to; ++k) marked[k] = true;
    // Kept for the list of spots in commit(), cut to 40 cells. This happens only while the cells
    // are drawn, so with other input the excerpt stays empty and the list leaves it out.
    if (asCells) const_cast<Spot*>(spot)->cells = unicodeBrailleOf(text.substr(from, std::min<std::size_t>(to - from, 40)));
  }
  std::string out;
  bool inMark = false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // A tag is written only where the marking changes, so overlapping spots give one mark and not
    // nested ones.
    if (marked[k] != inMark) {
      out += inMark ? "</mark>" : "<mark>";
      inMark = marked[k];
    }
    const auto c = static_cast<unsigned char>(text[k]);
    if (asCells) {
      appendCell(out, c);
    } else if (c >= 0x80) {
      out += kReplacement;
    } else {
      appendEscaped(out, c);
    }
  }
  if (inMark) out += "</mark>";
  put(out);
}

void ProofSheet::putText(std::string_view bytes, bool utf8) {
  std::string out;
  if (utf8) {
    appendUtf8Escaped(out, bytes);
  } else {
    // Text that is not UTF-8 is converted from Shift-JIS first. Escaping must come after that,
    // since a Shift-JIS second byte can have the value of an ASCII character.
    appendUtf8Escaped(out, toUtf8_->convert(bytes));
  }
  put(out);
}

void ProofSheet::writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(path_, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ProofSheet::flush() {
  writeAll(body_, buffer_);
  // Moving the count along with the emptied buffer keeps the sum of the two equal to the body's
  // length, on which the saved patch offsets depend.
  flushed_ += buffer_.size();
  buffer_.clear();
}

// Finishes the body, then builds the final file from a heading and a copy of that body. The
// heading comes first in the page but is made last, as its counts and list are complete only now.
void ProofSheet::commit() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The held line goes first, since the lines still waiting after it are later ones that produced
  // no output.
  emitHeld();
  while (!pending_.empty()) emitGroup({0, pending_.front().number, pending_.front().number, {}});
  closeSection();
  // Must come after the last section is closed and before the flush; by now it is certain whether
  // there was a spot.
  if (spots_.empty() && folded_) patch(openPatch_, " open");
  put("</body></html>\n");
  // The copy below reads the body from its file, so nothing may be left in the buffer.
  flush();

  // A name that is no UTF-8 is taken as Shift-JIS.
  std::string name;
  const std::string_view given = settings_.inputName;
  bool utf8Name = true;
  // The check stops at the first bad sequence, and the whole name is then converted, not just the
  // part after it.
  for (std::size_t at = 0; at < given.size() && utf8Name;) {
    char32_t c = 0;
    const std::size_t n = utf8SequenceAt(given, at, c);
    utf8Name = n > 0;
    at += n;
  }
  appendUtf8Escaped(name, utf8Name ? std::string(given) : toUtf8_->convert(given));
  std::string top =
      "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
      // 校正用シート
      "<title>\xE6\xA0\xA1\xE6\xAD\xA3\xE7\x94\xA8\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88: " + name +
      "</title><style>" + std::string(kStyle) + "</style></head><body>"
      "<h1>\xE6\xA0\xA1\xE6\xAD\xA3\xE7\x94\xA8\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88: " + name + "</h1>";
  // 入力 N 行、確認箇所 M
  top += "<p>\xE5\x85\xA5\xE5\x8A\x9B " + number(linesRead_) +
         " \xE8\xA1\x8C\xE3\x80\x81\xE7\xA2\xBA\xE8\xAA\x8D\xE7\xAE\x87\xE6\x89\x80 " +
         number(spots_.size()) + "</p>";
  // 確認箇所
  top += "<h2>\xE7\xA2\xBA\xE8\xAA\x8D\xE7\xAE\x87\xE6\x89\x80</h2>";
  if (spots_.empty()) {
    // 確認箇所はありません。
    top += "<p>\xE7\xA2\xBA\xE8\xAA\x8D\xE7\xAE\x87\xE6\x89\x80\xE3\x81\xAF\xE3\x81\x82\xE3\x82\x8A"
           "\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82</p>";
  } else {
    // Keyed by the kind's number, so the rows follow the order of the enumeration whatever order
    // the spots came in.
    std::map<int, std::pair<DoubtfulSpot::Kind, std::size_t>> counts;
    for (const Spot& s : spots_) {
      auto& entry = counts[static_cast<int>(s.spot.kind)];
      entry.first = s.spot.kind;
      ++entry.second;
    }
    // 種類 / 数
    top += "<table><thead><tr><th scope=col>\xE7\xA8\xAE\xE9\xA1\x9E</th>"
           "<th scope=col>\xE6\x95\xB0</th></tr></thead><tbody>";
    for (const auto& [key, entry] : counts) {
      (void)key;
      std::string label;
      appendUtf8Escaped(label, spotKindLabel(entry.first));
      top += "<tr><th scope=row>" + label + "</th><td>" + number(entry.second) + "</td></tr>";
    }
    top += "</tbody></table><ol>";
    for (const Spot& s : spots_) {
      std::string label, action;
      appendUtf8Escaped(label, spotKindLabel(s.spot.kind));
      // The action text is Shift-JIS and needs converting, while the labels are already UTF-8.
      appendUtf8Escaped(action, toUtf8_->convert(s.spot.action));
      const std::string n = number(s.spot.inputLine);
      top += "<li><a href=\"#L" + n + "\">\xE8\xA1\x8C " + n + "</a> " + std::string(kWarning) +
             " " + label + " \xE2\x80\x94 " + action;
      if (!s.cells.empty()) top += " <span class=b>" + s.cells + "</span>";
      top += "</li>";
    }
    top += "</ol>";
  }
  // 本文 (the lines)
  top += "<h2>\xE6\x9C\xAC\xE6\x96\x87</h2>";

  const int fd = createBeside(path_, finalTemp_);
  // The mask can be read only by setting it, so it is put back at once. mkstemp makes the file
  // private to its owner; with a mask of 022 the sheet gets 0644, as a normally created file
  // would.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) {
    const int err = errno;
    close(fd);
    fail(path_, err);
  }
  try {
    writeAll(fd, top);
    std::string piece(kFlushBytes, '\0');
    for (off_t at = 0;;) {
      // Reading by offset starts at the body's beginning although its file position is at the end.
      const ssize_t n = pread(body_, piece.data(), piece.size(), at);
      if (n < 0) fail(path_, errno);
      if (n == 0) break;
      writeAll(fd, std::string_view(piece.data(), static_cast<std::size_t>(n)));
      at += n;
    }
  } catch (...) {
    // Closes only the descriptor; the temporary file itself is removed by the destructor, as
    // committed_ is still false.
    close(fd);
    throw;
  }
  // Some write errors are reported only on closing, so this is checked before the old sheet is
  // replaced.
  if (close(fd) != 0) fail(path_, errno);
  // The rename replaces the old file in one step: a reader finds either the previous sheet or the
  // complete new one.
  if (rename(finalTemp_.c_str(), path_.c_str()) != 0) fail(path_, errno);
  committed_ = true;
}

}  // namespace kvt
