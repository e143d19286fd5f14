// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/messages.h"

#include "text/kvt_error.h"

namespace kvt {

std::string_view errorMessage(Fault fault) {
  switch (fault) {
    case Fault::BadFileNameOrNumber:
    case Fault::BadFileName:
      return kMsgBadFileName;
    case Fault::FileNotFound:
      return kMsgNotFound;
    case Fault::DeviceIo:
      return kMsgDeviceIo;
    case Fault::DiskFull:
      return kMsgDiskFull;
    case Fault::ReadPastEnd:
      return kMsgReadPastEnd;
    case Fault::DeviceUnavailable:
      return kMsgDeviceUnavailable;
    case Fault::PermissionDenied:
      return kMsgWriteProtected;
    case Fault::DiskNotReady:
      return kMsgDiskNotReady;
    case Fault::IllegalFunctionCall:
    case Fault::SubscriptOutOfRange:
    case Fault::General:
    case Fault::Cancelled:
      return kMsgGeneral;
  }
  return kMsgGeneral;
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
