// SPDX-License-Identifier: GPL-3.0-or-later
// The failure type of the layers below the converter: every failure anywhere
// is thrown as a KvtError carrying what went wrong and a detail (the file, the
// cause). The converter hands it on to its callers as the public error.
#ifndef KVT_TEXT_KVT_ERROR_H_
#define KVT_TEXT_KVT_ERROR_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace kvt {

// What went wrong, as far as the messages tell failures apart.
enum class Fault {
  IllegalFunctionCall,  // an argument outside an operation's range
  SubscriptOutOfRange,  // an index outside a table
  BadFileNameOrNumber,
  FileNotFound,
  DeviceIo,
  DiskFull,
  ReadPastEnd,  // a read past the end of a file
  BadFileName,
  DeviceUnavailable,
  PermissionDenied,  // a write-protected medium
  DiskNotReady,
  General,    // any other failure: the general message
  Cancelled,  // the caller asked the conversion to stop
};

class KvtError : public std::runtime_error {
 public:
  explicit KvtError(Fault fault, const std::string& detail = {})
      : std::runtime_error(detail), fault_(fault) {}
  Fault fault() const { return fault_; }
  // The file and the cause, for people; may be empty.
  const char* detail() const { return what(); }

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
  Fault fault_;
  std::string subject_;
  std::string cause_;
  int systemError_ = 0;
};

// The fault whose message fits an errno value.
Fault faultFromErrno(int err);

// Throws KvtError with the fault that fits `err`, and `err` as its cause;
// the detail is `context` followed by the system's text for `err`.
[[noreturn]] void raiseErrno(int err, const std::string& context);
// The same, concerning the file `name`.
[[noreturn]] void raiseFileErrno(int err, const std::string& name, const std::string& context);

}  // namespace kvt

#endif  // KVT_TEXT_KVT_ERROR_H_
