// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/symbol_substitution.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

#include "text/kvt_error.h"

namespace kvt {

namespace {

// The cause shown under the failure message when a pair grows a line too far:
// この組で行が長くなりすぎました
constexpr std::string_view kCauseLineGrewTooLong =
    "\x82\xB1\x82\xCC\x91g\x82\xC5\x8Ds\x82\xAA\x92\xB7\x82\xAD\x82\xC8\x82\xE8\x82\xB7\x82\xAC\x82"
    "\xDC\x82\xB5\x82\xBD";

// The built-in pairs in their numbered order (pair k at index k - 1). Print texts
// are Shift-JIS bytes.
struct BuiltInPair {
  std::string_view brailleSequence;
  std::string_view printText;
};

constexpr BuiltInPair kBuiltInPairs[] = {
    {"--", "\x81\x60"},              // 1  ～
    {" 33 ", " \x81\x7C "},          // 2  －
    {" 33O ", " \x81\xA8 "},         // 3  →
    {" [33 ", " \x81\xA9 "},         // 4  ←
    {";D,C", "\x81\x8E"},            // 5  ℃
    {" [33O ", "\x81\xA9\x81\xA8"},  // 6  ←→
    {";7", "\x81\x73"},              // 7  《
    {"72", "\x81\x74"},              // 8  》
    {";-", "\x81\x77"},              // 9  『
    {"-2", "\x81\x78"},              // 10 』
    {"59", "\x81\x7D"},              // 11 ±
    {"99 ", "\x81\xA6"},             // 12 ※
    {"55 ", "\x81\x99"},             // 13 ☆
    {",5 ", "\x81\x7B"},             // 14 ＋
    {"*#", "\x81\x7E#"},             // 15 ×#
    {"//#", "\x81\x80#"},            // 16 ÷#
    {"66", "\x81\x85"},              // 17 ≦
    {"44", "\x81\x86"},              // 18 ≧
    {"\"Z", "\x81\x9B"},             // 19 ○
    {"\"(", "\x81\xA2"},             // 20 △
    {"\"Y", "\x81\xA0"},             // 21 □
    {"\"=", "\x81\x7E"},             // 22 ×
    {";MM%", ";MM#C"},               // 23
    {";M<", ";M#B"},                 // 24
    {";CM<", ";CM#B"},               // 25
    {",H2", ",H#B"},                 // 26
    {",O2", ",O#B"},                 // 27
    {"CO2", "CO#B"},                 // 28
    {"CO3", "CO#C"},                 // 29
    {",9 ", "\x81\x7C"},             // 30 －
    {",99 ", "\x81\x7C\x81\x7C"},    // 31 －－
    {",55 ", "\x81\x7B\x81\x7B"},    // 32 ＋＋
};
static_assert(std::size(kBuiltInPairs) == SymbolPairTable::kBuiltInCount);

// The order in which the built-in pairs are tried (0-based indexes). Pairs 30 to
// 32 come before pair 12: otherwise "99 " and "55 " would always take their bytes
// first and ",99 " / ",55 " could never match.
constexpr int kBuiltInOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 29, 30, 31, 11, 12,
                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
static_assert(std::size(kBuiltInOrder) == SymbolPairTable::kBuiltInCount);

// How a pair goes on after each replacement.
enum class Rescan {
  // Search again from the start of the line, as the repeat-from-start loop does.
  FromStart,
  // Search on after the inserted text (its print text contains its own sequence).
  AfterInsertion,
};

// The size that applyPair's result is given at once: the line's when the pair
// does not lengthen it, else the line's plus the growth of one replacement at
// each occurrence that a plain search finds. That is exact unless replacements
// form new occurrences, and then the string grows as usual.
// `first` is the first occurrence.
std::size_t resultCapacity(std::string_view line, std::string_view sequence,
                           std::string_view printText, long maxReplacements, std::size_t first) {
  if (printText.size() <= sequence.size()) return line.size();
  std::size_t occurrences = 0;
  for (std::size_t at = first; at != std::string_view::npos;
       at = line.find(sequence, at + sequence.size())) {
    if (maxReplacements >= 0 && occurrences == static_cast<std::size_t>(maxReplacements)) break;
    ++occurrences;
  }
  return line.size() + occurrences * (printText.size() - sequence.size());
}

// Applies one pair to `line` and returns the result. With Rescan::FromStart the
// result equals that of the loop "find the first occurrence from byte 1; replace;
// repeat", stopped after `maxReplacements` replacements (negative: no limit).
//
// How it stays linear: the line is `out + pending + rest`, where `out` holds
// bytes already scanned (never containing the sequence except possibly as its
// suffix), `pending` is a stack of bytes put back for rescanning, and `rest` is
// the unread tail of the original line. A replacement at byte p leaves every
// byte before p unchanged, and no occurrence started before p, so the next
// occurrence starts at p - length(sequence) + 1 or later: only the last
// length - 1 bytes of `out` and the inserted text are put back and scanned again.
//
// The result goes to `out`, and `pending` is the stack; both are the caller's, so
// that their memory serves the next pair as well. `first` is the first occurrence
// of the sequence in `line`, which the caller has found.
// Returns false, and leaves `out` unfinished, as soon as the result would be
// longer than `maxBytes`.
// Each replacement is recorded in `log`, when given: the line then stands as
// `out + pending + rest`, and the occurrence ends `out`.
bool applyPair(const SjisString& line, std::string_view sequence, std::string_view printText,
               Rescan rescan, long maxReplacements, std::size_t first, std::size_t maxBytes,
               SjisString& out, std::string& pending, SubstitutionLog* log) {
  const std::size_t seqLen = sequence.size();
  const bool printHoldsFirstByte = printText.find(sequence[0]) != std::string_view::npos;
  out.clear();
  out.reserve(std::min(resultCapacity(line, sequence, printText, maxReplacements, first),
                       std::max(maxBytes, line.size())));
  pending.clear();        // reversed: pending.back() is the next byte
  std::size_t next = 0;   // next unread byte of `line`
  std::size_t floor = 0;  // an occurrence must start at out[floor] or later
  // Bytes of `line` still to be checked one by one: an occurrence that starts in
  // `out` ends within the seqLen - 1 bytes after it. Once none is left, the next
  // occurrence lies in `line` itself and an ordinary search finds it.
  std::size_t carry = 0;
  // Trailing bytes of `out` copied unchanged from `line` since its tail last
  // changed: an occurrence may start among them, so a search starts there.
  std::size_t verbatim = 0;
  long replacements = 0;
  bool searched = false;

  for (;;) {
    if (!pending.empty()) {
      out.push_back(pending.back());
      pending.pop_back();
      verbatim = 0;
      if (pending.empty()) carry = seqLen - 1;
    } else {
      if (carry == 0) {
        const std::size_t back = verbatim < seqLen - 1 ? verbatim : seqLen - 1;
        // The first search, from byte 0, is the caller's.
        const std::size_t hit = searched ? line.find(sequence, next - back) : first;
        searched = true;
        // Copy up to the last byte of the occurrence; that byte is checked below.
        const std::size_t upto = hit == SjisString::npos ? line.size() : hit + seqLen - 1;
        out.append(line, next, upto - next);
        verbatim += upto - next;
        next = upto;
        if (hit == SjisString::npos) break;
        carry = 1;
      }
      if (next >= line.size()) break;
      out.push_back(line[next++]);
      ++verbatim;
      --carry;
    }
    if (out.size() < seqLen || out.size() - seqLen < floor) continue;
    if (std::memcmp(out.data() + out.size() - seqLen, sequence.data(), seqLen) != 0) continue;

    out.resize(out.size() - seqLen);
    if (log != nullptr) log->record({out.size(), seqLen, printText.size()});
    verbatim = 0;
    ++replacements;
    switch (rescan) {
      case Rescan::FromStart: {
        const std::size_t keep = seqLen - 1 < out.size() ? seqLen - 1 : out.size();
        const std::string_view kept(out.data() + out.size() - keep, keep);
        if (kept.find(sequence[0]) == std::string_view::npos && !printHoldsFirstByte) {
          // No occurrence can start in the kept bytes or the insertion.
          out.append(printText);
          carry = 0;
          break;
        }
        pending.append(printText.rbegin(), printText.rend());
        pending.append(out.rbegin(), out.rbegin() + static_cast<long>(keep));
        out.resize(out.size() - keep);
        carry = 0;  // pending holds every byte an occurrence could start in
        break;
      }
      case Rescan::AfterInsertion:
        out.append(printText);
        floor = out.size();
        carry = 0;
        break;
    }
    if (out.size() + pending.size() + (line.size() - next) > maxBytes) return false;
    if (maxReplacements >= 0 && replacements >= maxReplacements) break;
  }
  out.append(pending.rbegin(), pending.rend());
  out.append(line, next, SjisString::npos);
  return true;
}

}  // namespace

std::size_t tableGrowthLimit(std::size_t entering) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::size_t scaled = entering > 256 * kMiB / 64 ? 256 * kMiB : 64 * entering;
  return std::max(kMiB, scaled);
}

void loadBuiltInPairs(SymbolPairTable& table) {
  table.pairs.clear();
  for (const BuiltInPair& pair : kBuiltInPairs) {
    table.pairs.push_back({SjisString(pair.brailleSequence), SjisString(pair.printText)});
  }
}

void substituteSymbols(SjisString& inputLine, const SymbolPairTable& table, OutputMode outputMode) {
  SymbolSubstituter(table, outputMode).substitute(inputLine);
}

namespace {

using ByteSet = std::bitset<256>;

ByteSet bytesOf(std::string_view s) {
  ByteSet bytes;
  for (char c : s) bytes.set(static_cast<unsigned char>(c));
  return bytes;
}

// Whether an occurrence of `later` can begin before one of `earlier` and end
// inside it: a proper suffix of `later` begins `earlier`.
bool reachesInto(std::string_view later, std::string_view earlier) {
  for (std::size_t k = 1; k < later.size(); ++k) {
    if (earlier.starts_with(later.substr(k))) return true;
  }
  return false;
}

}  // namespace

SymbolSubstituter::SymbolSubstituter(const SymbolPairTable& table, OutputMode outputMode)
    : sourceName_(table.sourceName), active_(outputMode != OutputMode::HalfKatakana) {
  std::vector<Step> ordered;
  auto add = [&](const SymbolPair& pair, Application application, long sourceLine) {
    const std::string_view sequence = pair.brailleSequence;
    PresenceFilter::PairKey firstPair{};
    if (sequence.size() >= 2) {
      firstPair = PresenceFilter::pairKey(static_cast<unsigned char>(sequence[0]),
                                          static_cast<unsigned char>(sequence[1]));
    }
    ordered.push_back({sequence, pair.printText, application, kAlone, firstPair, sourceLine});
  };
  const std::size_t builtIn = table.pairs.size() < SymbolPairTable::kBuiltInCount
                                  ? table.pairs.size()
                                  : SymbolPairTable::kBuiltInCount;
  for (int index : kBuiltInOrder) {
    if (static_cast<std::size_t>(index) < builtIn) {
      add(table.pairs[static_cast<std::size_t>(index)], Application::Repeatedly, 0);
    }
  }
  // Pairs from "KVT-B.TBL" must never stall the run: an empty sequence is never
  // applied, a print text that contains its own sequence is not searched again,
  // and any other pair is applied at most once per byte the line had when its
  // turn began (enough for every pair whose replacements do not re-form it).
  for (std::size_t k = builtIn; k < table.pairs.size(); ++k) {
    const SymbolPair& pair = table.pairs[k];
    if (pair.brailleSequence.empty()) continue;
    add(pair,
        pair.printText.find(pair.brailleSequence) != SjisString::npos
            ? Application::AfterInsertion
            : Application::AtMostOncePerByte,
        pair.sourceLine);
  }

  // Consecutive pairs of the table go into one group, applied by a single pass
  // that at each byte tries the group's sequences in the order of their steps,
  // replaces the first that starts there and goes on after it, when
  //  - each is applied repeatedly from the start, at most once per byte (that
  //    bound never binds then: a pair's occurrences are at most the line's bytes);
  //  - no print text is empty or holds a byte of any sequence of the group, so
  //    no replacement forms, joins or takes part in an occurrence;
  //  - no occurrence of a later step's sequence can begin before one of an
  //    earlier step's and end inside it (reachesInto).
  // Why that is exact: by the second rule, each pair replaces occurrences that
  // the line had before the group, from the left, skipping those that overlap
  // one replaced by an earlier pair or by itself. By the third, such an
  // overlapping one starts at the same byte (an earlier pair's) or before, and
  // none of a later pair starts before an occurrence and reaches into it. So,
  // from left to right, an occurrence is replaced just when no replaced one
  // starts at its byte or reaches it from before, and so it is in the pass. A
  // step whose sequence holds that of an earlier step of the group is left
  // out: by its turn that pair has left no occurrence, nor can one be formed.
  // The built-in pairs keep a pass each: they seldom fire, and a pass of one
  // pair jumps from one occurrence to the next where a group's looks at every
  // byte, which costs more than it saves on long lines (the filter lets most
  // pairs through there).
  ByteSet sequenceBytes;  // of the last run of steps
  ByteSet printBytes;
  bool open = false;  // whether that run can take more steps
  std::size_t runBegin = 0;
  std::vector<std::size_t> runEnds;
  for (const Step& step : ordered) {
    const ByteSet stepSequenceBytes = bytesOf(step.sequence);
    const ByteSet stepPrintBytes = bytesOf(step.printText);
    const bool tablePairFromStart = step.application == Application::AtMostOncePerByte;
    if (open) {
      const auto members = std::span(steps_).subspan(runBegin);
      auto holds = [&](const Step& member) {
        return step.sequence.find(member.sequence) != std::string_view::npos;
      };
      if (std::any_of(members.begin(), members.end(), holds)) continue;
      auto reachedInto = [&](const Step& member) {
        return reachesInto(step.sequence, member.sequence);
      };
      if (tablePairFromStart && !step.printText.empty() &&
          (stepPrintBytes & (sequenceBytes | stepSequenceBytes)).none() &&
          (printBytes & stepSequenceBytes).none() &&
          std::none_of(members.begin(), members.end(), reachedInto)) {
        steps_.push_back(step);
        sequenceBytes |= stepSequenceBytes;
        printBytes |= stepPrintBytes;
        continue;
      }
    }
    if (!steps_.empty()) runEnds.push_back(steps_.size());
    runBegin = steps_.size();
    steps_.push_back(step);
    open = tablePairFromStart && !step.printText.empty() &&
           (stepPrintBytes & stepSequenceBytes).none();
    sequenceBytes = stepSequenceBytes;
    printBytes = stepPrintBytes;
  }
  if (!steps_.empty()) runEnds.push_back(steps_.size());

  // The runs of two steps or more become groups (see Group). Sequences that
  // may start at the same byte have the same first byte pair, or one of them
  // is the one-byte sequence of a later step: a later step whose sequence
  // starts with that of an earlier one was left out.
  std::size_t begin = 0;
  for (const std::size_t end : runEnds) {
    if (end - begin >= 2) {
      Group& group = groups_.emplace_back();
      group.begin = begin;
      group.end = end;
      const auto members = std::span(steps_).subspan(begin, end - begin);
      const auto key = [](const Step& step) {
        return step.sequence.size() == 1 ? kFoldedPairs
                                         : pairIndex(static_cast<unsigned char>(step.sequence[0]),
                                                     static_cast<unsigned char>(step.sequence[1]));
      };
      std::stable_sort(members.begin(), members.end(),
                       [&](const Step& a, const Step& b) { return key(a) < key(b); });
      std::size_t k = 0;
      for (std::size_t pair = 0; pair <= kFoldedPairs; ++pair) {
        while (k < members.size() && key(members[k]) < pair) ++k;
        group.byFirstPair[pair] = static_cast<std::uint16_t>(k);
      }
      group.startsSequence.fill(false);
      for (const Step& member : members) {
        group.startsSequence[static_cast<unsigned char>(member.sequence[0])] = true;
      }
      group.byFirstByte.fill(0);
      for (; k < members.size(); ++k) {
        group.byFirstByte[static_cast<unsigned char>(members[k].sequence[0])] =
            static_cast<std::uint16_t>(k + 1);
      }
      for (Step& member : members) member.group = static_cast<std::uint32_t>(groups_.size() - 1);
    }
    begin = end;
  }
}

void SymbolSubstituter::grewTooLong(const Step& step) const {
  std::string where = sourceName_;
  if (step.sourceLine > 0) where += ":" + std::to_string(step.sourceLine);
  throw KvtError(Fault::General, "a table pair grew a line too long")
      .concerning(where)
      .because(kCauseLineGrewTooLong);
}

bool SymbolSubstituter::applyGroup(const Group& group, const SjisString& line,
                                   std::size_t maxBytes, SubstitutionLog* log) {
  const Step* const steps = steps_.data() + group.begin;
  const char* const bytes = line.data();
  const std::size_t size = line.size();
  // The first step, in the order they apply, whose sequence starts at bytes[at].
  auto occurrenceAt = [&](std::size_t at) -> const Step* {
    const auto first = static_cast<unsigned char>(bytes[at]);
    if (at + 1 < size) {
      const std::size_t pair = pairIndex(first, static_cast<unsigned char>(bytes[at + 1]));
      for (std::size_t k = group.byFirstPair[pair]; k < group.byFirstPair[pair + 1]; ++k) {
        // Sequences are short: a loop beats a call of memcmp.
        const std::string_view sequence = steps[k].sequence;
        if (sequence.size() > size - at) continue;
        std::size_t matched = 0;
        while (matched < sequence.size() && bytes[at + matched] == sequence[matched]) ++matched;
        if (matched == sequence.size()) return &steps[k];
      }
    }
    const std::size_t oneByte = group.byFirstByte[first];
    return oneByte != 0 ? &steps[oneByte - 1] : nullptr;
  };
  bool replaced = false;
  std::size_t copied = 0;  // bytes of `line` before this one are in result_
  for (std::size_t at = 0; at < size;) {
    if (!group.startsSequence[static_cast<unsigned char>(bytes[at])]) {
      ++at;
      continue;
    }
    const Step* const step = occurrenceAt(at);
    if (step == nullptr) {
      ++at;
      continue;
    }
    if (!replaced) {
      result_.clear();
      result_.reserve(size);
      replaced = true;
    }
    result_.append(bytes + copied, at - copied);
    if (log != nullptr) log->record({result_.size(), step->sequence.size(), step->printText.size()});
    result_.append(step->printText);
    at += step->sequence.size();
    copied = at;
    if (result_.size() + (size - at) > maxBytes) grewTooLong(*step);
  }
  if (!replaced) return false;
  result_.append(bytes + copied, size - copied);
  return true;
}

void SymbolSubstituter::substitute(SjisString& inputLine, SubstitutionLog* log) {
  if (log != nullptr) log->clear();
  if (inputLine.empty() || !active_) return;
  if (log != nullptr) log->enteringSize_ = inputLine.size();
  const std::size_t maxBytes = tableGrowthLimit(inputLine.size());
  // A pass that finds nothing leaves no trace in the log.
  const auto beginPass = [&] {
    if (log != nullptr && log->complete()) {
      log->passes_.push_back({inputLine.size(), log->edits_.size()});
    }
  };
  const auto dropEmptyPass = [&] {
    if (log != nullptr && log->complete() && log->passes_.back().firstEdit == log->edits_.size()) {
      log->passes_.pop_back();
    }
  };
  // The space lets a sequence that ends in a space match at the end of the line.
  inputLine.push_back(' ');
  // Most pairs find nothing in a line; the filter rules them out without a
  // search. It is noted again after every change of the line, so a sequence
  // that a replacement formed is searched for.
  PresenceFilter present(inputLine);
  // A pointer, not an index: the index and size of a vector of 56-byte steps
  // cost a multiplication and a division for every step of every line.
  const Step* const end = steps_.data() + steps_.size();
  for (const Step* next = steps_.data(); next != end; ++next) {
    const Step& step = *next;
    if (step.sequence.size() >= 2 && !present.mayContainPair(step.firstPair)) continue;
    if (!present.mayContain(step.sequence)) continue;
    if (step.group != kAlone) {
      // The steps of the group before this one cannot occur; those after it go
      // with it.
      const Group& group = groups_[step.group];
      next = steps_.data() + group.end - 1;
      beginPass();
      const bool replaced = applyGroup(group, inputLine, maxBytes, log);
      dropEmptyPass();
      if (!replaced) continue;
    } else {
      const std::size_t first = inputLine.find(step.sequence);
      if (first == SjisString::npos) continue;
      // The built-in pairs end by themselves; the table's are bounded.
      bool whole = true;
      beginPass();
      switch (step.application) {
        case Application::Repeatedly:
          applyPair(inputLine, step.sequence, step.printText, Rescan::FromStart, -1, first,
                    SIZE_MAX, result_, pending_, log);
          break;
        case Application::AfterInsertion:
          whole = applyPair(inputLine, step.sequence, step.printText, Rescan::AfterInsertion, -1,
                            first, maxBytes, result_, pending_, log);
          break;
        case Application::AtMostOncePerByte:
          whole = applyPair(inputLine, step.sequence, step.printText, Rescan::FromStart,
                            static_cast<long>(inputLine.size()), first, maxBytes, result_,
                            pending_, log);
          break;
      }
      if (!whole) grewTooLong(step);
    }
    inputLine.swap(result_);
    // After the last step nothing asks the filter again.
    if (next + 1 != end) present.reset(inputLine);
  }
  // The working strings of a long line are not kept for the lines after it.
  if (result_.capacity() > kKeptWorkingBytes) SjisString().swap(result_);
  if (pending_.capacity() > kKeptWorkingBytes) std::string().swap(pending_);
}

namespace {

// A stretch of a pass's result: bytes up to outEnd (from where the stretch
// before ends) that are the pass's input bytes [inStart, inEnd) as they were
// (verbatim), or a print text standing for them.
struct Stretch {
  std::size_t outEnd;
  std::size_t inStart;
  std::size_t inEnd;
  bool verbatim;
};

// The part [from, to) of a stretch that starts at `start`, ending at `to`.
Stretch partOf(const Stretch& t, std::size_t start, std::size_t from, std::size_t to) {
  if (!t.verbatim) return {to, t.inStart, t.inEnd, false};
  return {to, t.inStart + (from - start), t.inStart + (to - start), true};
}

// Applies one edit. The edits of a pass go from left to right, but for a
// rescan no further back than a sequence's length: only the last stretches
// are looked at.
void applyEdit(std::vector<Stretch>& stretches, const SubstitutionLog::Edit& edit) {
  const std::size_t p = edit.at;
  const std::size_t q = edit.at + edit.removed;
  std::size_t k = stretches.size();
  while (k > 0 && stretches[k - 1].outEnd > p) --k;
  std::size_t start = k == 0 ? 0 : stretches[k - 1].outEnd;
  const std::vector<Stretch> tail(stretches.begin() + static_cast<std::ptrdiff_t>(k),
                                  stretches.end());
  stretches.resize(k);
  std::vector<Stretch> after;
  bool found = false;
  std::size_t inStart = 0;
  std::size_t inEnd = 0;
  for (const Stretch& t : tail) {
    const std::size_t end = t.outEnd;
    if (start < p) stretches.push_back(partOf(t, start, start, std::min(end, p)));
    if (end > p && start < q) {
      const Stretch mid = partOf(t, start, std::max(start, p), std::min(end, q));
      if (!found) inStart = mid.inStart;
      inEnd = mid.inEnd;
      found = true;
    }
    if (end > q) {
      Stretch rest = partOf(t, start, std::max(start, q), end);
      rest.outEnd = rest.outEnd - edit.removed + edit.inserted;
      after.push_back(rest);
    }
    start = end;
  }
  if (!found && !stretches.empty()) inStart = inEnd = stretches.back().inEnd;
  if (edit.inserted > 0) stretches.push_back({p + edit.inserted, inStart, inEnd, false});
  stretches.insert(stretches.end(), after.begin(), after.end());
}

}  // namespace

void SubstitutionLog::mapBack(std::vector<SpotNote>::iterator begin,
                              std::vector<SpotNote>::iterator end) const {
  std::vector<Stretch> stretches;
  for (std::size_t k = passes_.size(); k-- > 0;) {
    const Pass& pass = passes_[k];
    const std::size_t lastEdit = k + 1 < passes_.size() ? passes_[k + 1].firstEdit : edits_.size();
    stretches.assign(1, {pass.inputSize, 0, pass.inputSize, true});
    for (std::size_t e = pass.firstEdit; e < lastEdit; ++e) applyEdit(stretches, edits_[e]);
    // The stretch that holds byte x: the first that ends after it.
    const auto holding = [&](std::size_t x) {
      return std::upper_bound(stretches.begin(), stretches.end(), x,
                              [](std::size_t v, const Stretch& t) { return v < t.outEnd; });
    };
    const auto startOf = [&](std::vector<Stretch>::const_iterator t) {
      return t == stretches.begin() ? std::size_t{0} : std::prev(t)->outEnd;
    };
    for (auto note = begin; note != end; ++note) {
      const bool empty = note->end <= note->first;
      const auto first = holding(note->first);
      const std::size_t mappedFirst =
          first == stretches.end() ? pass.inputSize
          : first->verbatim        ? first->inStart + (note->first - startOf(first))
                                   : first->inStart;
      std::size_t mappedEnd = mappedFirst;
      if (!empty) {
        const auto last = holding(note->end - 1);
        mappedEnd = last == stretches.end() ? pass.inputSize
                    : last->verbatim        ? last->inStart + (note->end - startOf(last))
                                            : last->inEnd;
      }
      note->first = mappedFirst;
      note->end = std::max(mappedFirst, mappedEnd);
    }
  }
  for (auto note = begin; note != end; ++note) {
    note->first = std::min(note->first, enteringSize_);
    note->end = std::min(note->end, enteringSize_);
  }
}

}  // namespace kvt
