// The two binary side files of the Ichitaro batch-input document.
#ifndef KVT_OUTPUT_ICHITARO_FILES_H_
#define KVT_OUTPUT_ICHITARO_FILES_H_

#include <cstdint>
#include <string>

#include "output/line_shaping.h"

namespace kvt {

inline constexpr std::size_t kControlTemplateLength = 1796;

// The 1,796-byte control block with the template's own text length (2).
std::string buildControlTemplate();

// Writes base + ".ATR" and returns textLength, the bytes the records cover.
std::int64_t writeAttributeFile(const std::string& base, const AttributeRunList& runList);

// Writes base + ".CTL": the template with textLength at bytes 14-17.
void writeControlFile(const std::string& base, const std::string& controlTemplate,
                      std::int64_t textLength);

}  // namespace kvt

#endif  // KVT_OUTPUT_ICHITARO_FILES_H_
