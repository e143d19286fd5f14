#include "input/input_kind.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "text/kvt_error.h"
#include "translate/code_tables.h"

extern char** environ;

namespace kvt {

namespace {

// Every extension that occurs in this string (starting at a dot) is pre-converted,
// so ".B", ".BL" and ".8" qualify as well as the nine listed ones.
constexpr std::string_view kPreConvertedExtensions = ".BLS.BLE.BET.NAB.BSE.DBR.KAN.BRL.80";
constexpr std::string_view kTempFilePrefix = "ZEPWA$$$.B";

// The extension of `upperName` with its dot, or "..." when it has none. The
// directory part (up to the last '/', '\' or ':') is skipped, and in the name
// after it the first dot at or after its second byte starts the extension.
std::string upperExtension(std::string_view upperName) {
  const std::size_t dirEnd = upperName.find_last_of("/\\:");
  const std::size_t nameStart = dirEnd == std::string_view::npos ? 0 : dirEnd + 1;
  const std::size_t dot = upperName.find('.', nameStart + 1);
  if (dot == std::string_view::npos) return "...";
  return std::string(upperName.substr(dot));
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Removes a temporary file left by an earlier run that did not complete, so that
// a failing hlb is noticed (the open of its output fails) instead of an old
// file being read. The user's own input is never removed.
void removeStaleTemporary(const std::string& name, const std::string& inputName) {
  if (sameFile(name, inputName)) return;
  if (unlink(name.c_str()) != 0 && errno != ENOENT) raiseErrno(errno, "unlink " + name);
}

// Runs hlb with `args`, found through PATH, stdout to /dev/null, and waits for it.
// A missing hlb is not a failure here: the caller's later open of its output fails.
void runHlbProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argStrings = {"hlb"};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) throw KvtError(kErrGeneral, "spawn actions");
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    throw KvtError(kErrGeneral, "spawn attributes");
  }
  // kvt catches SIGINT to abort between steps; the child gets the default action
  // and no blocked signals.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  int rc = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &noneBlocked);
  if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (rc == 0) rc = posix_spawnp(&pid, "hlb", &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc == ENOENT) return;
  if (rc != 0) throw KvtError(kErrGeneral, std::string("cannot start hlb: ") + std::strerror(rc));

  // The exit status is not examined: hlb's output file tells whether it worked.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw KvtError(kErrGeneral, std::string("waitpid: ") + std::strerror(errno));
  }
}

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

void prepareInput(RunState& state, ConversionSettings& settings,
                  const std::function<void()>& checkAbort) {
  // Switches N, S and Z settle the kind: their files are never pre-converted.
  if (settings.inputKind == InputKind::Nabcc || settings.inputKind == InputKind::Print) return;
  auto afterChild = [&] {
    if (checkAbort) checkAbort();
  };
  const std::string extension = upperExtension(upperCase(state.inputFileName));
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
  const std::string userFile = state.inputFileName;
  if (settings.joinLines) {
    removeStaleTemporary(kTempJoinedFile, userFile);
    removeStaleTemporary(kTempBrailleFile, userFile);
    runHlbProgram({state.inputFileName, kTempJoinedFile});
    afterChild();
    state.inputFileName = kTempJoinedFile;
  } else {
    removeStaleTemporary(kTempBrailleFile, userFile);
  }
  runHlbProgram({state.inputFileName, kTempBrailleFile, "/T"});
  state.fileState = kFileStatePreConverted;
  state.inputFileName = kTempBrailleFile;
  afterChild();
}

void deleteTemporaryFiles() {
  DIR* dir = opendir(".");
  if (dir == nullptr) raiseErrno(errno, "opendir .");
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.substr(0, kTempFilePrefix.size()) == kTempFilePrefix) names.emplace_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    struct stat st;
    // Only files: a directory of that name is not one of ours.
    if (lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (unlink(name.c_str()) != 0 && errno != ENOENT) raiseErrno(errno, "unlink " + name);
  }
}

SjisString clearRuledLine(std::string_view line) {
  return isRuledLine(line) ? SjisString() : SjisString(line);
}

bool isRuledLine(std::string_view line) {
  const std::string_view t = trimRightView(trimLeftView(line));
  if (t.size() <= 5) return false;
  const std::string_view inner = t.substr(1, t.size() - 2);
  if (inner.find_first_not_of(inner[0]) != std::string_view::npos) return false;
  // A run of kana letters, or one between letters, is text (ああああああ！, あ    い).
  return isRuleRun(static_cast<unsigned char>(t.front()), static_cast<unsigned char>(inner[0]),
                   static_cast<unsigned char>(t.back()));
}

SjisString foldNabccCase(std::string_view line) {
  SjisString out(line);
  foldNabccCaseInPlace(out);
  return out;
}

void foldNabccCaseInPlace(SjisString& line) {
  // Through a plain pointer: a store through line[i] might change the string's own
  // size and pointer as far as the compiler knows, so they would be read again per byte.
  if (countBytesFrom(line, 0x60) == 0) return;  // no lower-case cell, no double-byte character
  char* const bytes = line.data();
  const std::size_t size = line.size();
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (isLeadByte(b)) {
      ++i;  // the trail byte stays (a lead byte at the end has none)
    } else if (b >= 0x60 && b <= 0x7F) {
      bytes[i] = static_cast<char>(b - 0x20);
    }
  }
}

}  // namespace kvt
