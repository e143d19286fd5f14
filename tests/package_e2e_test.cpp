// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end test of the Debian packages: builds them with cpack from this build
// tree into a temporary directory, checks their control fields and contents,
// unpacks them with dpkg -x into a temporary root, runs the installed programs,
// builds the library's examples against the installed development files and
// runs the Python example with the installed module.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace kvt {
namespace {

namespace fs = std::filesystem;
using test::RunResult;
using test::TempDir;
using Args = std::vector<std::string>;

// The package's summary line, as cmake/packaging.cmake sets it.
constexpr const char* kSummary = "Japanese Braille to print (kana text) translator";

const std::string kHello = "[0LRU";  // the NABCC cells of こんにちは
// The same cells as Unicode Braille (UTF-8), for the hlb route.
const std::string kHelloUnicode = "⠪⠴⠇⠗⠥";
const std::string kHelloSjis = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";  // こんにちは

bool isExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The build tree is where the kvt under test was linked.
std::string buildDir() { return fs::path(KVT_EXE).parent_path().string(); }

// `tool` of the cmake that configured this build tree, else the one on PATH.
std::string findCmakeTool(const std::string& tool) {
  std::ifstream cache(buildDir() + "/CMakeCache.txt");
  const std::string key = "CMAKE_COMMAND:INTERNAL=";
  std::string line;
  while (std::getline(cache, line)) {
    if (line.rfind(key, 0) != 0) continue;
    const std::string sibling = fs::path(line.substr(key.size())).parent_path().string() + "/" + tool;
    if (isExecutable(sibling)) return sibling;
  }
  return test::onPath(tool);
}
std::string findCpack() { return findCmakeTool("cpack"); }

// The packages, by name; each a component of the build.
const std::vector<std::string> kPackages = {"kvt", "libkvt1", "libkvt-dev", "python3-kvt"};

// Builds the packages into `outDir` and returns their paths in the order of
// kPackages ("" for one that is missing, with the failure recorded).
std::vector<std::string> buildPackages(const std::string& outDir) {
  const RunResult r = test::runProgram(
      findCpack(), {"-G", "DEB", "--config", buildDir() + "/CPackConfig.cmake", "-B", outDir},
      outDir);
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  std::vector<std::string> packages;
  for (const std::string& package : kPackages) {
    std::string found;
    for (const fs::directory_entry& entry : fs::directory_iterator(outDir)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.starts_with(package + "_") && name.ends_with(".deb")) {
        found = entry.path().string();
      }
    }
    if (found.empty()) ADD_FAILURE() << "cpack made no " << package << "_*.deb in " << outDir;
    packages.push_back(found);
  }
  return packages;
}

// What a program built against the test build's libkvt needs: that library is
// built with the sanitizers, whose run-time must come first.
#ifdef KVT_SANITIZED
const std::string kSanitizerFlags = "-fsanitize=address,undefined";
#else
const std::string kSanitizerFlags;
#endif

std::string controlField(const std::string& dpkgDeb, const std::string& package,
                         const std::string& field) {
  const RunResult r = test::runProgram(dpkgDeb, {"-f", package, field}, "/");
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  std::string value = r.out;
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

std::string gunzip(const std::string& path) {
  const RunResult r = test::runProgram(test::onPath("gzip"), {"-dc", path}, "/");
  EXPECT_EQ(r.exitStatus, 0) << path << ": " << r.err;
  return r.out;
}

TEST(DebianPackageTest, InstallsAndRuns) {
  const std::string dpkg = test::onPath("dpkg");
  const std::string dpkgDeb = test::onPath("dpkg-deb");
  if (dpkg.empty() || dpkgDeb.empty() || test::onPath("dpkg-shlibdeps").empty()) {
    GTEST_SKIP() << "dpkg, dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed";
  }
  if (findCpack().empty() || !fs::exists(buildDir() + "/CPackConfig.cmake")) {
    GTEST_SKIP() << "cpack or the CPack configuration of " << buildDir() << " is missing";
  }

  TempDir packageDir;
  const std::vector<std::string> packages = buildPackages(packageDir.path());
  for (const std::string& package : packages) ASSERT_FALSE(package.empty());
  const std::string& package = packages[0];

  TempDir root;
  for (const std::string& each : packages) {
    const RunResult unpacked = test::runProgram(dpkg, {"-x", each, root.path()}, root.path());
    ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;
  }
  const std::string usr = root.path() + "/usr";
  const std::string installedKvt = usr + "/bin/kvt";
  ASSERT_TRUE(isExecutable(installedKvt));
  EXPECT_TRUE(isExecutable(usr + "/bin/hlb"));

  // The usage screen's version, in Debian form: 1.00A is 1.00a.
  TempDir work;
  const RunResult usage = test::runProgram(installedKvt, {}, work.path());
  EXPECT_EQ(usage.exitStatus, 0);
  const std::string marker = "version ";
  const std::size_t at = usage.out.find(marker);
  ASSERT_NE(at, std::string::npos) << usage.out;
  std::string version = usage.out.substr(at + marker.size());
  version = version.substr(0, version.find('\n'));
  for (char& c : version) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  {
    SCOPED_TRACE("control fields");
    EXPECT_EQ(controlField(dpkgDeb, package, "Package"), "kvt");
    EXPECT_EQ(controlField(dpkgDeb, package, "Version"), version);
    EXPECT_NE(controlField(dpkgDeb, package, "Maintainer"), "");
    // dpkg-shlibdeps found the C and C++ run-time libraries.
    const std::string depends = controlField(dpkgDeb, package, "Depends");
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << depends;
    // The kana-kanji engine's language model, which is data.
    EXPECT_NE(depends.find("libkkc-data"), std::string::npos) << depends;
    // The second engine's helper program, used when it is installed.
    EXPECT_EQ(controlField(dpkgDeb, package, "Recommends"), "emacs-mozc-bin");
    const std::string description = controlField(dpkgDeb, package, "Description");
    EXPECT_TRUE(description.starts_with(kSummary)) << description;
    EXPECT_NE(description.find("hlb"), std::string::npos) << description;
    // The library's packages depend on one another at the same version.
    for (const std::string& dependent : {packages[2], packages[3]}) {
      const std::string dependsOnLibrary = controlField(dpkgDeb, dependent, "Depends");
      EXPECT_NE(dependsOnLibrary.find("libkvt1 (= " + version + ")"), std::string::npos)
          << dependent << ": " << dependsOnLibrary;
    }
    EXPECT_EQ(controlField(dpkgDeb, packages[1], "Section"), "libs");
  }

  {
    SCOPED_TRACE("manual pages and examples");
    for (const auto& [installed, source] : std::vector<std::pair<std::string, std::string>>{
             {"/share/man/man1/kvt.1.gz", "man/kvt.1"},
             {"/share/man/man1/hlb.1.gz", "man/hlb.1"},
             {"/share/man/ja/man1/kvt.1.gz", "man/ja/kvt.1"}}) {
      ASSERT_TRUE(fs::exists(usr + installed)) << installed;
      EXPECT_EQ(gunzip(usr + installed), test::readFile(test::sourcePath(source))) << installed;
    }
    const fs::path examples = test::sourcePath("examples");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(examples)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = fs::relative(entry.path(), examples).string();
      EXPECT_TRUE(fs::exists(usr + "/share/doc/kvt/examples/" + relative)) << relative;
    }
    EXPECT_NE(test::readFile(usr + "/share/doc/kvt/copyright").find("License: GPL-3+"),
              std::string::npos);
  }

  {
    SCOPED_TRACE("the installed kvt translates NABCC");
    test::writeFile(work.file("hello.brf"), kHello + "\r\n");
    const RunResult r = test::runProgram(installedKvt, {"-t", "hello.brf"}, work.path());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "変換開始\nひらがなテキストファイルを作成しました\n");
    EXPECT_EQ(work.read("hello.TXT"), kHelloSjis + "\r\n\x1A");
  }

  {
    // Only the package's bin directory is searched, so it is the installed hlb
    // that pre-converts.
    SCOPED_TRACE("the installed kvt runs the installed hlb on Unicode Braille");
    test::writeFile(work.file("unicode.txt"), kHelloUnicode + "\n");
    const RunResult r = test::runProgram(installedKvt, {"-B", "-T", "unicode.txt", "unicode.out"},
                                         work.path(), {"PATH=" + usr + "/bin"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(work.read("unicode.out"), kHelloSjis + "\r\n\x1A");
    EXPECT_FALSE(work.exists("ZEPWA$$$.BRL"));
  }

  {
    // kvt loads the libkkc engine's module from the library's package.
    SCOPED_TRACE("the installed kvt converts to kanji-kana print");
    test::writeFile(work.file("kanji.brf"), "  \"*?N\r\n");  // がすつ: the engine's answer varies
    const RunResult r =
        test::runProgram(installedKvt, {"-MU", "--engine=kkc", "kanji.brf", "-"}, work.path());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("\u3000")) << r.out;
    EXPECT_EQ(r.err.find("module"), std::string::npos) << r.err;
  }

  // The library's examples, as the README shows them, from where the package put
  // them: built with pkg-config and with CMake, and the Python one.
  const std::string libraryExamples = usr + "/share/doc/kvt/examples/library/";
  const std::string libdir = usr + "/lib";
  const std::vector<std::string> runEnv = {"LD_LIBRARY_PATH=" + libdir};
  ASSERT_TRUE(fs::exists(libdir + "/libkvt.so.1"));
  EXPECT_TRUE(fs::exists(libdir + "/libkvt.a"));
  {
    SCOPED_TRACE("pkg-config");
    const std::string pkgConfig = test::onPath("pkg-config");
    ASSERT_FALSE(pkgConfig.empty());
    const RunResult flags = test::runProgram(pkgConfig, {"--cflags", "--libs", "kvt"}, "/",
                                             {"PKG_CONFIG_PATH=" + libdir + "/pkgconfig"});
    ASSERT_EQ(flags.exitStatus, 0) << flags.err;
    EXPECT_NE(flags.out.find("-lkvt"), std::string::npos) << flags.out;
    TempDir build;
    const RunResult compiled = test::runProgram(
        "/bin/sh",
        {"-c", "c++ -std=c++20 " + kSanitizerFlags + " -o hello '" + libraryExamples +
                   "hello.cpp' " + flags.out},
        build.path());
    ASSERT_EQ(compiled.exitStatus, 0) << compiled.err;
    const RunResult ran = test::runProgram(build.file("hello"), {}, build.path(), runEnv);
    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_EQ(ran.out, kHelloSjis + "\n");
  }
  {
    SCOPED_TRACE("find_package(kvt)");
    TempDir build;
    const RunResult configured = test::runProgram(
        findCmakeTool("cmake"),
        {"-S", libraryExamples, "-B", build.path(), "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + usr,
         "-DCMAKE_CXX_FLAGS=" + kSanitizerFlags},
        build.path());
    ASSERT_EQ(configured.exitStatus, 0) << configured.out << configured.err;
    const RunResult built =
        test::runProgram(findCmakeTool("cmake"), {"--build", build.path()}, build.path());
    ASSERT_EQ(built.exitStatus, 0) << built.out << built.err;
    const RunResult ran = test::runProgram(build.file("hello"), {}, build.path(), runEnv);
    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_EQ(ran.out, kHelloSjis + "\n");
  }
  {
    SCOPED_TRACE("the Python module");
    std::vector<std::string> env = runEnv;
    env.push_back("PYTHONPATH=" + usr + "/lib/python3/dist-packages");
    env.push_back("PYTHONDONTWRITEBYTECODE=1");
#ifdef KVT_PYTHON_PRELOAD
    env.push_back("LD_PRELOAD=" KVT_PYTHON_PRELOAD);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    TempDir run;
    run.write("hello.brf", kHello + "\r\n");
    const RunResult ran =
        test::runProgram("/usr/bin/python3", {libraryExamples + "hello.py"}, run.path(), env);
    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_TRUE(ran.out.starts_with("こんにちは\nnot found: ")) << ran.out;
    EXPECT_EQ(run.read("hello.KAN"), "\xBA\xDD\xC6\xC1\xCA\r\n\x1A");  // ｺﾝﾆﾁﾊ
  }

  // The bundled sample and its expected text, from where the package put them.
  const std::string examples = usr + "/share/doc/kvt/examples/";
  if (fs::exists(test::sourcePath("examples/sample.expected.txt"))) {
    SCOPED_TRACE("the installed kvt on the installed sample");
    TempDir run;
    fs::copy_file(examples + "sample.brf", run.file("sample.brf"));
    const RunResult r = test::runProgram(installedKvt, {"-T", "sample.brf", "out.txt"}, run.path());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    ASSERT_TRUE(run.exists("out.txt"));
    EXPECT_EQ(run.read("out.txt"), test::readFile(examples + "sample.expected.txt"));
  }
}

// The manual pages are roff that groff formats without a warning (a broken macro
// or escape shows up here before a user meets it in man).
TEST(ManualPageTest, FormatsWithoutWarnings) {
  const std::string groff = test::onPath("groff");
  if (groff.empty()) GTEST_SKIP() << "groff is not installed";
  for (const char* page : {"man/kvt.1", "man/ja/kvt.1", "man/hlb.1"}) {
    SCOPED_TRACE(page);
    const RunResult r =
        test::runProgram(groff, {"-k", "-man", "-Tutf8", "-ww", "-z", test::sourcePath(page)}, "/");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace kvt
