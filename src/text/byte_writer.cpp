#include "text/byte_writer.h"

namespace kvt {

void ByteWriter::grow(std::size_t n) {
  const std::size_t used = size();
  out_.resize(2 * out_.size() + n + 16);
  point(used);
}

}  // namespace kvt
