// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/pre_conversion.h"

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
#include <string_view>
#include <vector>

#include "driver/same_file.h"
#include "text/kvt_error.h"

extern char** environ;

namespace kvt {

namespace {

constexpr std::string_view kTempFilePrefix = "ZEPWA$$$.B";

}  // namespace

void removeStaleTemporaryFile(const std::string& name, const std::string& inputName) {
  if (sameFile(name, inputName)) return;
  if (unlink(name.c_str()) != 0 && errno != ENOENT) raiseErrno(errno, "unlink " + name);
}

void runHlbProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argStrings = {"hlb"};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) throw KvtError(Fault::General, "spawn actions");
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    throw KvtError(Fault::General, "spawn attributes");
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
  if (rc != 0) throw KvtError(Fault::General, std::string("cannot start hlb: ") + std::strerror(rc));

  // The exit status is not examined: hlb's output file tells whether it worked.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw KvtError(Fault::General, std::string("waitpid: ") + std::strerror(errno));
  }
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

}  // namespace kvt
