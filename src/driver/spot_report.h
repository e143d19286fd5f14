// SPDX-License-Identifier: GPL-3.0-or-later
// The report of doubtful spots: after the conversion's own messages, one line
// on standard error for each place a proofreader should check against the
// Braille, then a count.
#ifndef KVT_DRIVER_SPOT_REPORT_H_
#define KVT_DRIVER_SPOT_REPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/console.h"
#include "kvt/kvt.h"

namespace kvt {

// Collects the spots of one conversion as its observer; print shows them.
// Dropped blank lines are not reported: there are no cells to check.
class SpotReport : public Observer {
 public:
  // The spots are listed with the line of the line-numbered input; the same
  // cells are shown as Unicode Braille after them when `unicodeBraille`.
  SpotReport(std::string fileName, bool unicodeBraille)
      : fileName_(std::move(fileName)), unicodeBraille_(unicodeBraille) {}

  void doubtfulSpot(const DoubtfulSpot& spot) override;
  // The converter's notices go on to `to` (the run's notice line).
  void forwardNotices(Observer* to) { noticesTo_ = to; }
  void notice(std::string_view text) override {
    if (noticesTo_ != nullptr) noticesTo_->notice(text);
  }
  // ... and so does the progress (for the progress line).
  void progress(std::uint64_t lines, std::uint64_t bytes) override {
    if (noticesTo_ != nullptr) noticesTo_->progress(lines, bytes);
  }

  // The first kListed spots, one line each:
  //   kvt: FILE:LINE: KIND: CELLS (UNICODE): WHAT
  // with the cells concerned between 【 and 】 among up to ten either side;
  // for the rest a count per kind; then the total. Nothing when there was
  // nothing to report.
  void print(Console& console) const;

  // The line of one spot, in the console's bytes.
  std::string spotLine(const DoubtfulSpot& spot, Console& console) const;

  static constexpr std::size_t kListed = 20;
  static constexpr std::size_t kKinds = 12;  // of DoubtfulSpot::Kind

 private:
  std::string fileName_;
  bool unicodeBraille_;
  std::vector<DoubtfulSpot> listed_;
  std::array<std::uint64_t, kKinds> unlisted_{};  // by kind
  std::uint64_t total_ = 0;
  Observer* noticesTo_ = nullptr;
};

}  // namespace kvt

#endif  // KVT_DRIVER_SPOT_REPORT_H_
