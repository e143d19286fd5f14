// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Runs programs for the tests and keeps their files apart, reporting most setup failures as
// exceptions. A run goes through Process: the constructor builds the environment, forks, feeds
// stdin and closes it, then wait() drains both output pipes until they close and only then reaps
// the child. The pid and the two pipe descriptors are the state shared between these steps, and
// the destructor cleans up whatever wait() did not finish. The remaining helpers read and write
// whole files, search PATH and /proc, and copy programs.
extern char** environ;

namespace kvt::test {

namespace {

// Reads errno, so it has to come straight after the call that failed.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  // LC_ALL goes first so that an entry in extra can still replace it.
  std::vector<std::string> overrides = {"LC_ALL=C.UTF-8"};
  overrides.insert(overrides.end(), extra.begin(), extra.end());
  for (const std::string& entry : overrides) {
    // The key keeps its '=', so "PATH=/x" replaces PATH but leaves a name such as PATHEXT alone.
    // An entry needs an '=': without one the key is empty and matches every string.
    std::string key = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, key.size(), key) == 0; });
    env.push_back(entry);
  }
  return env;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kvt-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) fail("mkdtemp");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, std::string_view bytes) const { writeFile(file(name), bytes); }

std::string TempDir::read(const std::string& name) const { return readFile(file(name)); }

bool TempDir::exists(const std::string& name) const {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // missing.
  return lstat(file(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

ScopedChdir::ScopedChdir(const std::string& dir) {
  previous_ = std::filesystem::current_path().string();
  if (chdir(dir.c_str()) != 0) fail("chdir " + dir);
}

ScopedChdir::~ScopedChdir() {
  // A destructor cannot usefully throw, and going on would run later tests in the wrong directory.
  if (chdir(previous_.c_str()) != 0) std::abort();
}

Process::Process(const std::string& exe, const std::vector<std::string>& args,
                 const std::string& workDir, const std::vector<std::string>& env,
                 std::string_view stdinData) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's pipe ends out of the new program. If it inherited in[1], it
  // would never see the end of its own stdin. The copies dup2 makes do not carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    fail("pipe");
  }
  std::vector<std::string> envStrings = childEnvironment(env);
  std::vector<char*> envp;
  // The pointers refer into envStrings, which must not change until execve has used them; argv
  // depends on argStrings in the same way.
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {exe};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child starts in workDir through a tiny fork instead of posix_spawn's
  // chdir extension, which older C libraries lack.
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    ::signal(SIGINT, SIG_DFL);
    // Blocked signals stay blocked across exec, so the mask is cleared for signal() to reach the
    // program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Exit status 126 means workDir could not be entered, 127 that exe could not be started. A
    // relative exe is resolved from workDir, and PATH is not searched. _exit skips the parent's
    // exit handlers and buffered output.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held out[1] or err[1], wait() would never see the end of that output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
  // Small inputs fit the pipe; larger ones are written before waiting.
  std::size_t done = 0;
  ::signal(SIGPIPE, SIG_IGN);
  while (done < stdinData.size()) {
    ssize_t n = ::write(in[1], stdinData.data() + done, stdinData.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // With SIGPIPE ignored, a program that exits without reading its input makes write fail here,
    // which is not treated as an error.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(in[1]);
}

Process::~Process() {
  // Reached without a completed wait(), for instance after an exception: the child is killed and
  // reaped so that none outlives the test.
  if (!waited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

// Meant for use before wait(), since a reaped pid may be given to another process.
void Process::signal(int sig) const { kill(pid_, sig); }

RunResult Process::wait(int timeoutSeconds) {
  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool killed = false;
  while (outFd_ >= 0 || errFd_ >= 0) {
    pollfd fds[2];
    int count = 0;
    if (outFd_ >= 0) fds[count++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[count++] = {errFd_, POLLIN, 0};
    // The 200 ms limit lets the deadline be checked even when the program prints nothing.
    int ready = poll(fds, static_cast<nfds_t>(count), 200);
    if (ready < 0 && errno != EINTR) fail("poll");
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      // The loop goes on after the kill, so output already in the pipes is still collected.
      kill(pid_, SIGKILL);
      killed = true;
    }
    for (int k = 0; k < count && ready > 0; ++k) {
      if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      // Once stdout is closed, stderr moves to fds[0], so the descriptor and not the index tells
      // the two apart.
      int& fd = fds[k].fd == outFd_ ? outFd_ : errFd_;
      std::string& sink = fds[k].fd == outFd_ ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fd);
        fd = -1;
      }
    }
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  waited_ = true;
  // A program killed at the deadline by SIGKILL (9) gives 128 + 9 = 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                     const std::string& workDir, const std::vector<std::string>& env,
                     std::string_view stdinData) {
  Process process(exe, args, workDir, env, stdinData);
  return process.wait();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file sets the failure flag on content, but str() still returns "".
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also ends here, because write does nothing on a stream already in a failed
  // state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string sourcePath(const std::string& relative) {
  return std::string(KVT_SOURCE_DIR) + "/" + relative;
}

std::string currentPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "";
}

std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // The <= lets a trailing empty entry count: for "/bin:" the second round starts at 5, the size,
  // and tries the current directory.
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    const std::string dir = dirs.substr(at, colon - at);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return "";
}

std::vector<std::string> processesWithHomeIn(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environment(entry.path() / "environ", std::ios::binary);
    // Entries in environ are separated by NUL. A process whose file cannot be opened yields none
    // and is passed over.
    for (std::string e; std::getline(environment, e, '\0');) {
      if (e.starts_with("HOME=" + dir)) found.push_back(pid);
    }
  }
  return found;
}

void copyProgram(const std::string& from, const std::string& to,
                 std::initializer_list<std::string> besideIt) {
  namespace fs = std::filesystem;
  // Throws when the target already exists, so nothing is overwritten.
  fs::copy_file(from, to);
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec);
  // A link such as /proc/self/exe names the program's own folder.
  const fs::path folder = (fs::is_symlink(from) ? fs::read_symlink(from) : fs::path(from)).parent_path();
  for (const std::string& name : besideIt) {
    fs::copy_file(folder / name, fs::path(to).parent_path() / name);
  }
}

}  // namespace kvt::test
