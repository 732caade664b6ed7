#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/
from the bundled samples and from the cases of the tests. The targets that
take a layout and a data text read the layout up to the first zero byte and
the data after it."""
import pathlib
import shutil

root = pathlib.Path(__file__).resolve().parents[2]
samples = root / "samples"
corpus = root / "tests" / "fuzz" / "corpus"


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def layout(title, record_types):
    """A layout file: record_types is a list of (description, condition
    field, condition value, [(name, type, size, dec)])."""
    keys = [("LayoutTitle", title), ("LayoutDescription", "For tests"),
            ("DefaultDataFile", ""), ("RecordTypeCount", str(len(record_types)))]
    for k, (description, field, value, fields) in enumerate(record_types, 1):
        p = "RecordType%03d" % k
        keys += [(p + "-Description", description), (p + "-ConditionField", field),
                 (p + "-ConditionValue", value), (p + "-FieldCount", str(len(fields)))]
        for j, (name, kind, size, dec) in enumerate(fields, 1):
            f = p + "-Field%03d" % j
            keys += [(f + "-Name", name), (f + "-Type", kind), (f + "-Size", size),
                     (f + "-Dec", dec), (f + "-Obs", "")]
    return "[Master]\r\n" + "".join("%s=%s\r\n" % kv for kv in keys)


# The orders layout of the tests: a header (K 1, Title 4) and a detail (K 1,
# Id 3, Note without a width, Amount 5 numeric with 2 decimals).
ORDERS = layout("Test", [
    ("Header", "K", "H", [("K", "C", "1", ""), ("Title", "C", "4", "")]),
    ("Detail", "K", "D", [("K", "C", "1", ""), ("Id", "C", "3", ""), ("Note", "C", "", ""),
                          ("Amount", "N", "5", "2")]),
])
ORDERS_DATA = "HTEST\r\nD00100150\r\nD002,\"x\"\r\nD003\r\n"

# Widths and decimals a reader must survive.
ODD = layout("Odd widths", [
    ("Huge", "K", "X", [("K", "C", "1", ""), ("Big", "C", "2147483647", ""),
                        ("After", "N", "3", "9")]),
    ("Negative", "A", "1", [("A", "C", "-2147483648", ""), ("B", "N", "-3", "-1"),
                            ("C", "C", " 4", "")]),
    ("Not numbers", "Q", "x", [("Q", "C", "1x", ""), ("R", "N", "4", "1.5"),
                               ("S", "C", "99999999999", "")]),
    ("Blank", " K ", " X ", [(" K ", "C", " ", ""), ("Z", "N", "0", "0")]),
])
ODD_DATA = "X12345678\rA-1\nQ\r\n\r\n\x00\xff\xe9t\xe9 \"a,b\" <&>\n"

# Texts of the profile file tests.
INI_CASES = [
    "[master]\nrecordtypecount=3\nRECORDTYPE001-FIELDCOUNT=2\n"
    "RecordType001-Field001-Name= A \nRecordType001-Field003-Name=C\n"
    "RecordType004-Description=Ignored\n",
    "[Master]\nLayoutTitle=T\nRecordTypeCount=abc\n",
    "[Master]\nRecordTypeCount=3\nRecordType001-Description=First\nRecordType001-FieldCount=1\n"
    "RecordType002-Description=Second\nRecordType002-FieldCount=2x\n",
    "[Master]\nRecordTypeCount=2000000000\n",
    "[Notes]\r\nWho=me\r\n[Master]\r\nLayoutTitle=\"quoted\"\r\nLayoutDescription='one'\r\n"
    "RecordTypeCount=-4\r\n[Master]\r\nLayoutTitle=second\r\n",
    "  [ Master ]  \nLayoutTitle\t=\t spaced \t\nnot a key\n=no key\n[unclosed\nA=1\n",
]

LINE_CASES = ["", "a", "a\r\nb\rc\nd", "\n\r", "\r\n\r\n", "x\x00y\r", "\r", "\n", "a\n\rb",
              "no break at the end", "0123456789abcdef" * 3 + "\r\n"]

# fuzz_mainframe: an options byte, a picture, a newline, then the file.
MAINFRAME_CASES = {
    "f-zoned": b"\x10S9(3)V99\n" + bytes([0xF1, 0xF2, 0xF3, 0xF4, 0xD5] * 3),
    "v-packed": b"\x01S9(5)V99 COMP-3\n\x00\x08\x00\x00\x00\x12\x34\x5C"
                b"\x00\x08\x00\x00\x00\x00\x00\x0D",
    "vb-binary": b"\x03S9(4) COMP\n\x00\x0E\x00\x00\x00\x06\x00\x00\xFF\xFE"
                 b"\x00\x06\x00\x00\x7F\xFF",
    "vb-little-float": b"\x27COMP-2\n\x00\x00\x14\x00\x00\x00\x10\x00"
                       b"\x41\x10\x00\x00\x00\x00\x00\x00\x3F\xF8\x00\x00",
    "edited": b"\x00ZZ,ZZ9.99CR\n 1,234.50CR",
    "ascii-overpunch": b"\x50S9(5)\n1234}1234A1234p",
}

# fuzz_encode: an options byte (code page, float format), a picture, a
# newline, then a field's bytes.
ENCODE_CASES = {
    "zoned-ebcdic": b"\x01S9(3)V99\n" + bytes([0xF1, 0xF2, 0xF3, 0xF4, 0xD5]),
    "packed": b"\x00S9(5)V99 COMP-3\n\x00\x12\x34\x5D",
    "binary": b"\x00S9(4) COMP\n\xFF\xFE",
    "float-ibm": b"\x00COMP-2\n\x41\x10\x00\x00\x00\x00\x00\x00",
    "float-ieee": b"\x04COMP-1\n\x3F\xC0\x00\x00",
    "edited": b"\x00$$,$$9.99CR\n$1,234.50CR",
    "text": b"\x01X(4)\n\xC1\x81\x40\x5A",
}


def write(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("latin-1"))


def main():
    shutil.rmtree(corpus, ignore_errors=True)
    for cpy in sorted((root / "tests" / "core" / "copybook" / "fixtures").glob("*.cpy")):
        write("fuzz_copybook", cpy.name, cpy.read_bytes())
    pairs = {"orders": (ORDERS, ORDERS_DATA), "odd": (ODD, ODD_DATA)}
    for s in ("bank-statement", "payroll"):
        pairs[s] = (crlf((samples / (s + ".ldf.in")).read_text("latin-1")),
                    (samples / (s + ".txt")).read_text("latin-1"))
    for name, (ldf, data) in pairs.items():
        write("fuzz_layout", name + ".ldf", ldf)
        write("fuzz_datatext", name + ".txt", data)
        for target in ("fuzz_records", "fuzz_export", "fuzz_workbook"):
            write(target, name, ldf + "\0" + data)
    # A record type without a field: a sheet without a cell.
    write("fuzz_workbook", "no-cell", "[Master]\r\nRecordTypeCount=1\r\n"
          "RecordType001-Description=Empty\r\n\0")
    for i, text in enumerate(INI_CASES, 1):
        write("fuzz_layout", "case%d.ldf" % i, text)
    for i, text in enumerate(LINE_CASES, 1):
        write("fuzz_datatext", "lines%d.txt" % i, text)
    for name, data in MAINFRAME_CASES.items():
        write("fuzz_mainframe", name, data)
    for name, data in ENCODE_CASES.items():
        write("fuzz_encode", name, data)


main()
