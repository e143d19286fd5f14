// SPDX-License-Identifier: GPL-3.0-or-later
// The Python module kvt: the library's Converter for scripts. Text crosses as
// str, converted to and from the converter's Shift-JIS with iconv's CP932 table;
// file names cross as the file system spells them.
#include <errno.h>
#include <iconv.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kvt/kvt.h"

namespace py = pybind11;

namespace {

// One conversion between UTF-8 and CP932; throws std::invalid_argument (a
// Python ValueError) naming the offending position.
std::string recode(std::string_view bytes, const char* to, const char* from) {
  // Opened afresh for each call, so no conversion state passes from one text to the next.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP932 table");
  // Closes the descriptor on every way out, the throws below included.
  std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
  // A first guess at the size: a two-byte kana becomes three bytes in UTF-8, hence 3/2. Half-width
  // katakana go from one byte to three, so 100 of them need 300 bytes, outgrow the first 166 and
  // fit after one doubling to 332.
  std::string out(bytes.size() * 3 / 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t done = 0;
  // Empty input skips the loop and gives an empty string.
  while (inLeft > 0) {
    // Worked out anew on each pass, since the resize below may move the buffer; `in` and `inLeft`
    // keep their place in the input.
    char* dst = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    done = out.size() - outLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    // Only a full buffer is worth another try: iconv has consumed what it converted, so the next
    // pass carries on from there. Any other error, a sequence cut off at the end included, is the
    // text's.
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // The position counts bytes of the input, not characters: in toSjis a character after one
    // three-byte kana is reported at byte 3.
    throw std::invalid_argument(std::string("not representable in ") + to + " at byte " +
                                std::to_string(bytes.size() - inLeft));
  }
  out.resize(done);
  return out;
}

std::string toSjis(const std::string& utf8) { return recode(utf8, "CP932", "UTF-8"); }
std::string fromSjis(std::string_view sjis) { return recode(sjis, "UTF-8", "CP932"); }

// A message for people: the program's words are Shift-JIS, the system's and
// file names UTF-8; what is neither is replaced.
std::string readable(std::string_view bytes) {
  // The order matters: UTF-8 is tried only for bytes that CP932 cannot read. A missing CP932 table
  // is a runtime_error and passes through.
  try {
    return fromSjis(bytes);
  } catch (const std::invalid_argument&) {
    return py::reinterpret_steal<py::str>(
               PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "replace"))
        .cast<std::string>();
  }
}

// The Python exception classes, one per Error::Code, in the order of the enum.
struct ErrorClass {
  kvt::Error::Code code;
  const char* name;
};
// The count is written out, so a new code needs it raised along with its row; a count larger than
// the rows would leave entries with a null name.
constexpr std::array<ErrorClass, 11> kErrorClasses{{
    {kvt::Error::Code::BadFileNameOrNumber, "BadFileNameOrNumber"},
    {kvt::Error::Code::FileNotFound, "FileNotFound"},
    {kvt::Error::Code::DeviceIo, "DeviceIo"},
    {kvt::Error::Code::DiskFull, "DiskFull"},
    {kvt::Error::Code::ReadPastEnd, "ReadPastEnd"},
    {kvt::Error::Code::BadFileName, "BadFileName"},
    {kvt::Error::Code::DeviceUnavailable, "DeviceUnavailable"},
    {kvt::Error::Code::PermissionDenied, "PermissionDenied"},
    {kvt::Error::Code::DiskNotReady, "DiskNotReady"},
    {kvt::Error::Code::General, "General"},
    {kvt::Error::Code::Cancelled, "Cancelled"},
}};
// Filled once by the module's initialisation and never released. gErrorTypes runs parallel to
// kErrorClasses: index i in one is index i in the other.
PyObject* gErrorBase = nullptr;
std::array<PyObject*, kErrorClasses.size()> gErrorTypes{};

void raise(const kvt::Error& e) {
  // A code that has no row in the table is raised as the plain kvt.Error.
  PyObject* type = gErrorBase;
  for (std::size_t i = 0; i < kErrorClasses.size(); ++i) {
    if (kErrorClasses[i].code == e.code()) type = gErrorTypes[i];
  }
  // The subject is a file name as the caller gave it or a table's line; the
  // cause is in the program's words.
  const py::str subject = py::reinterpret_steal<py::str>(PyUnicode_DecodeFSDefaultAndSize(
      e.subject().data(), static_cast<Py_ssize_t>(e.subject().size())));
  const std::string cause = readable(e.cause());
  std::string message = subject.cast<std::string>();
  // Subject "a.txt" and cause "X" give "a.txt: X"; either one alone stands without the colon. The
  // detail is used only when both are empty.
  if (!cause.empty()) message += (message.empty() ? "" : ": ") + cause;
  if (message.empty()) message = readable(e.detail());
  py::object error = py::handle(type)(message);
  // The parts are also set on the exception object, so that a script need not take the message
  // apart.
  error.attr("subject") = subject;
  error.attr("cause") = cause;
  error.attr("errno") = e.systemError();
  PyErr_SetObject(type, error.ptr());
}

// Names match exactly, case included. The std::invalid_argument thrown here and in the two
// functions below reaches Python as a ValueError.
kvt::Options::Input inputKind(const std::string& name) {
  if (name == "nabcc") return kvt::Options::Input::Nabcc;
  if (name == "pre-converted") return kvt::Options::Input::PreConverted;
  if (name == "kana") return kvt::Options::Input::Kana;
  if (name == "print") return kvt::Options::Input::Print;
  throw std::invalid_argument("input is 'nabcc', 'pre-converted', 'kana' or 'print', not '" +
                              name + "'");
}

kvt::Options::Output outputKind(const std::string& name) {
  if (name == "hiragana") return kvt::Options::Output::HiraganaText;
  if (name == "half-katakana") return kvt::Options::Output::HalfKatakana;
  if (name == "batch-input") return kvt::Options::Output::Ichitaro;
  throw std::invalid_argument(
      "output is 'hiragana', 'half-katakana' or 'batch-input', not '" + name + "'");
}

kvt::Options::HalfWidth halfWidthKind(const std::string& name) {
  if (name == "none") return kvt::Options::HalfWidth::None;
  if (name == "digits") return kvt::Options::HalfWidth::DigitsOnly;
  if (name == "alphanumerics") return kvt::Options::HalfWidth::AlphanumericsAndSymbols;
  throw std::invalid_argument("half_width is 'none', 'digits' or 'alphanumerics', not '" + name +
                              "'");
}

using Paths = std::vector<std::filesystem::path>;

// A Converter with its switches and tables, as Python sees it.
class Converter {
 public:
  Converter(const std::string& input, const std::string& output, const std::string& halfWidth,
            bool direct, bool cutSpaces, const Paths& symbolPairs, const Paths& wordLists,
            bool kanji, const std::string& engine, const Paths& userDictionaries) {
    // The three named switches are checked before a table is read, so a misspelt one is reported
    // first.
    options_.input = inputKind(input);
    // With kanji the converter's settings turn the space cut off and set half width to none,
    // whatever cutSpaces and halfWidth say here.
    options_.kanji = kanji;
    options_.engine = engine;
    options_.output = outputKind(output);
    options_.halfWidth = halfWidthKind(halfWidth);
    options_.directConversion = direct;
    options_.cutSpaces = cutSpaces;
    kvt::Tables tables;
    // Tables named here must be there: a missing one is FileNotFound.
    for (const auto& path : symbolPairs) {
      if (!tables.loadSymbolPairs(path.string())) missing(path);
    }
    for (const auto& path : wordLists) {
      if (!tables.loadWordList(path.string())) missing(path);
    }
    for (const auto& path : userDictionaries) {
      if (!tables.loadUserDictionary(path.string())) missing(path);
    }
    // Combinations are checked here, after the tables have loaded: kanji with an output other than
    // hiragana, or with print input, throws kvt::Error. The converter's state holds tables of its
    // own, so the local one may go.
    converter_ = std::make_unique<kvt::Converter>(options_, tables);
  }

  std::string translateLine(const std::string& line) {
    if (options_.output == kvt::Options::Output::Ichitaro) {
      throw std::invalid_argument(
          "the batch-input document is written only to files: use convert_file");
    }
    const std::string cells = toSjis(line);
    // Declared outside the block because the result outlives it. The GIL is taken back at the
    // closing brace, or while an exception unwinds, before Python objects are touched again.
    std::string print;
    {
      py::gil_scoped_release unlocked;
      print = converter_->translateLine(cells);
    }
    return fromSjis(print);
  }

  // Concerns translateLine alone: each convertFile run starts with a carry of its own and leaves
  // this one as it is.
  void reset() { converter_->reset(); }

  // The batch-input document's side files go beside the text, under its name
  // without the extension, unless `sideFileBase` says where.
  kvt::Summary convertFile(const std::filesystem::path& source, const std::filesystem::path& target,
                           const std::optional<std::filesystem::path>& sideFileBase) {
    std::filesystem::path base = sideFileBase ? *sideFileBase : target;
    // Target "out/a.txt" gives the base "out/a", and "a.tar.txt" gives "a.tar". A base the caller
    // names is used as it stands, extension included.
    if (!sideFileBase) base.replace_extension();
    // Comes before the source and sink so that they are destroyed first and the GIL is retaken
    // last, also when convert throws; the exception translator then runs with it held.
    py::gil_scoped_release unlocked;
    // Opened before the sink: if this throws, no sink is made for the target.
    kvt::FileSource in(source.string());
    kvt::FileSink out(target.string(), base.string());
    return converter_->convert(in, out);
  }

 private:
  // A kvt::Error rather than a standard exception, so that the registered translator raises it as
  // the Python class FileNotFound.
  [[noreturn]] static void missing(const std::filesystem::path& path) {
    throw kvt::Error(kvt::Error::Code::FileNotFound, path.string(), path.string());
  }

  // Kept after construction because translateLine must know the output kind to refuse batch-input.
  kvt::Options options_;
  std::unique_ptr<kvt::Converter> converter_;
};

// The keyword arguments that every entry point takes, the command line's switches.
#define KVT_OPTION_ARGS                                                                       \
  py::kw_only(), py::arg("input") = "nabcc", py::arg("output") = "hiragana",                  \
      py::arg("half_width") = "none", py::arg("direct") = false, py::arg("cut_spaces") = false, \
      py::arg("symbol_pairs") = Paths{}, py::arg("word_lists") = Paths{},                      \
      py::arg("kanji") = false, py::arg("engine") = "", py::arg("user_dictionaries") = Paths{}


}  // namespace

PYBIND11_MODULE(kvt, m) {
  m.doc() = "Japanese Braille (NABCC text) to print.";

  // Must exist before the loop, which makes it the base of each class: `except kvt.Error` then
  // catches them all.
  gErrorBase = PyErr_NewException("kvt.Error", PyExc_Exception, nullptr);
  m.attr("Error") = py::handle(gErrorBase);
  for (std::size_t i = 0; i < kErrorClasses.size(); ++i) {
    const std::string qualified = std::string("kvt.") + kErrorClasses[i].name;
    gErrorTypes[i] = PyErr_NewException(qualified.c_str(), gErrorBase, nullptr);
    m.attr(kErrorClasses[i].name) = py::handle(gErrorTypes[i]);
  }
  // Other exceptions leave the lambda by the rethrow, and pybind11 hands them to its remaining
  // translators; std::invalid_argument becomes ValueError that way.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const kvt::Error& e) {
      raise(e);
    }
  });

  // Registered before Converter so that the signature of convert_file can show the Python type it
  // returns. Without an init, scripts cannot make one themselves.
  py::class_<kvt::Summary>(m, "Summary", "What a document's conversion did.")
      .def_readonly("input_lines", &kvt::Summary::inputLines)
      .def_readonly("output_lines", &kvt::Summary::outputLines)
      .def("__repr__", [](const kvt::Summary& s) {
        return "Summary(input_lines=" + std::to_string(s.inputLines) +
               ", output_lines=" + std::to_string(s.outputLines) + ")";
      });

  // KVT_OPTION_ARGS names the parameters of py::init by position, so the two lists must keep the
  // same order; neighbouring bools or path lists swapped by mistake would still compile.
  py::class_<Converter>(m, "Converter",
                        "A conversion's switches and tables; one thread at a time.")
      .def(py::init<const std::string&, const std::string&, const std::string&, bool, bool,
                    const Paths&, const Paths&, bool, const std::string&, const Paths&>(),
           KVT_OPTION_ARGS)
      .def("translate_line", &Converter::translateLine, py::arg("line"),
           "One line's print text; an open foreign-language quotation carries on to the next.")
      .def("reset", &Converter::reset, "Forgets what translate_line carries between lines.")
      .def("convert_file", &Converter::convertFile, py::arg("source"), py::arg("target"),
           py::arg("side_file_base") = py::none(),
           "Converts the document in file source into file target.");

  m.def(
      "translate_line",
      [](const std::string& line, const std::string& input, const std::string& output,
         const std::string& halfWidth, bool direct, bool cutSpaces, const Paths& symbolPairs,
         const Paths& wordLists, bool kanji, const std::string& engine,
         const Paths& userDictionaries) {
        // A Converter for this call alone: the tables are loaded again each time and no open
        // quotation carries on to the next call. Many lines are better given to one Converter
        // object.
        return Converter(input, output, halfWidth, direct, cutSpaces, symbolPairs, wordLists,
                         kanji, engine, userDictionaries)
            .translateLine(line);
      },
      py::arg("line"), KVT_OPTION_ARGS, "One line of Braille in print.");
  m.def(
      "convert_file",
      [](const std::filesystem::path& source, const std::filesystem::path& target,
         const std::string& input, const std::string& output, const std::string& halfWidth,
         bool direct, bool cutSpaces, const Paths& symbolPairs, const Paths& wordLists,
         bool kanji, const std::string& engine, const Paths& userDictionaries) {
        // No side file base can be given here, so it is taken from the target's name.
        return Converter(input, output, halfWidth, direct, cutSpaces, symbolPairs, wordLists,
                         kanji, engine, userDictionaries)
            .convertFile(source, target, std::nullopt);
      },
      py::arg("source"), py::arg("target"), KVT_OPTION_ARGS,
      "Converts the document in file source into file target.");
}
