// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the benchmark inputs: the realistic corpus and every hostile shape,
// each in a directory of its own with the table files it needs and a .meta
// file (shell assignments) that bench/run.sh reads.
//
//   kvt_gen_corpus OUTDIR [SIZE_MB [SINGLE_LINE_MB [SEED]]]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "corpus.h"

namespace {

namespace fs = std::filesystem;

// Checks the stream once, after close: a failed open or write leaves the stream in error, and
// close flushes the buffer, so one test covers all three. Binary mode keeps the CR LF line ends as
// generated.
bool writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "kvt_gen_corpus: cannot write " << path << "\n";
    return false;
  }
  return true;
}

bool writeShape(const fs::path& root, const kvt::bench::Shape& shape) {
  const fs::path dir = root / shape.name;
  fs::create_directories(dir);
  // An empty table member writes no file, so a table left by an earlier run into the same OUTDIR
  // would stay beside the new input. Removing a file that does not exist is no error here.
  for (const char* table : {"KVT-B.TBL", "KVT-M.TBL"}) fs::remove(dir / table);
  if (!writeFile(dir / (shape.name + ".brf"), shape.content)) return false;
  if (!shape.symbolTable.empty() && !writeFile(dir / "KVT-B.TBL", shape.symbolTable)) return false;
  if (!shape.wordTable.empty() && !writeFile(dir / "KVT-M.TBL", shape.wordTable)) return false;
  // The values stand in single quotes for the shell, so the switches, baseline and description of
  // a shape must not contain one; double quotes and semicolons pass through unchanged.
  const std::string meta = "bytes=" + std::to_string(shape.content.size()) + "\n" +
                           "longest=" + std::to_string(shape.longestLine) + "\n" + "switches='" +
                           shape.switches + "'\n" + "baseline='" + shape.baseline + "'\n" +
                           "description='" + shape.description + "'\n";
  return writeFile(dir / (shape.name + ".meta"), meta);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    std::cerr << "usage: kvt_gen_corpus OUTDIR [SIZE_MB [SINGLE_LINE_MB [SEED]]]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const double sizeMb = argc > 2 ? std::atof(argv[2]) : 50.0;
  const double singleLineMb = argc > 3 ? std::atof(argv[3]) : 20.0;
  const auto seed = static_cast<std::uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10)
                                                        : kvt::bench::kDefaultSeed);
  // Sizes are in units of a million bytes and may be fractional: 0.5 gives 500,000 bytes.
  const auto bytes = static_cast<std::size_t>(sizeMb * 1e6);
  const auto singleLineBytes = static_cast<std::size_t>(singleLineMb * 1e6);

  fs::create_directories(root);
  if (!writeShape(root, kvt::bench::realisticCorpus(bytes, seed))) return 1;
  // The whole vector of shapes is in memory before the first is written; the first failed write
  // ends the run with status 1.
  for (const auto& shape : kvt::bench::adversarialShapes(bytes, singleLineBytes, seed)) {
    if (!writeShape(root, shape)) return 1;
  }
  return 0;
}
