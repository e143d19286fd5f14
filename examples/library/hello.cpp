/*
 * Translates a single in-memory line to hiragana text, without loading any table files.
 */
#include <kvt/kvt.h>

#include <iostream>

int main() {
  kvt::Options options;
  options.output = kvt::Options::Output::HiraganaText;
  kvt::Converter converter(options, kvt::Tables());
  std::cout << converter.translateLine("[0LRU") << '\n';  // こんにちは, in Shift-JIS
}
