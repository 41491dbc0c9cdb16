#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_accounts_and_updates into fuzz/corpus/accounts_and_updates/ (or
the folder given). The first byte picks the reader: 0 a user file (salted and old unsalted hashes,
CR LF, a service role, a line cut short), 1 a strategy file (two policies, odd separators and
letter case), 2 a package script (comments, CR LF, a one-field line), 3 a folder update file (a
packed update file with a sub-folder, and one whose name climbs out of the folder)."""
import hashlib
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "accounts_and_updates")
os.makedirs(out, exist_ok=True)

salt = bytes(range(16))
pbkdf2 = "PBKDF2-SHA256$1000$%s$%s" % (salt.hex(), hashlib.pbkdf2_hmac("sha256", b"", salt, 1000).hex())
md5 = hashlib.md5(b"").hexdigest().upper()


sys.path.insert(0, os.path.join(here, "..", "..", "tests", "tools"))
import update_files  # noqa: E402


seeds = {
    "users_salted": b"\0" + ("Admin\t%s\tAdministrator\tAdmin.conf\t\nEmergency\t%s\tOperator\tEmergency.conf\t\n"
                             % (pbkdf2, pbkdf2)).encode(),
    "users_legacy": b"\0" + ("Admin\t%s\tAdministrator\tAdmin.conf\t\r\n\r\nsvc\t%s\tService\tsvc.conf\t\r\n"
                             "cut\t%s\tOperator\n" % (md5, md5, md5)).encode(),
    "strategy_two": b"\1[UpdateStrategy]\r\nStrategyStatus=NO_COMPLETE\r\nUpdatePolicynum=2\r\n"
                    b"UpdatePolicy=1_0--1_1, 1_1--1_2\r\n[1_0--1_1]\r\nPackageLocalPath=\\p1\r\nUpdateFlg=true\r\n"
                    b"[1_1--1_2]\r\nPackageLocalPath=\\p2\r\nTagSize=4294967296\r\n",
    "strategy_odd": b"\1[ updatestrategy ]\n UpdatePolicy = ,a--b,,b--c \nStrategyStatus=No_Complete\n[LocalStrategyFilePath]\nLocalPath=F:\\upd\\s.ini\n",
    "script_two": b"\2; the monitor and the version\r\nMON,monitor.MON\r\nUPG,version.UPG",
    "script_bad": b"\2MON,monitor.MON\r\nECG\r\nXYZ,..\\x.XYZ,extra\r\n",
    "folder_image": b"\3" + update_files.packed(b"DOC", [(b"index.html", b"<p>new</p>"), (b"img\\", b""),
                                                        (b"img\\logo.bin", bytes(range(200)))]),
    "folder_image_bad": b"\3" + update_files.packed(b"DOC", [(b"..\\evil.txt", b"x" * 16)]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
