// SPDX-License-Identifier: GPL-3.0-or-later
// The run's own temporary directory: made in the working directory the first
// time the run needs a temporary file (a pre-conversion, standard input
// spooled), with an unpredictable name beginning with "ZEPWA", so that two runs
// in one directory never meet. It is removed with the files that the run put
// in it, and nothing else, however the run ends.
#ifndef KVT_DRIVER_TEMP_DIRECTORY_H_
#define KVT_DRIVER_TEMP_DIRECTORY_H_

#include <string>
#include <vector>

namespace kvt {

class TemporaryDirectory {
 public:
  TemporaryDirectory() = default;
  // Removes the directory (see remove).
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  // The path of `name` inside the directory, which is made on the first call
  // (a failure throws KvtError). The file is then the run's: remove deletes it.
  std::string file(const std::string& name);

  // Deletes the files named through `file` and the directory. A file that a
  // child left beside them keeps the directory from going, never the reverse.
  void remove();

  // The directory's path, made if it was not: for a helper that puts (and
  // removes) things of its own in it.
  std::string path();

  bool made() const { return !path_.empty(); }

 private:
  void make();
  std::string path_;
  std::vector<std::string> files_;
};

}  // namespace kvt

#endif  // KVT_DRIVER_TEMP_DIRECTORY_H_
