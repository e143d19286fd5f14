// SPDX-License-Identifier: GPL-3.0-or-later
// The public tables, line sources and line sinks.
#include <istream>
#include <optional>
#include <ostream>

#include "converter/line_pipeline.h"
#include "converter/line_reader.h"
#include "converter/public_error.h"
#include "converter/table_files.h"
#include "converter/tables_data.h"
#include "kvt/kvt.h"
#include "output/ichitaro_files.h"
#include "output/output_file.h"

namespace kvt {

namespace {

// Adapts files, descriptors, streams and memory to LineReader for input, and to an OutputFile, a
// stream or a string for output. The table loaders drain such a reader into Data, while the
// sources hand its lines to the caller one at a time. Internal failures reach the caller through
// asPublicErrors, but StreamSink throws the public Error itself. In a FileSink, text comes before
// endText, which closes the text file, and attribute records come before the control block, whose
// writing closes the attribute file.
constexpr std::string_view kEndOfFileByte = "\x1A";

// The flag is captured as a pointer and read at each call, so it must outlive whatever holds the
// check. A null pointer means that the check never throws. Relaxed order is enough because no
// other data is read on the strength of the flag.
LineReader::InterruptCheck cancelCheck(const std::atomic<bool>* cancel) {
  return [cancel] {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      throw KvtError(Fault::Cancelled, "cancelled");
    }
  };
}

LineReader::Pull pullFrom(std::istream& in) {
  return [&in](char* buffer, std::size_t size) -> std::size_t {
    in.read(buffer, static_cast<std::streamsize>(size));
    // A short last block sets eofbit and failbit, which is a normal end, so only badbit counts as
    // an error. With 10 bytes left and 4096 asked for, gcount gives 10, and the next call gives 0.
    if (in.bad()) throw KvtError(Fault::DeviceIo, "read: the stream failed");
    return static_cast<std::size_t>(in.gcount());
  };
}

LineReader::Pull pullFrom(std::string_view bytes) {
  // The lambda is mutable because its view shrinks with each call: "abcde" read into a 2-byte
  // buffer gives 2, 2, 1 and then 0.
  return [bytes](char* buffer, std::size_t size) mutable -> std::size_t {
    const std::size_t n = bytes.copy(buffer, size);
    bytes.remove_prefix(n);
    return n;
  };
}

}  // namespace

Tables::Tables() : data_(std::make_unique<Data>()) { loadBuiltInPairs(data_->pairs); }
Tables::~Tables() = default;
// Copies the Data itself, so loading into one Tables later leaves the other unchanged.
Tables::Tables(const Tables& other) : data_(std::make_unique<Data>(*other.data_)) {}
Tables& Tables::operator=(const Tables& other) {
  *data_ = *other.data_;
  return *this;
}

bool Tables::loadSymbolPairs(const std::string& path, const std::atomic<bool>* cancel) {
  return asPublicErrors([&] { return loadSymbolPairFile(path, data_->pairs, cancelCheck(cancel)); });
}

void Tables::loadSymbolPairs(std::istream& in) {
  asPublicErrors([&] {
    LineReader reader(pullFrom(in));
    // The kvt:: prefix is needed: inside the member function the plain name would find only the
    // members and hide the namespace's loader.
    kvt::loadSymbolPairs(reader, data_->pairs, "-");
  });
}

bool Tables::loadWordList(const std::string& path, const std::atomic<bool>* cancel) {
  return asPublicErrors([&] { return loadWordListFile(path, data_->words, cancelCheck(cancel)); });
}

void Tables::loadWordList(std::istream& in) {
  asPublicErrors([&] {
    LineReader reader(pullFrom(in));
    kvt::loadWordList(reader, data_->words, "-");
  });
}

bool Tables::loadUserDictionary(const std::string& path, const std::atomic<bool>* cancel) {
  return asPublicErrors(
      [&] { return loadUserDictionaryFile(path, data_->dictionary, cancelCheck(cancel)); });
}

void Tables::loadUserDictionary(std::istream& in) {
  asPublicErrors([&] {
    LineReader reader(pullFrom(in));
    kvt::loadUserDictionary(reader, data_->dictionary, "-");
  });
}

// Reads into a separate string so that `text` keeps what it holds, and stays untouched at the end
// of input.
bool LineSource::appendLine(std::string& text) {
  std::string line;
  if (!readLine(line)) return false;
  text += line;
  return true;
}

// The forwarding constructor lets one holder serve the path, descriptor and Pull forms of
// LineReader.
struct TextSource::Reader {
  template <typename... Args>
  explicit Reader(Args&&... args) : reader(std::forward<Args>(args)...) {}
  LineReader reader;
};

// Leaves reader_ unset; the constructors of the concrete sources below fill it, and the methods
// here rely on that.
TextSource::TextSource() = default;
TextSource::~TextSource() = default;

bool TextSource::readLine(std::string& line) {
  return asPublicErrors([&] {
    return reader_->reader.readLineIfAny(line);
  });
}

bool TextSource::appendLine(std::string& text) {
  return asPublicErrors([&] { return reader_->reader.appendLineIfAny(text); });
}

// The reader's interrupt check is fixed when the reader is built, so `check` is stored where that
// check looks it up. Only the FileSource constructors install such a lookup; the stream and memory
// sources do not consult check_.
void TextSource::setWaitHooks(std::function<void()> idle, std::function<void()> check) {
  reader_->reader.setIdleHook(std::move(idle));
  check_ = std::move(check);
}

FileSource::FileSource(const std::string& path, const std::atomic<bool>* cancel) {
  name_ = path;
  asPublicErrors([&] {
    const LineReader::InterruptCheck openCheck = cancelCheck(cancel);
    // Capturing `this` makes check_ be read at each call, so a hook set after construction still
    // takes effect. While the file is being opened check_ is empty and the cancel flag alone can
    // interrupt.
    reader_ = std::make_unique<Reader>(path, [this, openCheck] {
      openCheck();
      if (check_) check_();
    });
  });
}

FileSource::FileSource(int fd) {
  name_ = "-";
  reader_ = std::make_unique<Reader>(fd, [this] {
    if (check_) check_();
  });
}

FileSource::FileSource(int fd, std::string_view firstBytes, bool endAfterThem) {
  name_ = "-";
  reader_ = std::make_unique<Reader>(fd, firstBytes, endAfterThem, [this] {
    if (check_) check_();
  });
}

// The stream is borrowed, as are the bytes of a MemorySource, so the input must outlive the
// source.
StreamSource::StreamSource(std::istream& in) { reader_ = std::make_unique<Reader>(pullFrom(in)); }

MemorySource::MemorySource(std::string_view bytes) {
  reader_ = std::make_unique<Reader>(pullFrom(bytes));
}

// Initialized by position, so the order of the first four members matters to both FileSink
// constructors; lineEnd is left out there and takes its default.
struct FileSink::Files {
  OutputFile text;
  std::string sideFileBase;
  bool endOfFileByte;
  std::optional<OutputFile> attributes;
  std::string_view lineEnd = kOutputLineEnd;
};

FileSink::FileSink(const std::string& path, const std::string& sideFileBase, bool endOfFileByte,
                   const std::atomic<bool>* cancel) {
  asPublicErrors([&] {
    files_.reset(new Files{OutputFile(path, OutputFile::Creation::Replace, cancelCheck(cancel)),
                           sideFileBase, endOfFileByte, std::nullopt});
  });
}

FileSink::FileSink(int fd, const std::string& name) {
  asPublicErrors([&] { files_.reset(new Files{OutputFile(fd, name), {}, false, std::nullopt}); });
}

FileSink::~FileSink() = default;

void FileSink::writeLine(std::string_view line) {
  asPublicErrors([&] {
    files_->text.write(line);
    files_->text.write(files_->lineEnd);
  });
}

// Writes the text as it stands: the caller supplies the line ends, which lineEnd does not affect.
void FileSink::writeText(std::string_view lines) {
  asPublicErrors([&] { files_->text.write(lines); });
}

// Belongs before the first writeLine, since lines already written keep the earlier line end. It
// also cancels an end-of-file byte asked for in the constructor.
void FileSink::beginUtf8Text() {
  files_->lineEnd = "\n";
  files_->endOfFileByte = false;
}

void FileSink::endText() {
  asPublicErrors([&] {
    if (files_->endOfFileByte) files_->text.write(kEndOfFileByte);
    files_->text.close();
  });
}

void FileSink::writeAttributes(std::string_view records) {
  asPublicErrors([&] {
    // The file is created at the first records, so a run that writes neither records nor a control
    // block leaves no attribute file.
    if (!files_->attributes) {
      files_->attributes.emplace(createSideFile(attributeFileName(files_->sideFileBase)));
    }
    files_->attributes->write(records);
  });
}

void FileSink::writeControl(std::string_view block) {
  asPublicErrors([&] {
    // A control block without any earlier records still gets its attribute file, which is then
    // empty.
    if (!files_->attributes) {
      files_->attributes.emplace(createSideFile(attributeFileName(files_->sideFileBase)));
    }
    // Closed before the control file is created, so if closing throws, no control file is made.
    files_->attributes->close();
    OutputFile control = createSideFile(controlFileName(files_->sideFileBase));
    control.write(block);
    control.close();
  });
}

void StreamSink::writeLine(std::string_view line) {
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.write(lineEnd_.data(), static_cast<std::streamsize>(lineEnd_.size()));
  // One test covers both writes, because a stream's error state persists until it is cleared.
  if (!out_) throw Error(Error::Code::DeviceIo, "write: the stream failed");
}

void StreamSink::writeText(std::string_view lines) {
  out_.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  if (!out_) throw Error(Error::Code::DeviceIo, "write: the stream failed");
}

void MemorySink::writeLine(std::string_view line) {
  text += line;
  text += lineEnd_;
}

}  // namespace kvt
