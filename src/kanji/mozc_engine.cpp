// SPDX-License-Identifier: GPL-3.0-or-later
// The Mozc engine. A conversion is what a user of the helper would type:
// the run of kana is entered as it is (one key carrying the whole string),
// the space key converts it, and the answer's preedit holds each segment's
// best candidate. Two escapes then cancel the conversion and the composition:
// nothing is ever committed, so the server learns nothing and writes nothing.
//
// The server detaches from the helper that starts it and outlives it. This
// process becomes a child subreaper while an engine lives, so that the server
// is reparented to us when the helper goes and can be reaped; the engine finds
// its server by the private home in the server's environment and stops it by
// its process id.
#include "kanji/mozc_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace kvt {

namespace mozc {

namespace {

bool isDelimiter(char c) {
  return c == '(' || c == ')' || c == '"' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One expression from `line` at `at`; false when the text is not one.
bool parseAt(std::string_view line, std::size_t& at, Expression& out, int depth) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
  if (at >= line.size() || depth > 64) return false;
  const char c = line[at];
  if (c == '(') {
    out.kind = Expression::Kind::List;
    ++at;
    for (;;) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
      if (at >= line.size()) return false;
      if (line[at] == ')') {
        ++at;
        return true;
      }
      Expression item;
      if (!parseAt(line, at, item, depth + 1)) return false;
      out.items.push_back(std::move(item));
    }
  }
  if (c == ')') return false;
  if (c == '"') {
    out.kind = Expression::Kind::String;
    for (++at; at < line.size(); ++at) {
      if (line[at] == '"') {
        ++at;
        return true;
      }
      if (line[at] == '\\') {
        if (++at >= line.size()) return false;
        switch (line[at]) {
          case 'n': out.text += '\n'; break;
          case 't': out.text += '\t'; break;
          default: out.text += line[at]; break;  // \" and \\ stand for themselves
        }
        continue;
      }
      out.text += line[at];
    }
    return false;
  }
  out.kind = Expression::Kind::Atom;
  while (at < line.size() && !isDelimiter(line[at])) out.text += line[at++];
  return true;
}

}  // namespace

const Expression* Expression::find(std::string_view key) const {
  if (kind != Kind::List) return nullptr;
  for (const Expression& item : items) {
    if (item.kind == Kind::List && !item.items.empty() && item.items[0].kind == Kind::Atom &&
        item.items[0].text == key) {
      return &item;
    }
  }
  return nullptr;
}

const Expression* Expression::value() const {
  if (kind != Kind::List || items.size() != 3 || items[1].kind != Kind::Atom ||
      items[1].text != ".") {
    return nullptr;
  }
  return &items[2];
}

bool parse(std::string_view line, Expression& out) {
  out = Expression{};
  std::size_t at = 0;
  if (!parseAt(line, at, out, 0)) return false;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r' ||
                              line[at] == '\n')) {
    ++at;
  }
  return at == line.size();
}

std::string preeditOf(const Expression& answer) {
  // ((emacs-event-id . N)(emacs-session-id . S)(output . ((preedit . ((cursor . C)
  //   (segment ((annotation . A)(value . "...")...) (...))...))...)))
  const Expression* output = answer.find("output");
  if (output == nullptr || output->value() == nullptr) return {};
  const Expression* preedit = output->value()->find("preedit");
  if (preedit == nullptr || preedit->value() == nullptr) return {};
  const Expression* segments = preedit->value()->find("segment");
  if (segments == nullptr) return {};
  std::string print;
  for (std::size_t i = 1; i < segments->items.size(); ++i) {
    const Expression* value = segments->items[i].find("value");
    if (value != nullptr && value->value() != nullptr &&
        value->value()->kind == Expression::Kind::String) {
      print += value->value()->text;
    }
  }
  return print;
}

std::string quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace mozc

namespace {

using Clock = std::chrono::steady_clock;
using mozc::Expression;

constexpr std::string_view kEngineName = "Mozc";

[[noreturn]] void fail(const std::string& reason) { throw KanaKanjiError(kEngineName, reason); }

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The helper's path: `name` itself when it names a path, else the first
// executable of that name on PATH; empty when there is none.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}

// While any engine lives, this process is a child subreaper, so that the
// servers, which detach from their helpers, stay its children. The setting
// it had before comes back with the last engine.
class Subreaper {
 public:
  static void hold() {
    std::lock_guard lock(mutex());
    if (count()++ == 0) {
      int previous = 0;
      prctl(PR_GET_CHILD_SUBREAPER, &previous, 0, 0, 0);
      wasSet() = previous != 0;
      if (!wasSet()) prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    }
  }
  static void release() {
    std::lock_guard lock(mutex());
    if (--count() == 0 && !wasSet()) prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static int& count() {
    static int n = 0;
    return n;
  }
  static bool& wasSet() {
    static bool set = false;
    return set;
  }
};

// The processes, other than `except`, whose environment holds `homeEntry`
// (HOME=<private home>): the server of one engine and anything it started.
std::vector<pid_t> processesWithEntry(const std::string& homeEntry, pid_t except) {
  std::vector<pid_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
          return c >= '0' && c <= '9';
        })) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
    if (pid == except || pid == getpid()) continue;
    std::ifstream environment(it->path() / "environ", std::ios::binary);
    if (!environment) continue;
    for (std::string entry; std::getline(environment, entry, '\0');) {
      if (entry == homeEntry) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

bool hasEntry(pid_t pid, const std::string& entry) {
  std::ifstream environment("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  for (std::string e; std::getline(environment, e, '\0');) {
    if (e == entry) return true;
  }
  return false;
}

// Whether `pid` has ended and waits to be reaped by this process.
bool isZombieOfOurs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // pid (name) state ppid ...: the name may hold spaces and parentheses.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  char state = 0;
  long parent = 0;
  rest >> state >> parent;
  return state == 'Z' && parent == static_cast<long>(getpid());
}

// Waits up to `grace` for `pid` to end, then kills it. A child of ours is
// reaped; any other process (should the subreaper have been refused) counts
// as ended when its environment no longer holds `entry`: its pid may be
// reused after that, and it is then never signalled.
void awaitOrKill(pid_t pid, const std::string& entry, std::chrono::milliseconds grace) {
  const Clock::time_point deadline = Clock::now() + grace;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return;
    const bool child = !(done < 0 && errno == ECHILD);
    if (done < 0 && child && errno != EINTR) return;
    if (!child && (entry.empty() || !hasEntry(pid, entry))) return;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      if (child) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A character of `text` at `at` (UTF-8): its code point and length, or a
// length of 0 when the bytes there are not UTF-8.
std::pair<char32_t, std::size_t> decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (at + length > text.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, length};
}

// What Mozc would not give back as it is, and what is not for conversion:
// ASCII other than digits (Mozc widens it), controls, spaces, full-width Latin
// letters (Mozc narrows them) and half-width katakana. These come out as they
// are and divide the text into runs that are converted each on its own.
bool keptAsItIs(char32_t c) {
  if (c < 0x80) return !(c >= '0' && c <= '9');
  return c == 0x3000 || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) ||
         (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0x80 && c < 0xA0);
}

// Digits of a run keep their own form: Mozc writes ASCII digits full-width,
// and they go back to ASCII when the print has the run's digits in order.
std::string restoreDigits(std::string_view run, std::string print) {
  std::vector<std::string_view> digits;
  for (std::size_t at = 0; at < run.size();) {
    const auto [c, length] = decodeAt(run, at);
    if ((c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19)) digits.push_back(run.substr(at, length));
    at += length;
  }
  if (digits.empty()) return print;
  std::vector<std::pair<std::size_t, std::size_t>> places;  // in the print: where, how long
  std::size_t next = 0;
  for (std::size_t at = 0; at < print.size();) {
    auto [c, length] = decodeAt(print, at);
    if (length == 0) return print;
    const char32_t value = c >= 0xFF10 && c <= 0xFF19 ? c - 0xFF10 + '0' : c;
    if (value >= '0' && value <= '9') {
      if (next >= digits.size()) return print;
      const std::string_view own = digits[next++];
      const char32_t ownValue = own.size() == 1 ? static_cast<char32_t>(own[0])
                                                : decodeAt(own, 0).first - 0xFF10 + '0';
      if (ownValue != value) return print;
      places.emplace_back(at, length);
    }
    at += length;
  }
  if (next != digits.size()) return print;
  for (std::size_t i = places.size(); i-- > 0;) {
    print.replace(places[i].first, places[i].second, digits[i]);
  }
  return print;
}

class MozcEngine final : public KanaKanjiEngine {
 public:
  MozcEngine(const std::string& privateDirectory, const MozcOptions& options)
      : answerTime_(options.answerTime) {
    try {
      start(privateDirectory, options.helper);
    } catch (...) {
      stop();
      throw;
    }
  }

  ~MozcEngine() override { stop(); }

  std::string_view name() const override { return kEngineName; }

  std::string convert(std::string_view hiragana) override {
    // The sentence's runs and what is kept between them, in order.
    std::vector<std::string_view> runs;
    std::vector<std::string_view> kept;  // kept[k] comes before runs[k]; the last after all
    std::size_t at = 0;
    std::size_t runStart = 0;
    std::size_t keptStart = 0;
    while (at < hiragana.size()) {
      const auto [c, length] = decodeAt(hiragana, at);
      if (length == 0) fail("the sentence is not UTF-8 text");
      if (keptAsItIs(c)) {
        if (at > runStart) {
          kept.push_back(hiragana.substr(keptStart, runStart - keptStart));
          runs.push_back(hiragana.substr(runStart, at - runStart));
          keptStart = at;
        }
        runStart = at + length;
      }
      at += length;
    }
    if (at > runStart) {
      kept.push_back(hiragana.substr(keptStart, runStart - keptStart));
      runs.push_back(hiragana.substr(runStart, at - runStart));
      keptStart = at;
    }
    kept.push_back(hiragana.substr(keptStart));
    const std::vector<std::string> prints = convertRuns(runs);
    std::string print;
    print.reserve(hiragana.size() * 2);
    for (std::size_t k = 0; k < runs.size(); ++k) print.append(kept[k]).append(prints[k]);
    print.append(kept.back());
    return print;
  }

 private:
  void start(const std::string& privateDirectory, const std::string& helperName) {
    const std::string helper = findProgram(helperName);
    if (helper.empty()) {
      fail("the helper program " + helperName +
           " is not installed (Debian package emacs-mozc-bin)");
    }
    if (geteuid() == 0) fail("the Mozc server does not run as root");

    std::string pattern = privateDirectory + "/mozc-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      fail(systemError("cannot make a private home in " + privateDirectory));
    }
    home_ = pattern;
    if (chmod(home_.c_str(), 0700) != 0 || mkdir((home_ + "/.config").c_str(), 0700) != 0 ||
        mkdir((home_ + "/.config/mozc").c_str(), 0700) != 0 || !writeSettings()) {
      fail(systemError("cannot prepare the private home " + home_));
    }

    Subreaper::hold();
    holdsSubreaper_ = true;
    spawnHelper(helper);

    // The helper greets first, then the session is made, and a conversion
    // shows that the server works (it starts the server, if not already).
    readGreeting();
    const Expression session = request("CreateSession");
    const Expression* id = session.find("emacs-session-id");
    if (id == nullptr || id->value() == nullptr || id->value()->kind != Expression::Kind::Atom) {
      fail("the helper made no session");
    }
    session_ = id->value()->text;
    if (convertRun("へんかん").empty()) fail("the Mozc server converts nothing");
    servers_ = processesWithEntry("HOME=" + home_, helper_);
  }

  // The server's settings (its config1.db, a serialized mozc.config.Config):
  // incognito, so that it learns nothing, and no suggestions. Without them
  // the server computes suggestions and a conversion of its own after each
  // key entered or escaped, about two thirds of its time; the conversion that
  // the space key asks for is the same either way.
  bool writeSettings() const {
    // Each field a varint: its tag (number << 3), then the value.
    static constexpr unsigned char kSettings[] = {
        0xA0, 0x01, 0x01,  // 20 incognito_mode: true
        0xB8, 0x01, 0x01,  // 23 presentation_mode (no suggestions): true
        0xA0, 0x06, 0x00,  // 100 use_history_suggest: false
        0xA8, 0x06, 0x00,  // 101 use_dictionary_suggest: false
        0xB0, 0x06, 0x00,  // 102 use_realtime_conversion: false
    };
    std::ofstream out(home_ + "/.config/mozc/config1.db", std::ios::binary);
    out.write(reinterpret_cast<const char*>(kSettings), sizeof kSettings);
    out.close();
    return static_cast<bool>(out);
  }

  void spawnHelper(const std::string& helper) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      fail(systemError("cannot make the helper's channel"));
    }
    socket_ = ends[0];
    const int theirs = ends[1];
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);

    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string_view e(*entry);
      // Mozc finds its profile through HOME or the XDG folders.
      if (e.starts_with("HOME=") || e.starts_with("XDG_")) continue;
      environment.emplace_back(e);
    }
    environment.push_back("HOME=" + home_);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = helper;
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs, STDOUT_FILENO);
    if (null >= 0) {
      posix_spawn_file_actions_adddup2(&actions, null, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Nothing else of ours goes to the helper, or to the server that outlives it.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(theirs);
    if (null >= 0) close(null);
    if (spawned != 0) {
      errno = spawned;
      fail(systemError("cannot start " + helper));
    }
    helper_ = pid;
  }

  void readGreeting() {
    const Clock::time_point deadline = Clock::now() + answerTime_;
    Expression greeting;
    if (!mozc::parse(readLine(deadline), greeting) || greeting.find("mozc-emacs-helper") == nullptr) {
      fail("the helper did not introduce itself");
    }
  }

  // Sends one request and returns its answer.
  Expression request(const std::string& body) { return std::move(requests({body}).front()); }

  // Sends the requests at once and returns their answers, in order: the
  // helper answers one line after another, so one round trip serves them all.
  std::vector<Expression> requests(const std::vector<std::string>& bodies) {
    if (broken_) fail("the helper stopped answering earlier");
    const unsigned first = event_ + 1;
    std::string lines;
    for (const std::string& body : bodies) {
      lines += "(" + std::to_string(++event_) + " " + body + ")\n";
    }
    broken_ = true;  // until the answers are in: a lost answer leaves the stream out of step
    send(lines, Clock::now() + answerTime_);
    std::vector<Expression> answers(bodies.size());
    for (std::size_t k = 0; k < bodies.size(); ++k) {
      const std::string event = std::to_string(first + k);
      const Clock::time_point deadline = Clock::now() + answerTime_;
      for (;;) {
        Expression& answer = answers[k];
        const std::string text = readLine(deadline);
        if (!mozc::parse(text, answer)) {
          fail("the helper's answer cannot be read: " + text.substr(0, 200));
        }
        if (const Expression* error = answer.find("error"); error != nullptr) {
          const Expression* message = answer.find("message");
          fail("the helper failed: " +
               (message != nullptr && message->value() != nullptr ? message->value()->text
                                                                  : text.substr(0, 200)));
        }
        const Expression* id = answer.find("emacs-event-id");
        if (id != nullptr && id->value() != nullptr && id->value()->text == event) break;
      }
    }
    broken_ = false;
    return answers;
  }

  void send(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
      waitFor(POLLOUT, deadline);
      const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        fail(systemError("the helper stopped"));
      }
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  std::string readLine(Clock::time_point deadline) {
    for (;;) {
      if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      waitFor(POLLIN, deadline);
      char chunk[65536];
      const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        fail(systemError("cannot read the helper's answer"));
      }
      if (got == 0) fail("the helper stopped (the Mozc server may have failed)");
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  void waitFor(short events, Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        fail("the Mozc server did not answer within " +
             std::to_string(answerTime_.count()) + " ms");
      }
      pollfd p{socket_, events, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready > 0) return;
      if (ready < 0 && errno != EINTR) fail(systemError("cannot wait for the helper"));
    }
  }

  std::string convertRun(std::string_view run) { return std::move(convertRuns({run}).front()); }

  // Runs without anything kept as it is, each entered, converted, read and
  // cancelled. The requests of several runs go to the helper at once, but not
  // so many that its answers could fill the channel before they are read.
  std::vector<std::string> convertRuns(const std::vector<std::string_view>& runs) {
    constexpr std::size_t kRequestsPerRun = 4;
    constexpr std::size_t kRunsAtOnce = 8;
    std::vector<std::string> prints;
    prints.reserve(runs.size());
    std::lock_guard lock(mutex_);
    for (std::size_t start = 0; start < runs.size(); start += kRunsAtOnce) {
      const std::size_t end = std::min(runs.size(), start + kRunsAtOnce);
      std::vector<std::string> bodies;
      for (std::size_t k = start; k < end; ++k) {
        bodies.push_back("SendKey " + session_ + " 97 " + mozc::quote(runs[k]));
        bodies.push_back("SendKey " + session_ + " space");
        bodies.push_back("SendKey " + session_ + " escape");  // back to the kana
        bodies.push_back("SendKey " + session_ + " escape");  // and nothing
      }
      const std::vector<Expression> answers = requests(bodies);
      for (std::size_t k = start; k < end; ++k) {
        std::string print = mozc::preeditOf(answers[(k - start) * kRequestsPerRun + 1]);
        // A run that Mozc takes nothing of comes out as it is.
        prints.push_back(print.empty() ? std::string(runs[k])
                                       : restoreDigits(runs[k], std::move(print)));
      }
    }
    return prints;
  }

  // Stops the helper and the servers of this engine, reaps them, and removes
  // the private home. Safe to call on a half-started engine.
  void stop() noexcept {
    if (socket_ >= 0) {
      close(socket_);  // the helper ends at the end of its input
      socket_ = -1;
    }
    if (helper_ > 0) {
      awaitOrKill(helper_, {}, std::chrono::milliseconds(1000));
      helper_ = -1;
    }
    if (!home_.empty()) {
      const std::string entry = "HOME=" + home_;
      // The servers found now, by the home in their environment, are
      // signalled; one recorded at the start that has ended since is only
      // reaped (it is a zombie of ours, or gone).
      std::vector<pid_t> found = processesWithEntry(entry, -1);
      for (const pid_t pid : found) kill(pid, SIGTERM);
      for (const pid_t pid : found) awaitOrKill(pid, entry, std::chrono::milliseconds(2000));
      for (const pid_t pid : servers_) {
        if (std::find(found.begin(), found.end(), pid) == found.end() && isZombieOfOurs(pid)) {
          waitpid(pid, nullptr, WNOHANG);
        }
      }
      servers_.clear();
      std::error_code ignored;
      std::filesystem::remove_all(home_, ignored);
      home_.clear();
    }
    if (holdsSubreaper_) {
      Subreaper::release();
      holdsSubreaper_ = false;
    }
  }

  std::chrono::milliseconds answerTime_;
  std::string home_;
  bool holdsSubreaper_ = false;
  int socket_ = -1;
  pid_t helper_ = -1;
  std::vector<pid_t> servers_;
  std::string session_;
  std::string buffer_;
  unsigned event_ = 0;
  bool broken_ = false;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<KanaKanjiEngine> makeMozcEngine(const std::string& privateDirectory,
                                                const MozcOptions& options) {
  return std::make_unique<MozcEngine>(privateDirectory, options);
}

}  // namespace kvt
