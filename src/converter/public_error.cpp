// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/public_error.h"

namespace kvt {

// Maps the layers' faults onto the codes of the public Error, one to one except for three that
// share General. publicError builds on this mapping, and asPublicErrors throws its result in place
// of a caught KvtError.
Error::Code publicCode(Fault fault) {
  switch (fault) {
    case Fault::BadFileNameOrNumber:
      return Error::Code::BadFileNameOrNumber;
    case Fault::FileNotFound:
      return Error::Code::FileNotFound;
    case Fault::DeviceIo:
      return Error::Code::DeviceIo;
    case Fault::DiskFull:
      return Error::Code::DiskFull;
    case Fault::ReadPastEnd:
      return Error::Code::ReadPastEnd;
    case Fault::BadFileName:
      return Error::Code::BadFileName;
    case Fault::DeviceUnavailable:
      return Error::Code::DeviceUnavailable;
    case Fault::PermissionDenied:
      return Error::Code::PermissionDenied;
    case Fault::DiskNotReady:
      return Error::Code::DiskNotReady;
    case Fault::Cancelled:
      return Error::Code::Cancelled;
    // A damaged double-byte character or a bad index: the detail says which.
    case Fault::IllegalFunctionCall:
    case Fault::SubscriptOutOfRange:
    case Fault::General:
      return Error::Code::General;
  }
  // Reached only by a value that no case names; without a default label, compilers that check enum
  // switches can report a newly added Fault.
  return Error::Code::General;
}

// The code alone can't tell apart faults merged into General, so the detail, subject, cause and
// system error go along with it.
Error publicError(const KvtError& error) {
  return Error(publicCode(error.fault()), error.detail(), error.subject(), error.cause(),
               error.systemError());
}

}  // namespace kvt
