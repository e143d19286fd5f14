import kvt

print(kvt.translate_line("[0LRU"))  # こんにちは
# A file, as kvt -K writes it: half-width katakana in Shift-JIS.
kvt.convert_file("hello.brf", "hello.KAN", output="half-katakana")
try:
    kvt.convert_file("missing.brf", "missing.TXT")
except kvt.FileNotFound as e:
    print("not found:", e)
