// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of kanji-kana print (switch M) on a terminal: kvt runs on
// a pseudo-terminal of its own, its controlling terminal, which gets standard
// error. The progress line of a long conversion, and Ctrl-C typed there
// during one, which stops the run and every engine server it started.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <string_view>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "kanji/kkc_module_abi.h"

extern char** environ;

namespace kvt {
namespace {

using test::TempDir;
using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// これは弱い依存を宣言します。 then しかしこれは失敗しがちです。, each a
// paragraph of its own, the second broken over two Braille lines.
const std::string kBraille =
    "  [G' >'B B\"W09 ]0\"$0 \\Z?4\r\n  \\*\\ [G' \\1,UB\r\n\\\"*R\"Q?4\r\n";

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int k = 0; k < times; ++k) all += text;
  return all;
}

struct TerminalRun {
  int exitStatus = -1;
  std::string terminal;  // what the program wrote to the terminal
};

// Runs `argv` in `workDir` with LC_ALL=C.UTF-8 and `env`, standard error on a
// new pseudo-terminal that is its controlling terminal (the program leads a
// session of its own there), standard output to /dev/null, and standard
// input from a pipe that `during` may write to (its end is closed after
// `during`, which gets it, the terminal's master side and a test of what the
// terminal shows so far). The terminal is read meanwhile; the program is
// killed after a minute.
using Shows = std::function<bool(std::string_view text)>;
TerminalRun runOnTerminal(const Args& argv, const std::string& workDir, const Args& env,
                          const std::function<void(int input, int master, const Shows& shows)>&
                              during) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const std::string slaveName = ptsname(master);
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  Args extra = {"LC_ALL=C.UTF-8"};
  extra.insert(extra.end(), env.begin(), env.end());
  for (const std::string& entry : extra) {
    const std::string key = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(key); });
    environment.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  Args args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(in[0], 0);
    dup2(null, 1);
    dup2(slave, 2);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    execve(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  std::string terminal;
  std::mutex terminalMutex;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard lock(terminalMutex);
        terminal.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return;  // EIO: no one has the terminal open any more
      }
    }
  });
  ::signal(SIGPIPE, SIG_IGN);
  during(in[1], master, [&](std::string_view text) {
    std::lock_guard lock(terminalMutex);
    return terminal.find(text) != std::string::npos;
  });
  close(in[1]);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "killed after a minute";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The servers of an engine may hold the terminal a moment longer.
  reader.join();
  close(master);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.terminal = terminal;
  return run;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The kvt process among `pids`, or 0.
pid_t kvtAmong(const std::vector<std::string>& pids) {
  for (const std::string& pid : pids) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "kvt") return static_cast<pid_t>(std::stoi(pid));
  }
  return 0;
}

// Where kvt -M runs with an engine: for Mozc as root, as the user nobody
// from a copy in a folder of its own, working in a home that nobody owns.
struct Place {
  TempDir dir;
  std::string home;  // the working directory, also HOME and TMPDIR
  Args command;      // up to and with the program
  bool usable = true;

  explicit Place(const std::string& engine) {
    home = dir.file("home");
    if (engine != "mozc") {
      home = dir.path();
      command = {KVT_EXE};
      return;
    }
    const bool root = geteuid() == 0;
    const std::string setpriv = test::onPath("setpriv");
    if (test::onPath("mozc_emacs_helper").empty() || (root && setpriv.empty())) {
      usable = false;
      return;
    }
    chmod(dir.path().c_str(), 0755);
    const std::string program = dir.file("kvt");
    // with the libkkc module, which kvt finds beside it (the reading lexicon)
    test::copyProgram(KVT_EXE, program, {KVT_KKC_MODULE_FILE});
    mkdir(home.c_str(), 0700);
    if (root) {
      chown(home.c_str(), 65534, 65534);
      command = {setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", program};
    } else {
      command = {program};
    }
  }
  void write(const std::string& name, const std::string& bytes) const {
    test::writeFile(home + "/" + name, bytes);
    if (geteuid() == 0) chown((home + "/" + name).c_str(), 65534, 65534);
  }
  Args run(const Args& args) const {
    Args all = command;
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  Args env() const { return {"HOME=" + home, "TMPDIR=" + home}; }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(home)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

// A conversion that goes on past a second (its input comes in two parts, the
// second after a pause) shows the progress line on the terminal, redrawn in
// place and cleared at the end; from a pipe it counts bytes. With standard
// error not a terminal nothing shows.
TEST(TerminalE2eTest, ProgressLine) {
  const std::string half = repeated(kBraille, 20);
  Place place("kkc");
  const TerminalRun slow = runOnTerminal(
      place.run({"-MUN", "--engine=kkc", "-", "out.txt"}), place.home, place.env(),
      [&](int input, int, const Shows&) {
        ASSERT_TRUE(writeAll(input, half));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(writeAll(input, half));
      });
  EXPECT_EQ(slow.exitStatus, 0) << slow.terminal;
  const std::size_t first = slow.terminal.find("\rkvt: ");
  ASSERT_NE(first, std::string::npos) << slow.terminal;
  // kvt: 2.0 KiB, 949 B/s
  EXPECT_NE(slow.terminal.find(" KiB, ", first), std::string::npos) << slow.terminal;
  EXPECT_NE(slow.terminal.find("B/s\x1B[K", first), std::string::npos) << slow.terminal;
  EXPECT_TRUE(slow.terminal.ends_with("\x1B[K\r\x1B[K")) << slow.terminal;
  EXPECT_GT(place.dir.read("out.txt").size(), half.size());

  // Standard error a pipe: nothing but what it always says.
  test::Process process(KVT_EXE, {"-MU", "--engine=kkc", "-", "out.txt"}, place.home, {},
                        half + half);
  const test::RunResult r = process.wait(60);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err.find("kvt: "), std::string::npos) << r.err;
}

// Ctrl-C typed on the terminal during a conversion, once its progress shows (SIGINT to kvt and to the
// engine helpers it started, which share its process group), and SIGTERM sent
// to kvt alone: the documented abort, and nothing of the run is left, no Mozc
// server and no temporary directory with its home.
TEST(TerminalE2eTest, CtrlCAndSigtermStopTheConversionAndItsEngines) {
  for (const std::string engine : {"kkc", "mozc"}) {
    for (const int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(engine + (sig == SIGINT ? ", Ctrl-C" : ", SIGTERM"));
      Place place(engine);
      if (!place.usable) {
        std::cout << "[ SKIPPED  ] Mozc: mozc_emacs_helper (emacs-mozc-bin) or setpriv is missing\n";
        break;
      }
      place.write("in.brf", repeated(kBraille, 3000));
      const TerminalRun run = runOnTerminal(
          place.run({"-MU", "--engine=" + engine, "in.brf", "out.txt"}), place.home, place.env(),
          [&](int, int master, const Shows& shows) {
            // Once the progress line shows, the interrupt key or the signal.
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
            while (!shows("\rkvt: ") && Clock::now() < deadline) {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (sig == SIGINT) {
              ASSERT_TRUE(writeAll(master, "\x03"));
            } else {
              const pid_t kvt = kvtAmong(test::processesWithHomeIn(place.home));
              ASSERT_NE(kvt, 0);
              ASSERT_EQ(kill(kvt, SIGTERM), 0);
            }
          });
      EXPECT_EQ(run.exitStatus, 128 + sig) << run.terminal;
      EXPECT_NE(run.terminal.find("処理を中断します"), std::string::npos) << run.terminal;
      EXPECT_EQ(test::processesWithHomeIn(place.home), std::vector<std::string>{});
      EXPECT_EQ(place.names(), (std::vector<std::string>{"in.brf", "out.txt"}));
      // Whole paragraphs, each a line, and fewer than all of them.
      const std::string out = test::readFile(place.home + "/out.txt");
      EXPECT_TRUE(out.empty() || out.ends_with("\n"));
      EXPECT_LT(std::count(out.begin(), out.end(), '\n'), 3000 * 2);
    }
  }
}

}  // namespace
}  // namespace kvt
