#!/usr/bin/env python3
"""The service log server for the upload tests: one explicit-TLS listener
(AUTH TLS, protected data channel required) and one plain listener, both on
the loopback address, one account writing into the given folder.

usage: log_ftp_server.py HOME CERT KEY USER PASSWORD PORTFILE
PORTFILE gets "<tls port> <plain port>" once both listen."""
import os
import sys

from OpenSSL import SSL
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    home, cert, key, user, password, port_file = sys.argv[1:7]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmw")

    class DataChannel(TLS_DTPHandler):
        # A client may open the protected data channel's handshake before it
        # sends the transfer command; the library's channel would close a
        # connection that speaks before its command.
        def readable(self):
            if self._ssl_requested and not self._ssl_established:
                return True
            return super().readable()

    class Secure(TLS_FTPHandler):
        dtp_handler = DataChannel

    Secure.authorizer = authorizer
    Secure.certfile = cert
    Secure.keyfile = key
    # TLS 1.2 and later (the library's default method offers less).
    Secure.ssl_protocol = SSL.TLS_METHOD
    Secure.tls_control_required = True
    Secure.tls_data_required = True

    class Plain(FTPHandler):
        pass

    Plain.authorizer = authorizer

    secure = FTPServer(("127.0.0.1", 0), Secure)
    plain = FTPServer(("127.0.0.1", 0), Plain)
    ports = "%d %d\n" % (secure.socket.getsockname()[1], plain.socket.getsockname()[1])
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(ports)
    os.rename(tmp, port_file)
    # Both servers sit on the library's one event loop.
    secure.serve_forever()


if __name__ == "__main__":
    main()
