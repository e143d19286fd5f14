// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for end-to-end tests: a temporary working directory and a way to run
// the built programs in it and collect their exit status and output.
#ifndef KVT_TESTS_E2E_SUPPORT_H_
#define KVT_TESTS_E2E_SUPPORT_H_

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::test {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names of the entries, sorted, without "." and "..".
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

// Changes the working directory for its lifetime (for in-process tests of
// operations that use relative names).
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir);
  ~ScopedChdir();
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::string previous_;
};

// The process's PATH, "" when it has none.
std::string currentPath();
// The full path of the program `name` on PATH, or "" when it is not there.
std::string onPath(const std::string& name);
// The processes (their ids) whose environment holds a home inside `dir`.
std::vector<std::string> processesWithHomeIn(const std::string& dir);
// Copies the program `from` to `to`, executable by all, with the files of
// `besideIt` (a module it loads, say) that lie beside it, into to's folder.
void copyProgram(const std::string& from, const std::string& to,
                 std::initializer_list<std::string> besideIt = {});

struct RunResult {
  int exitStatus = -1;  // the exit code, or 128 + signal number when killed
  std::string out;
  std::string err;
};

// A started program. Its stdin is `stdinData` (then closed), stdout and stderr are
// collected. The environment is the test's own with LC_ALL=C.UTF-8, then `env`
// entries ("NAME=VALUE") added or replaced.
class Process {
 public:
  Process(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
          const std::vector<std::string>& env = {}, std::string_view stdinData = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int sig) const;
  // Waits for the end (killing the program after `timeoutSeconds`) and collects output.
  RunResult wait(int timeoutSeconds = 60);

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  bool waited_ = false;
};

RunResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                     const std::string& workDir, const std::vector<std::string>& env = {},
                     std::string_view stdinData = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);
// A path inside the source tree, e.g. sourcePath("examples/sample.brf").
std::string sourcePath(const std::string& relative);

}  // namespace kvt::test

#endif  // KVT_TESTS_E2E_SUPPORT_H_
