// SPDX-License-Identifier: GPL-3.0-or-later
// The layers' KvtError as the public Error, at the edge of the library.
#ifndef KVT_CONVERTER_PUBLIC_ERROR_H_
#define KVT_CONVERTER_PUBLIC_ERROR_H_

#include <new>
#include <utility>

#include "kvt/kvt.h"
#include "text/kvt_error.h"

namespace kvt {

Error::Code publicCode(Fault fault);
Error publicError(const KvtError& error);

// Runs `action`, throwing a KvtError of the layers, or running out of
// memory, as the public Error; any other exception passes unchanged.
template <typename Action>
decltype(auto) asPublicErrors(Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const KvtError& e) {
    throw publicError(e);
  } catch (const std::bad_alloc&) {
    throw Error(Error::Code::General, "out of memory");
  }
}

}  // namespace kvt

#endif  // KVT_CONVERTER_PUBLIC_ERROR_H_
