#!/usr/bin/env python3
"""Writes the sample directory examples/: default.pth naming the data directory data\\ and a
directory file data/master with 20 entries (two pages of the listing)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")

# (file number, fields, name, ticker, start date, end date); dates as YYMMDD or YYYMMDD numbers.
ENTRIES = [
    (1, 7, "ALCOA", "AA", 850102, 1001229),
    (2, 7, "AMERICAN EXPRESS", "AXP", 850102, 1001229),
    (3, 5, "BOEING", "BA", 860715, 1001229),
    (4, 7, "CATERPILLAR INC", "CAT", 850102, 991231),
    (5, 6, "CHEVRON", "CVX", 870301, 1001229),
    (6, 7, "COCA-COLA", "KO", 850102, 1001229),
    (7, 7, "DISNEY", "DIS", 880104, 1001229),
    (8, 5, "DOW JONES INDUS", "DJIA", 850102, 1001229),
    (9, 7, "EASTMAN KODAK", "EK", 850102, 980630),
    (10, 7, "EXXON", "XON", 850102, 1001229),
    (11, 6, "GENERAL ELECTRIC", "GE", 850102, 1001229),
    (12, 7, "GENERAL MOTORS", "GM", 890202, 1001229),
    (13, 7, "IBM", "IBM", 850102, 1001229),
    (14, 5, "GOLD FUTURES", "GC-COMEX-JUN", 900103, 1001229),
    (15, 7, "INTL PAPER", "IP", 850102, 1001229),
    (16, 7, "JOHNSON&JOHNSON", "JNJ", 850102, 1001229),
    (17, 7, "MCDONALDS", "MCD", 910415, 1001229),
    (18, 6, "MERCK", "MRK", 850102, 1001229),
    (19, 7, "3M", "MMM", 850102, 1001229),
    # A damaged end date, large enough to show in the exponent form.
    (20, 7, "S&P 500 INDEX", "SPX", 850102, 12345678),
]


def mbf(value):
    """The 4 MBF bytes of a single-precision value."""
    if value == 0:
        return b"\0\0\0\0"
    b0, b1, b2, b3 = struct.pack("<f", value)
    sign = b3 & 0x80
    exponent = ((b3 & 0x7F) << 1) | (b2 >> 7)
    return bytes([b0, b1, sign | (b2 & 0x7F), exponent + 2])


def record(number, fields, name, ticker, start, end):
    out = bytearray(53)
    out[0] = number
    out[4] = fields
    out[7:23] = name.encode("ascii").ljust(16)
    out[25:29] = mbf(start)
    out[29:33] = mbf(end)
    out[36:52] = ticker.encode("ascii").ljust(16)
    return bytes(out)


def main():
    data = os.path.join(EXAMPLES, "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(EXAMPLES, "default.pth"), "wb") as f:
        f.write(b"c:\\data\\\r\n")
    header = bytearray(53)
    header[0:2] = struct.pack("<h", len(ENTRIES))
    with open(os.path.join(data, "master"), "wb") as f:
        f.write(bytes(header))
        for entry in ENTRIES:
            f.write(record(*entry))


if __name__ == "__main__":
    main()
