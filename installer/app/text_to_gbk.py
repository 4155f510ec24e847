# Converts a UTF-8 text file with LF line ends into GBK with CR LF between lines. The file's
# final line end is an editor's, not the text's: it is dropped.
import sys

with open(sys.argv[1], encoding="utf-8", newline="") as source:
    text = source.read().replace("\r\n", "\n")
if text.endswith("\n"):
    text = text[:-1]
with open(sys.argv[2], "wb") as target:
    target.write(text.replace("\n", "\r\n").encode("gbk"))
