#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_dicom_serial_records into
fuzz/corpus/dicom_serial_records/ (or the folder given): the framework's
serial records as it lays them out (a four-letter tag and the record's whole
size, then little-endian words and texts, each text a length word and its
bytes padded to four): association parameters, a remote configuration with
its service and print records, each record alone, a job status record and
job records of a storage and a print job;
and damaged ones the reader must refuse: a size that does not match, a text
longer than its field, a text length past the end of the file, a print text
outside its set and a cut record."""
import os
import struct
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "dicom_serial_records")
os.makedirs(here, exist_ok=True)


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def text(s):
    b = s.encode("latin-1") if isinstance(s, str) else s
    return u32(len(b)) + b + b"\0" * ((4 - len(b) % 4) % 4)


def framed(tag, body, size=None):
    return tag + u32(8 + len(body) if size is None else size) + body


def assp(ae="PACS_ONE", host="192.168.10.200", port=11112, device="eth0", pdu=0x4000):
    short = host if len(host) <= 16 else ""
    return framed(b"ASSP", text(ae) + text(short) + u32(port) + text(device) + text("") + text(host) + u32(pdu))


def prnp(priority="MED", medium="PAPER", destination="MAGAZINE", orientation="PORTRAIT", size="8INX10IN",
         magnification="REPLICATE", display="STANDARD\\2,3", colour="MONOCHROME2", trim="NO", border="BLACK"):
    body = (u8(3) + u8(1) + u16(2) + text(priority) + text(medium) + text(destination) + text("Session 1") +
            u16(0) + u16(0) + text("") + text("") + text("") + text(orientation) + text(size) +
            text(magnification) + text(display) + text(colour) + u16(300) + u16(20) + text(border) +
            text("WHITE") + text(trim) + text("") + text("config"))
    return framed(b"PRNP", body)


def serp(kind=3, name="Store A", syntax="", station="", print_record=None):
    body = (u32(kind) + text(name) + u32(3) + u32(30) + u32(15) + text(syntax) + u32(1) + u32(0) + u32(1) +
            u32(0) + u32(1) + u32(0) + text(station) + (print_record if print_record is not None else prnp()))
    return framed(b"SERP", body)


def recf(a=None, s=None):
    return framed(b"RECF", (a if a is not None else assp()) + (s if s is not None else serp()))


def status(state=2, progress=100.0, code=0, value=-1):
    return u32(state) + struct.pack("<d", progress) + u16(code) + struct.pack("<h", value)


def job(kind, tail, local_kind=12, timeout=15):
    # The tag and type, both ends, the local service, an empty text, the
    # time-out, the remote service, then the kind's own part and the status.
    return (b"JOB1" + u32(kind) + assp(ae="HALCYRA", host="", port=104) + assp() + u32(local_kind) + text("") +
            u32(timeout) + u32(kind) + tail + status(3, 37.5, 0xA700, 0))



def trns(remotes, local=False):
    return b"TRNS" + u32(1 if local else 0) + u32(len(remotes)) + b"".join(remotes)


def store(records, ids=None):
    """A transaction store's body: the count, the index (24-byte id and the
    record's offset, 0xFFFFFFFF for none), the records on 4-byte boundaries."""
    ids = ids or ["2026123110000000%d" % i for i in range(len(records))]
    at = 4 + 28 * len(records)
    index, body = b"", b""
    for i, r in zip(ids, records):
        if r is None:
            index += i.encode().ljust(24, b"\0") + u32(0xFFFFFFFF)
            continue
        pad = (4 - (at + len(body)) % 4) % 4
        body += b"\0" * pad
        index += i.encode().ljust(24, b"\0") + u32(at + len(body))
        body += r
    return u32(len(records)) + index + body


seeds = {
    "assp": assp(),
    "assp_long_host": assp(host="archive.clinic.example.org"),
    "recf_store": recf(),
    "recf_print": recf(s=serp(kind=11, name="Printer", syntax="1.2.840.10008.1.2.1")),
    "recf_worklist": recf(s=serp(kind=9, name="Worklist", station="US_ROOM_1")),
    "serp": serp(),
    "prnp": prnp(priority="HIGH", size="14INX17IN", display="STANDARD\\10,8", trim="YES"),
    "status": status(),
    "status_running": status(1, 42.5, 0xC000, 7),
    "job_storage": job(3, text("1.2.840.10008.1.2.4.70") + u32(6)),
    "job_storage_plain": job(3, text("") + u32(0)),
    "job_print": job(11, prnp(size="14INX17IN")),
    "job_worklist": job(9, b""),
    "trns_two_remotes": trns([recf(), recf(s=serp(kind=1, name="Verify"))]),
    "store_two_and_one_unwritten": store([trns([recf()]), None, trns([])]),
    # Damaged: the reader refuses each and reads nothing past the file.
    "trns_local_without_layout": trns([], local=True),
    "store_count_past_the_file": u32(0x7FFFFFFF) + b"20261231",
    "store_record_past_the_file": store([trns([recf()])])[:40],
    "assp_wrong_size": framed(b"ASSP", assp()[8:], size=12),
    "assp_ae_too_long": assp(ae="A_TITLE_OF_20_CHARS"),
    "assp_port_too_big": assp(port=70000),
    "assp_text_past_end": b"ASSP" + u32(64) + u32(0x7FFFFFF0) + b"AB",
    "serp_unknown_syntax": serp(syntax="1.2.3.4"),
    "prnp_size_outside_set": prnp(size="9INX9IN"),
    "prnp_border_too_long": prnp(border="TOO_LONG_9"),
    "recf_cut": recf()[:57],
    "status_cut": status()[:11],
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
