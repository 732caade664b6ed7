#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes src/core/mainframe/CodePageTables.cpp: for each code page that a
layout's Encoding may name, the Unicode character of each of its 256 bytes,
as the platform's iconv (glibc, through ctypes) decodes it.

Usage: make_tables.py [OUT]   (default: the file above, beside this script's repo)

A byte that iconv refuses (the five holes of windows-1252) keeps its own
number as its character, as the web's windows-1252 does. Run it again and
commit the result whenever the list below changes; the table test checks
every byte against iconv.
"""
import ctypes
import ctypes.util
import os
import sys

# (layout name, iconv name, EBCDIC?)
CODE_PAGES = [
    ("cp037", "IBM037", True),
    ("cp1047", "IBM1047", True),
    ("cp500", "IBM500", True),
    ("cp273", "IBM273", True),
    ("cp277", "IBM277", True),
    ("cp278", "IBM278", True),
    ("cp280", "IBM280", True),
    ("cp284", "IBM284", True),
    ("cp285", "IBM285", True),
    ("cp297", "IBM297", True),
    ("cp871", "IBM871", True),
] + [("cp%d" % n, "IBM%d" % n, True) for n in range(1140, 1150)] + [
    ("cp1252", "CP1252", False),
    ("latin1", "ISO-8859-1", False),
]

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]


def decode_byte(name, byte):
    """The code point iconv gives for one byte, or None when it refuses it."""
    cd = libc.iconv_open(b"UTF-32BE", name.encode())
    if cd in (None, ctypes.c_void_p(-1).value):
        sys.exit("make_tables.py: iconv does not know %s" % name)
    try:
        inbuf = ctypes.create_string_buffer(bytes([byte]), 1)
        outbuf = ctypes.create_string_buffer(16)
        inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(1)
        outleft = ctypes.c_size_t(16)
        rc = libc.iconv(cd, ctypes.byref(inptr), ctypes.byref(inleft), ctypes.byref(outptr), ctypes.byref(outleft))
        if rc == ctypes.c_size_t(-1).value or inleft.value != 0 or outleft.value != 12:
            return None
        return int.from_bytes(outbuf.raw[:4], "big")
    finally:
        libc.iconv_close(cd)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src/core/mainframe/CodePageTables.cpp")
    lines = [
        "// Written by tools/codepages/make_tables.py from the platform's iconv; do not edit.",
        "// clang-format off",
        "#include \"mainframe/CodePageTables.h\"",
        "",
        "namespace lindrel {",
        "",
        "const CodePageTable kCodePageTables[] = {",
    ]
    for name, iconv_name, ebcdic in CODE_PAGES:
        points = []
        for b in range(256):
            cp = decode_byte(iconv_name, b)
            points.append(b if cp is None else cp)
        lines.append("    {\"%s\", \"%s\", %s, {" % (name, iconv_name, "true" if ebcdic else "false"))
        for row in range(0, 256, 8):
            lines.append("        " + " ".join("0x%04X," % p for p in points[row:row + 8]))
        lines.append("    }},")
    lines += ["};", "", "const int kCodePageTableCount = %d;" % len(CODE_PAGES), "", "} // namespace lindrel", ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
