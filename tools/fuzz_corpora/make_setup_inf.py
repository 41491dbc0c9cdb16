#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_setup_inf into fuzz/corpus/setup_inf/ (or the folder given): a
set-up file and a file it may include, each a 16-bit little-endian length and its bytes. Seeds: a
printer's models with decorated sections, a data section and copy lists; an install section that
includes the second file; quotes, comments and string tokens; a file cut inside a section name."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "setup_inf")
os.makedirs(out, exist_ok=True)


def seed(inf, more=b""):
    return struct.pack("<H", len(inf)) + inf + struct.pack("<H", len(more)) + more


printer = (b'[Version]\r\nSignature="$Windows NT$"\r\n[Manufacturer]\r\n%Maker%=Fake,NTx86\r\n'
           b'[Fake.NTx86]\r\n"Fake LJ 5" = LJ5, USBPRINT\\FakeLJ5, USBPRINT\\Fake\r\n'
           b'[LJ5.ntx86]\r\nCopyFiles=LJ5_Files,@lj5.icm\r\nDataSection=Data\r\nDriverFile=lj5.dll\r\n'
           b'LanguageMonitor="Fake Monitor, x",fakemon.dll\r\n[Data]\r\nDataFile=lj5.ppd\r\nConfigFile=%Ui%\r\n'
           b'[LJ5_Files]\r\nlj5.ppd\r\nlj5.dll,lj5src.dll\r\n[Strings]\r\nMaker="Fake"\r\nUi=ui.dll\r\n')
included = (b'[Manufacturer]\nM=Models\n[Models]\nA = A, USBPRINT\\A\nB = B, USBPRINT\\B\n'
            b'[A]\nDataSection=Elsewhere\nInclude=more.inf\n[B.nt]\nHelpFile=b.hlp ; help\n')
seeds = {
    "printer": seed(printer),
    "include": seed(included, b"[Elsewhere]\nDataFile=more.ppd\nPrintProcessor=proc\n"),
    "quotes": seed(b'[Manufacturer]\n"x=y";c\n"x=y"=S,"a,b"\n[S]\nDriverFile="%%a%%"\n%\n[Strings]\na=%a%\n'),
    "cut": seed(printer[:150]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
