// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/temp_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "text/kvt_error.h"

namespace kvt {

namespace {

constexpr const char* kTemplate = "ZEPWAXXXXXX";

}  // namespace

TemporaryDirectory::~TemporaryDirectory() { remove(); }

std::string TemporaryDirectory::path() {
  make();
  return path_;
}

std::string TemporaryDirectory::file(const std::string& name) {
  make();
  if (std::find(files_.begin(), files_.end(), name) == files_.end()) files_.push_back(name);
  return path_ + "/" + name;
}

void TemporaryDirectory::make() {
  if (path_.empty()) {
    // mkdtemp makes the directory itself (mode 0700), so nothing planted
    // under a guessed name can be followed.
    std::string path = kTemplate;
    if (mkdtemp(path.data()) == nullptr) raiseFileErrno(errno, ".", "make a temporary directory in");
    path_ = path;
  }
}

void TemporaryDirectory::remove() {
  if (path_.empty()) return;
  for (const std::string& name : files_) ::unlink((path_ + "/" + name).c_str());
  ::rmdir(path_.c_str());
  files_.clear();
  path_.clear();
}

}  // namespace kvt
