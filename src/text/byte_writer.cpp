#include "text/byte_writer.h"

namespace kvt {

void ByteWriter::grow(std::size_t n) { out_.resize(2 * out_.size() + n + 16); }

}  // namespace kvt
