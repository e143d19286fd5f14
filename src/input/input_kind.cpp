#include "input/input_kind.h"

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

#include "driver/messages.h"
#include "text/kvt_error.h"

extern char** environ;

namespace kvt {

namespace {

// Every extension that occurs in this string (starting at a dot) is pre-converted,
// so ".B", ".BL" and ".8" qualify as well as the nine listed ones.
constexpr std::string_view kPreConvertedExtensions = ".BLS.BLE.BET.NAB.BSE.DBR.KAN.BRL.80";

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

bool fileExists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

// Runs hlb with `args`, found through PATH, stdout to /dev/null, and waits for it.
// A missing hlb is the "file not found" failure, concerning hlb.
void runHlbProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argStrings = {kHlbProgram};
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
  // kvt catches the abort signals and ignores SIGPIPE; the child gets the
  // default actions and no blocked signals.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  int rc = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &noneBlocked);
  if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (rc == 0) rc = posix_spawnp(&pid, kHlbProgram, &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc == ENOENT) {
    throw KvtError(kErrFileNotFound, "hlb is not on PATH")
        .concerning(kHlbProgram)
        .because(kCauseHlbMissing);
  }
  if (rc != 0) throw KvtError(kErrGeneral, std::string("cannot start hlb: ") + std::strerror(rc));

  // The exit status is not examined: hlb's output file tells whether it worked.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw KvtError(kErrGeneral, std::string("waitpid: ") + std::strerror(errno));
  }
}

}  // namespace

void prepareInput(RunState& state, ConversionSettings& settings,
                  const std::function<void()>& checkAbort,
                  const TemporaryFilePath& temporaryFile) {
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
  if (!listed && settings.inputKind != InputKind::Convert) return;

  // hlb gets the user's own spelling of the name, unchanged, as one argument.
  // Whether its result exists tells whether it worked.
  const std::string userFile = state.userInputFileName;
  auto run = [&](const std::vector<std::string>& args) {
    runHlbProgram(args);
    afterChild();
    if (!fileExists(args[1])) {
      throw KvtError(kErrFileNotFound, "hlb left no " + args[1])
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
  state.fileState = kFileStatePreConverted;
  run({state.inputFileName, braille, "/T"});
  state.inputFileName = braille;
}

SjisString clearRuledLine(std::string_view line) {
  return isRuledLine(line) ? SjisString() : SjisString(line);
}

bool isRuledLine(std::string_view line) {
  const std::string_view t = trimRightView(trimLeftView(line));
  if (t.size() <= 5) return false;
  const std::string_view inner = t.substr(1, t.size() - 2);
  return inner.find_first_not_of(inner[0]) == std::string_view::npos;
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
