// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/input_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "driver/messages.h"
#include "driver/pre_conversion.h"
#include "text/kvt_error.h"
#include "text/file_names.h"

namespace kvt {

namespace {

// Every extension that occurs in this string (starting at a dot) is pre-converted,
// so ".B", ".BL" and ".8" qualify as well as the nine listed ones.
constexpr std::string_view kPreConvertedExtensions = ".BLS.BLE.BET.NAB.BSE.DBR.KAN.BRL.80";

// Whether the regular file `path` begins with Unicode Braille text. Anything
// else (a FIFO or a device, whose bytes a look would take away; a file that
// cannot be read) is not, and is then read as its kind says.
bool fileIsUnicodeBraille(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string head(kUnicodeBrailleTestBytes, '\0');
  std::size_t size = 0;
  bool whole = false;
  while (size < head.size()) {
    const ssize_t n = read(fd, head.data() + size, head.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) {
      whole = true;
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  head.resize(size);
  return isUnicodeBrailleText(head, whole);
}

bool fileExists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

}  // namespace

bool isUnicodeBrailleText(std::string_view head, bool whole) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);  // the byte-order mark
  bool pattern = false;
  for (std::size_t i = 0; i < head.size();) {
    const auto b = static_cast<unsigned char>(head[i]);
    if (b == ' ' || b == '\r' || b == '\n' || b == '\f') {
      ++i;
      continue;
    }
    // U+2800-U+283F in UTF-8: E2 A0 80 to E2 A0 BF.
    if (b != 0xE2) return false;
    const std::string_view rest = head.substr(i + 1, 2);
    if (rest.size() < 2) {
      return !whole && pattern && (rest.empty() || static_cast<unsigned char>(rest[0]) == 0xA0);
    }
    if (static_cast<unsigned char>(rest[0]) != 0xA0 ||
        (static_cast<unsigned char>(rest[1]) & 0xC0) != 0x80) {
      return false;
    }
    pattern = true;
    i += 3;
  }
  return pattern;
}

void prepareInput(RunState& state, Switches& settings,
                  const std::function<void()>& checkAbort,
                  const TemporaryFilePath& temporaryFile) {
  // Switches N, S and Z settle the kind: their files are never pre-converted.
  if (settings.inputKind == InputKind::Nabcc || settings.inputKind == InputKind::Print) return;
  auto afterChild = [&] {
    if (checkAbort) checkAbort();
  };
  std::string extension = upperExtension(state.inputFileName);
  if (extension.empty()) extension = "...";  // in no list
  if (extension == ".BRF" && settings.inputKind == InputKind::Auto) {
    settings.inputKind = InputKind::Nabcc;
  }
  const bool listed = kPreConvertedExtensions.find(extension) != std::string_view::npos;
  // A file that would be copied as print but holds Unicode Braille is
  // translated as Braille, as switch B would have it.
  if (!listed && settings.inputKind != InputKind::Convert &&
      !(settings.inputKind == InputKind::Auto && fileIsUnicodeBraille(state.inputFileName))) {
    return;
  }

  // hlb gets the user's own spelling of the name, unchanged, as one argument.
  // Whether its result exists tells whether it worked.
  const std::string userFile = state.userInputFileName;
  auto run = [&](const std::vector<std::string>& args) {
    runHlbProgram(args);
    afterChild();
    if (!fileExists(args[1])) {
      throw KvtError(Fault::FileNotFound, "hlb left no " + args[1])
          .concerning(userFile)
          .because(kCauseHlbFailed);
    }
  };
  if (settings.joinLines) {
    const std::string joined = temporaryFile(kTempJoinedFile);
    run({state.inputFileName, joined});
    state.inputFileName = joined;
  }
  const std::string braille = temporaryFile(kTempBrailleFile);
  state.preConverted = true;
  run({state.inputFileName, braille, "/T"});
  state.inputFileName = braille;
}

}  // namespace kvt
