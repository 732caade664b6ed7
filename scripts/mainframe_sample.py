#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the bundled mainframe sample: samples/accounts.dat, a file of
variable-length (V) EBCDIC records of samples/accounts.cpy, and its layout
samples/accounts.ldf.in, made from the copybook by lindrel-cli copybook.

Run it again after changing the copybook or this script, and commit what it
writes:  scripts/mainframe_sample.py [--cli build/bin/lindrel-cli] [--out samples]
The records come from a fixed seed, so that every run writes the same bytes;
--check writes nothing and fails when the files in samples/ differ from what
the script would write.
"""
import argparse
import os
import random
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE_PAGE = "cp037"


def text(value, width):
    """PIC X(width): EBCDIC, padded with spaces."""
    if len(value) > width:
        raise ValueError(f"{value!r} is longer than {width}")
    return value.ljust(width).encode(CODE_PAGE)


def zoned(value, digits, signed=False):
    """PIC 9(digits) or S9(digits) DISPLAY: one digit a byte, the sign in the
    last byte's zone (C plus, D minus)."""
    s = str(abs(value)).rjust(digits, "0")
    if len(s) > digits:
        raise ValueError(f"{value} has more than {digits} digits")
    out = bytearray(0xF0 | int(d) for d in s)
    if signed:
        out[-1] = (0xD0 if value < 0 else 0xC0) | (out[-1] & 0x0F)
    return bytes(out)


def packed(value, digits, signed=True):
    """PIC S9(digits) COMP-3: two digits a byte, the sign nibble last
    (C plus, D minus, F unsigned)."""
    size = digits // 2 + 1
    s = str(abs(value)).rjust(size * 2 - 1, "0")
    if len(s) > size * 2 - 1:
        raise ValueError(f"{value} has more than {digits} digits")
    sign = "F" if not signed else ("D" if value < 0 else "C")
    return bytes.fromhex(s + sign)


def binary(value, size, signed=True):
    """PIC 9 COMP: a big-endian integer of 2, 4 or 8 bytes."""
    return value.to_bytes(size, "big", signed=signed)


def record(kind, body):
    """A record as long as its own kind: REC-TYPE and the kind's fields."""
    data = text(kind, 1) + body
    # The record descriptor word: the record's length with itself, big-endian,
    # and two bytes of zeros.
    return (len(data) + 4).to_bytes(2, "big") + b"\0\0" + data


FIRST = ["ANNA", "BRUNO", "CARLA", "DIEGO", "ELENA", "FABIO", "GRETA", "HUGO", "IRENE",
         "JONAS", "KARIN", "LUCAS", "MARTA", "NILS", "OLGA", "PAULO", "RITA", "SVEN"]
LAST = ["ALMEIDA", "BERG", "COSTA", "DUARTE", "EKLUND", "FERRARI", "GOMES", "HANSEN",
        "IBANEZ", "JENSEN", "KOCH", "LINDQVIST", "MORAES", "NYGAARD", "OLIVEIRA"]
CODES = ["DEP", "WDR", "FEE", "INT", "TRF", "CHQ"]


def phone(rng, first, last):
    return f"{rng.randint(first, last)} {rng.randint(0, 999):03} {rng.randint(0, 999):03}"


def records():
    rng = random.Random(1047)
    run_date = 20261216
    out = [record("H", zoned(417, 4) + text("HARBOUR STREET", 20) + zoned(run_date, 8) +
                  text("", 30))]
    customers = transactions = 0
    total = 0
    for n in range(60):
        cust_id = 1000003 + n * 7919 % 8999989
        name = f"{rng.choice(FIRST)} {rng.choice(LAST)}"
        balance = rng.randint(-250000, 9000000)  # in cents
        if n == 5:
            balance = -123450  # one account in the red with a round figure
        limit = rng.choice([0, 500, 1000, 2500, 10000])
        phones = [phone(rng, 210, 299), ""]
        if rng.random() < 0.4:
            phones[1] = phone(rng, 910, 969)
        out.append(record("C", packed(cust_id, 7, signed=False) + text(name, 24) +
                          packed(balance, 11) + binary(limit, 4) +
                          text(phones[0], 12) + text(phones[1], 12)))
        customers += 1
        total += balance
        for _ in range(rng.randint(0, 6)):
            code = rng.choice(CODES)
            amount = rng.randint(100, 250000)
            if code in ("WDR", "FEE", "CHQ"):
                amount = -amount
            day = rng.randint(1, 16)
            out.append(record("T", packed(cust_id, 7, signed=False) +
                              zoned(20261200 + day, 8) + text(code, 3) +
                              zoned(amount, 9, signed=True) +
                              binary(rng.randint(1, 40), 2, signed=False)))
            transactions += 1
    out.append(record("Z", binary(customers, 4, signed=False) +
                      binary(transactions, 4, signed=False) + packed(total, 13)))
    return out


def layout(cli, copybook):
    """The layout lindrel-cli copybook makes of the copybook, with the record
    types' conditions; its default data file is the bundled one."""
    result = subprocess.run(
        [cli, "copybook", copybook, "--record-format", "V", "--encoding", CODE_PAGE,
         "--title", "Customer accounts (EBCDIC)", "--condition-field", "REC-TYPE",
         "--condition", "HEADER-DATA=H", "--condition", "CUSTOMER-DATA=C",
         "--condition", "TRANSACTION-DATA=T", "--condition", "TRAILER-DATA=Z"],
        check=True, capture_output=True)
    if result.stderr:
        sys.stderr.write(result.stderr.decode())
    lines = result.stdout.decode("latin-1").replace("\r\n", "\n").splitlines()
    lines = ["DefaultDataFile=@LINDREL_SAMPLES_DIR@/accounts.dat"
             if line.startswith("DefaultDataFile=") else line for line in lines]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "bin", "lindrel-cli"))
    parser.add_argument("--out", default=os.path.join(ROOT, "samples"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    files = {
        "accounts.dat": b"".join(records()),
        "accounts.ldf.in": layout(args.cli, os.path.join(ROOT, "samples", "accounts.cpy"))
        .encode("latin-1"),
    }
    stale = []
    for name, data in files.items():
        path = os.path.join(args.out, name)
        if args.check:
            with open(path, "rb") as f:
                if f.read() != data:
                    stale.append(path)
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        sys.exit("not what scripts/mainframe_sample.py writes (run it again): " +
                 ", ".join(stale))


if __name__ == "__main__":
    main()
