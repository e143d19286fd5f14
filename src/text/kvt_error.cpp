// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/kvt_error.h"

#include <cerrno>
#include <cstring>

namespace kvt {

int errorCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
      return kErrBadFileName;
    case EIO:
      return kErrDeviceIo;
    case ENXIO:
    case ENODEV:
      return kErrDeviceUnavailable;
    case ENOMEDIUM:
      return kErrDiskNotReady;
    default:
      return kErrGeneral;
  }
}

void raiseErrno(int err, const std::string& context) {
  throw KvtError(errorCodeFromErrno(err), context + ": " + std::strerror(err)).becauseOfErrno(err);
}

void raiseFileErrno(int err, const std::string& name, const std::string& context) {
  throw KvtError(errorCodeFromErrno(err), context + " " + name + ": " + std::strerror(err))
      .becauseOfErrno(err)
      .concerning(name);
}

}  // namespace kvt
