#!/usr/bin/env python3
"""Writes the sample directory examples/: default.pth naming the data directory data\\ and a
directory file data/master with 20 entries (two pages of the listing).

With --market DIR it writes instead, into DIR, a start directory whose data\\master holds 255
entries with names and tickers of the kinds a market data directory holds (indices, futures,
currencies, stocks, in upper and mixed case), for the screen benchmarks."""
import os
import random
import struct
import sys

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


# The parts the market directory's names are made of.
INDICES = ["1/100 Dow Jones", "CAC 40 INDICE", "DAX Index", "FTSE 100", "Nikkei 225",
           "S&P 500 Index", "NASDAQ Comp", "Hang Seng", "AEX Index", "IBEX 35",
           "Dow Jones Trans", "Dow Jones Util", "Russell 2000", "Value Line", "NYSE Composite",
           "SBF 120", "MIB 30", "SMI Index", "TSE 300", "All Ords"]
COMMODITIES = ["Crude Oil", "Heating Oil", "Natural Gas", "Gold", "Silver", "Copper",
               "Platinum", "Soybeans", "Corn", "Wheat", "Sugar #11", "Coffee", "Cocoa",
               "Cotton #2", "Live Cattle", "Lean Hogs", "T-Bonds", "T-Notes 10Y", "Eurodollar",
               "Orange Juice"]
MONTHS = ["JAN", "MAR", "MAY", "JUN", "JUL", "SEP", "DEC"]
CURRENCIES = ["USD/DEM", "USD/JPY", "GBP/USD", "USD/CHF", "USD/FRF", "AUD/USD", "USD/CAD",
              "ECU/USD"]
COMPANIES = ["ALCATEL", "Air Liquide", "AXA", "BNP", "Bouygues", "Carrefour", "Danone",
             "Elf Aquitaine", "L'OREAL", "LVMH", "Michelin", "Peugeot", "Renault",
             "Saint-Gobain", "Suez", "Total", "Thomson CSF", "Accor", "Lafarge", "Pernod Ricard",
             "SIEMENS AG", "BASF", "Bayer", "Daimler-Benz", "Deutsche Bank", "Lufthansa", "RWE",
             "Volkswagen", "BP Amoco", "Glaxo Wellcome", "Unilever", "Shell T&T",
             "Philips Elec", "Nestle SA", "Novartis", "Roche Hldg", "Sony Corp", "Toyota Motor",
             "Hitachi", "Boeing Co", "Intel Corp", "Microsoft", "Apple Computer", "Compaq",
             "Hewlett-Packard", "Exxon Corp", "Texaco Inc", "Chevron Corp", "Merck & Co",
             "Pfizer Inc", "Coca-Cola Co", "PepsiCo", "McDonald's", "Wal-Mart Stores",
             "Sears Roebuck", "AT&T Corp", "MCI Worldcom", "Motorola", "Xerox Corp", "3M Co"]
SUFFIXES = ["", " Pref", " Warr", " W", " (NEW)", " Cl A", " Cl B"]


def date(year, chooser):
    """A YYMMDD number (YYYMMDD from 2000) in `year` counted from 1900."""
    return year * 10000 + chooser.randint(1, 12) * 100 + chooser.randint(1, 28)


def market_entries(count=255):
    """`count` entries of indices, futures, currencies and stocks, each name used once."""
    chooser = random.Random(1999)
    names = list(INDICES)
    names += ["%s %s" % (c, m) for c in COMMODITIES for m in MONTHS[:3]]
    names += CURRENCIES
    names += [(c + s)[:16] for s in SUFFIXES for c in COMPANIES]
    names = list(dict.fromkeys(n[:16] for n in names))[:count]
    entries = []
    for number, name in enumerate(names, 1):
        letters = "".join(ch for ch in name.upper() if ch.isalnum())
        ticker = letters[: chooser.randint(1, 5)] + ("" if number % 4 else "-%d" % (number % 97))
        start = date(chooser.randint(80, 99), chooser)
        end = date(chooser.randint(100, 101), chooser)
        entries.append((number, chooser.choice([5, 6, 7]), name, ticker[:16], start, end))
    return entries


def write_directory(directory, path_line, entries):
    data = os.path.join(directory, "data")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(directory, "default.pth"), "wb") as f:
        f.write(path_line)
    header = bytearray(53)
    header[0:2] = struct.pack("<h", len(entries))
    with open(os.path.join(data, "master"), "wb") as f:
        f.write(bytes(header))
        for entry in entries:
            f.write(record(*entry))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--market":
        write_directory(sys.argv[2], b"data\\\r\n", market_entries())
    else:
        write_directory(EXAMPLES, b"c:\\data\\\r\n", ENTRIES)


if __name__ == "__main__":
    main()
