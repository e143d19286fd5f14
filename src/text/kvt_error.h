// SPDX-License-Identifier: GPL-3.0-or-later
// The program's single failure type: every failure anywhere is thrown as a
// KvtError carrying its error code and caught once by the driver, which shows
// the Japanese message of that code.
#ifndef KVT_TEXT_KVT_ERROR_H_
#define KVT_TEXT_KVT_ERROR_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace kvt {

// Error codes the error trap tells apart; any other code gets the general message.
constexpr int kErrIllegalFunctionCall = 5;  // an argument outside an operation's range
constexpr int kErrSubscriptOutOfRange = 9;
constexpr int kErrBadFileNameOrNumber = 52;
constexpr int kErrFileNotFound = 53;
constexpr int kErrDeviceIo = 57;
constexpr int kErrDiskFull = 61;
constexpr int kErrReadPastEnd = 62;
constexpr int kErrBadFileName = 64;
constexpr int kErrDeviceUnavailable = 68;
constexpr int kErrPermissionDenied = 70;
constexpr int kErrDiskNotReady = 71;
constexpr int kErrGeneral = 1;  // not in the message table: "エラーが発生しました"

class KvtError : public std::runtime_error {
 public:
  explicit KvtError(int code, const std::string& detail = {})
      : std::runtime_error(detail.empty() ? "kvt error " + std::to_string(code) : detail),
        code_(code) {}
  int code() const { return code_; }

  // What the failure concerns, for the line under its message: a file, a table
  // or a program, named as the user spelled it (empty: nothing in particular),
  // and the cause, either in kvt's own words (Shift-JIS) or as an errno value
  // (0: none known).
  const std::string& subject() const { return subject_; }
  const std::string& cause() const { return cause_; }
  int systemError() const { return systemError_; }

  // Names what the failure concerns, unless something is named already.
  KvtError& concerning(const std::string& subject) {
    if (subject_.empty()) subject_ = subject;
    return *this;
  }
  KvtError& because(std::string_view sjisCause) {
    cause_ = sjisCause;
    return *this;
  }
  KvtError& becauseOfErrno(int err) {
    systemError_ = err;
    return *this;
  }

 private:
  int code_;
  std::string subject_;
  std::string cause_;
  int systemError_ = 0;
};

// Maps an errno value to the error code whose message fits it.
int errorCodeFromErrno(int err);

// Throws KvtError with the code that fits `err`, and `err` as its cause;
// `context` is kept for debugging.
[[noreturn]] void raiseErrno(int err, const std::string& context);
// The same, concerning the file `name`.
[[noreturn]] void raiseFileErrno(int err, const std::string& name, const std::string& context);

}  // namespace kvt

#endif  // KVT_TEXT_KVT_ERROR_H_
