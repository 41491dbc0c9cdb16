#!/usr/bin/env python3
"""A service PC's client of the front-end command link, for the tests.

  fe_console_client.py PORT MESSAGE...
      connects to 127.0.0.1:PORT, sends every MESSAGE in order, then reads
      framed replies until the scanner closes the connection, and prints one
      line per reply, then "EOF" (or "TIMEOUT" when the scanner neither
      answers nor closes within 20 s).

  fe_console_client.py PORT raw MESSAGE...
      the same, then prints everything that came back as "RAW <hex>" (the
      probe data tuning link answers without framing).

A MESSAGE is IDENTIFIER:KIND:VALUE, the identifier in hexadecimal:
  text    the value's bytes                  F7F7F7F7:text:#SleepMs 5
  line    the value's bytes and a zero       F1F1F1F1:line:#GetCurSysStatus
  hex     the bytes given in hexadecimal     F4F4F4F4:hex:00000001
  claim   a header only, declaring VALUE bytes that never follow
  counted the bytes given in hexadecimal after a header whose length counts
          the header's own 8 bytes too
  package the bytes given in hexadecimal after a header whose length leaves
          out the 19 bytes a probe data package carries on top of it
Escapes \\r and \\n in text and line values become CR and LF.

Each reply line is "MSG <identifier> <length>" followed by the payload as
text when it is a zero-terminated text, else "i32@44=<n> i32@261=<n>" for a
265-byte parameter snapshot, else its first 16 bytes in hexadecimal.
"""
import socket
import struct
import sys


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        piece = sock.recv(n - len(data))
        if not piece:
            return None
        data += piece
    return data


def encode(spec):
    ident, kind, value = spec.split(":", 2)
    ident = int(ident, 16)
    value = value.replace("\\r", "\r").replace("\\n", "\n")
    if kind == "claim":
        return struct.pack("<II", ident, int(value))
    if kind == "counted":
        payload = bytes.fromhex(value)
        return struct.pack("<II", ident, len(payload) + 8) + payload
    if kind == "package":
        payload = bytes.fromhex(value)
        return struct.pack("<II", ident, len(payload) - 19) + payload
    if kind == "text":
        payload = value.encode("latin-1")
    elif kind == "line":
        payload = value.encode("latin-1") + b"\0"
    elif kind == "hex":
        payload = bytes.fromhex(value)
    else:
        raise SystemExit("unknown kind %s" % kind)
    return struct.pack("<II", ident, len(payload)) + payload


def describe(ident, payload):
    if len(payload) == 265:
        return "i32@44=%d i32@261=%d" % (struct.unpack_from("<i", payload, 44)[0],
                                         struct.unpack_from("<i", payload, 261)[0])
    if payload.endswith(b"\0") and all(32 <= b < 127 for b in payload[:-1]):
        return "text=" + payload[:-1].decode("ascii")
    return "hex=" + payload[:16].hex()


def main():
    port = int(sys.argv[1])
    raw = len(sys.argv) > 2 and sys.argv[2] == "raw"
    sock = socket.create_connection(("127.0.0.1", port), timeout=20)
    for spec in sys.argv[3 if raw else 2:]:
        sock.sendall(encode(spec))
    if raw:
        data = b""
        try:
            while True:
                piece = sock.recv(65536)
                if not piece:
                    break
                data += piece
            print("RAW " + data.hex())
        except socket.timeout:
            print("TIMEOUT")
        return
    try:
        while True:
            head = recv_exact(sock, 8)
            if head is None:
                print("EOF")
                break
            ident, length = struct.unpack("<II", head)
            payload = recv_exact(sock, length) if length else b""
            if payload is None:
                print("EOF")
                break
            print("MSG %08X %d %s" % (ident, length, describe(ident, payload)))
    except socket.timeout:
        print("TIMEOUT")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
