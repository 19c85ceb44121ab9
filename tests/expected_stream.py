#!/usr/bin/env python3
"""Checks that FILE holds the first bytes of the stream the scroller should write (all of them with
--whole), built from the text's string literals in SCROLL_TEXT_HEADER: for each position, a carriage
return and the next 78 characters. Usage: expected_stream.py SCROLL_TEXT_HEADER FILE [--whole]"""
import re
import sys

header = open(sys.argv[1]).read()
start = header.index("scroll_text[] =")
literal = header[start:header.index('";', start) + 1]
text = "".join(re.findall(r'"([^"]*)"', literal)).encode()
expected = b"".join(b"\r" + text[i:i + 78] for i in range(len(text)))
got = open(sys.argv[2], "rb").read()
whole = sys.argv[3:] == ["--whole"]
if len(expected) != 450220 or not got or expected[:len(got)] != got or (whole and got != expected):
    sys.exit(f"{len(got):,} bytes that are not {'the' if whole else 'the start of the'} expected stream")
