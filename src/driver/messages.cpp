// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/messages.h"

#include "text/kvt_error.h"

namespace kvt {

std::string_view errorMessage(int code) {
  switch (code) {
    case kErrBadFileNameOrNumber:
    case kErrBadFileName:
      return kMsgBadFileName;
    case kErrFileNotFound:
      return kMsgNotFound;
    case kErrDeviceIo:
      return kMsgDeviceIo;
    case kErrDiskFull:
      return kMsgDiskFull;
    case kErrReadPastEnd:
      return kMsgReadPastEnd;
    case kErrDeviceUnavailable:
      return kMsgDeviceUnavailable;
    case kErrPermissionDenied:
      return kMsgWriteProtected;
    case kErrDiskNotReady:
      return kMsgDiskNotReady;
    default:
      return kMsgGeneral;
  }
}

std::string_view completionMessage(OutputMode mode) {
  switch (mode) {
    case OutputMode::Ichitaro:
      return kMsgIchitaroDone;
    case OutputMode::HiraganaText:
      return kMsgHiraganaDone;
    case OutputMode::HalfKatakana:
      return kMsgHalfKatakanaDone;
  }
  return kMsgGeneral;
}

}  // namespace kvt
