// SPDX-License-Identifier: GPL-3.0-or-later
// The two binary side files of the Ichitaro batch-input document; their byte
// layouts are in output/side_file_format.h.
#ifndef KVT_OUTPUT_ICHITARO_FILES_H_
#define KVT_OUTPUT_ICHITARO_FILES_H_

#include <cstdint>
#include <string>

#include "output/line_shaping.h"
#include "output/output_file.h"
#include "output/side_file_format.h"

namespace kvt {

// The 1,796-byte control block with the template's own text length (2).
std::string buildControlTemplate();

// The side file names for an output base name, so that the driver can check
// them against the input file before anything is written.
std::string attributeFileName(const std::string& base);
std::string controlFileName(const std::string& base);

// Opens a side file without truncation; one longer than 1 byte is deleted and
// created anew, while a 1-byte file keeps its byte until it is overwritten.
OutputFile createSideFile(const std::string& name);

// The control block: the template with textLength at bytes 14-17 (modulo 2^32).
// REQUIRES: controlTemplate is kControlTemplateLength bytes (else KvtError(Fault::IllegalFunctionCall)).
std::string controlBlock(const std::string& controlTemplate, std::int64_t textLength);

// Writes base + ".ATR", the records of every run of the list (the open one
// closed), and returns textLength, the bytes the records cover. Every failure
// (create, delete, write, close, reading the list's temporary file) throws
// KvtError with the code of its errno.
std::int64_t writeAttributeFile(const std::string& base, const AttributeRunList& runList);

// Writes base + ".CTL": the template with textLength at bytes 14-17. The field
// is 32 bits wide: a larger textLength is stored modulo 2^32.
// REQUIRES: controlTemplate is kControlTemplateLength bytes (else KvtError(Fault::IllegalFunctionCall)).
void writeControlFile(const std::string& base, const std::string& controlTemplate,
                      std::int64_t textLength);

}  // namespace kvt

#endif  // KVT_OUTPUT_ICHITARO_FILES_H_
