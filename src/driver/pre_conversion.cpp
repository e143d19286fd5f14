// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/pre_conversion.h"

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

#include "driver/messages.h"
#include "text/kvt_error.h"

extern char** environ;

namespace kvt {

void runHlbProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argStrings = {kHlbProgram};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argStrings, which must stay unchanged until the spawn call has
  // returned. The first entry is the program's own name, and the null pointer after the last one
  // ends the list.
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) throw KvtError(Fault::General, "spawn actions");
  if (posix_spawnattr_init(&attr) != 0) {
    // There is no owner object for the C structures, so each early exit has to release what was
    // already set up.
    posix_spawn_file_actions_destroy(&actions);
    throw KvtError(Fault::General, "spawn attributes");
  }
  // kvt catches the abort signals and ignores SIGPIPE; the child gets the
  // default actions and no blocked signals.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  // From here the first failure is kept in rc and skips the remaining steps, so both structures
  // are destroyed in one place whatever happened.
  int rc = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &noneBlocked);
  // Without these flags the signal set and mask stored above would have no effect on the child.
  if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // The spawn functions return the error number rather than setting errno, which is why rc is
  // tested and described below.
  if (rc == 0) rc = posix_spawnp(&pid, kHlbProgram, &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc == ENOENT) {
    throw KvtError(Fault::FileNotFound, "hlb is not on PATH")
        .concerning(kHlbProgram)
        .because(kCauseHlbMissing);
  }
  if (rc != 0) throw KvtError(Fault::General, std::string("cannot start hlb: ") + std::strerror(rc));

  // The exit status is not examined: hlb's output file tells whether it worked.
  int status = 0;
  // A caught signal can interrupt the wait while hlb is still running; the wait then starts again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw KvtError(Fault::General, std::string("waitpid: ") + std::strerror(errno));
  }
}

}  // namespace kvt
