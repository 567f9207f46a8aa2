#!/usr/bin/python3
"""Writes unicode-case-pairs.txt: the simple one-to-one case pairs of the Basic Multilingual
Plane as Python's unicodedata knows them, one "upper lower" pair of hex code points a line.

A pair is an upper-case letter whose lower case is one letter and whose lower case maps back to
it; where the lower case's upper-case form is more than one letter (Greek letters with a
subscript iota), its title-case form, which is what the simple mapping gives, is taken instead.

Run with Debian's /usr/bin/python3:  ./make-unicode-case-pairs.py > unicode-case-pairs.txt
"""
import unicodedata


def simple_upper(letter):
    upper = letter.upper()
    if len(upper) == 1:
        return upper
    title = letter.title()
    return title if len(title) == 1 else letter


print("# Simple case pairs of the Basic Multilingual Plane, Unicode %s: upper lower"
      % unicodedata.unidata_version)
for code in range(0x10000):
    letter = chr(code)
    lower = letter.lower()
    if len(lower) == 1 and lower != letter and simple_upper(lower) == letter:
        print("%04X %04X" % (code, ord(lower)))
