// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/kvt_error.h"

#include <cerrno>
#include <cstring>

namespace kvt {

// Sorts errno values into faults, which the raise functions below throw together with the system's
// text. Several values share a fault, so the number itself travels in the error too.
Fault faultFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return Fault::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return Fault::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return Fault::DiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
      return Fault::BadFileName;
    case EIO:
      return Fault::DeviceIo;
    case ENXIO:
    case ENODEV:
      return Fault::DeviceUnavailable;
    case ENOMEDIUM:
      return Fault::DiskNotReady;
    default:
      return Fault::General;
  }
}

void raiseErrno(int err, const std::string& context) {
  throw KvtError(faultFromErrno(err), context + ": " + std::strerror(err)).becauseOfErrno(err);
}

// For ENOSPC, "out.txt" and "write", the fault is DiskFull and the detail begins "write out.txt:
// ". The name is also stored as the subject.
void raiseFileErrno(int err, const std::string& name, const std::string& context) {
  throw KvtError(faultFromErrno(err), context + " " + name + ": " + std::strerror(err))
      .becauseOfErrno(err)
      .concerning(name);
}

}  // namespace kvt
