// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/messages.h"


namespace kvt {

// Two stateless switches turn an error code or an output mode into a fixed message; a value that
// matches no case falls through to the general one.
std::string_view errorMessage(Error::Code code) {
  switch (code) {
    case Error::Code::BadFileNameOrNumber:
    case Error::Code::BadFileName:
      return kMsgBadFileName;
    case Error::Code::FileNotFound:
      return kMsgNotFound;
    case Error::Code::DeviceIo:
      return kMsgDeviceIo;
    case Error::Code::DiskFull:
      return kMsgDiskFull;
    case Error::Code::ReadPastEnd:
      return kMsgReadPastEnd;
    case Error::Code::DeviceUnavailable:
      return kMsgDeviceUnavailable;
    case Error::Code::PermissionDenied:
      return kMsgWriteProtected;
    case Error::Code::DiskNotReady:
      return kMsgDiskNotReady;
    case Error::Code::General:
    // Cancelled shares the general text, so the message alone cannot tell an abort from another
    // failure.
    case Error::Code::Cancelled:
      return kMsgGeneral;
  }
  return kMsgGeneral;
}

std::string_view completionMessage(OutputMode mode) {
  // There is no default label, so a compiler can warn when a new mode lacks its message.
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
