# SPDX-License-Identifier: GPL-3.0-or-later
"""The Python module on the library: a line, a file, a failure."""
import os
import tempfile
import unittest

import kvt


class ModuleTest(unittest.TestCase):
    def test_translates_a_line(self):
        self.assertEqual(kvt.translate_line("[0LRU"), "こんにちは")
        self.assertEqual(kvt.translate_line("[0LRU", output="half-katakana"), "ｺﾝﾆﾁﾊ")
        self.assertEqual(kvt.translate_line("#AB;AB ", half_width="digits"), "12ａｂ")
        self.assertEqual(kvt.translate_line("ｺﾚﾜ ﾃﾞﾝﾜ ﾃﾞｽ", input="kana"), "これは　でんわ　です")
        # The batch-input document is files only.
        with self.assertRaises(ValueError):
            kvt.translate_line("[0LRU", output="batch-input")

    def test_kanji_kana_print(self):
        # A paragraph with libkkc: これは弱い依存を宣言します。
        self.assertEqual(
            kvt.translate_line("  [G' >'B B\"W09 ]0\"$0 \\Z?4", kanji=True, engine="kkc"),
            "\u3000これは弱い依存を宣言します。")
        with self.assertRaises(kvt.Error):
            kvt.translate_line("[0LRU", kanji=True, engine="atok")

    def test_user_dictionary_is_loaded_and_checked(self):
        with tempfile.TemporaryDirectory() as work:
            good = os.path.join(work, "names.tbl")
            with open(good, "w", encoding="utf-8") as f:
                f.write("# 人名\nよわい\t余和井\n")
            kvt.Converter(kanji=True, engine="kkc", user_dictionaries=[good])
            bad = os.path.join(work, "bad.tbl")
            with open(bad, "w", encoding="utf-8") as f:
                f.write("よわい 余和井\n余和井 よわい\n")
            with self.assertRaises(kvt.General) as caught:
                kvt.Converter(kanji=True, engine="kkc", user_dictionaries=[bad])
            self.assertEqual(caught.exception.subject, bad + ":2")
            self.assertEqual(caught.exception.cause, "読みにかな以外の文字があります")
            with self.assertRaises(kvt.FileNotFound):
                kvt.Converter(user_dictionaries=[os.path.join(work, "missing.tbl")])

    def test_converts_a_file(self):
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "hello.brf")
            with open(source, "wb") as f:
                f.write(b"[0LRU\r\n\r\n*\r\n")
            target = os.path.join(work, "hello.TXT")
            summary = kvt.convert_file(source, target)
            self.assertEqual((summary.input_lines, summary.output_lines), (3, 3))
            with open(target, "rb") as f:
                self.assertEqual(f.read().decode("cp932"), "こんにちは\r\n\r\nか\r\n\x1a")
            # The batch-input document: the text and its two side files.
            converter = kvt.Converter(output="batch-input")
            converter.convert_file(source, os.path.join(work, "hello.JXW"))
            self.assertEqual(sorted(os.listdir(work)),
                             ["hello.ATR", "hello.CTL", "hello.JXW", "hello.TXT", "hello.brf"])

    def test_raises_the_errors_class(self):
        with tempfile.TemporaryDirectory() as work:
            missing = os.path.join(work, "missing.brf")
            with self.assertRaises(kvt.FileNotFound) as caught:
                kvt.convert_file(missing, os.path.join(work, "out.TXT"))
            self.assertIsInstance(caught.exception, kvt.Error)
            self.assertIn(missing, str(caught.exception))
            empty = os.path.join(work, "empty.brf")
            open(empty, "wb").close()
            with self.assertRaises(kvt.ReadPastEnd):
                kvt.convert_file(empty, os.path.join(work, "out.TXT"))
            with self.assertRaises(kvt.FileNotFound):
                kvt.Converter(symbol_pairs=[missing])


if __name__ == "__main__":
    unittest.main()
