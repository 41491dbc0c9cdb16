#!/usr/bin/env python3
"""A stand-in update server over HTTPS for the remote update's tests.

update_server.py ROOT CERT KEY PORTFILE LOGFILE

Serves the files below ROOT by their URL path (the query is ignored, so the
strategy query gets ROOT/downloadStrategy.action); a missing file answers 404
with an error page. A path ending in "stall" sends its headers and then
nothing until the client goes; one ending in "cut" sends its headers and a
few bytes and then closes the connection. Every request line is appended to LOGFILE;
the port it listens on (127.0.0.1) is written to PORTFILE once it listens.
"""
import http.server
import os
import ssl
import sys
import time
import urllib.parse

root, cert, key, port_file, log_file = sys.argv[1:6]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log_file, "a") as log:
            log.write(self.path + "\n")
        path = urllib.parse.urlsplit(self.path).path.lstrip("/")
        if path.endswith("stall"):
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            try:
                for _ in range(200):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            return
        if path.endswith("cut"):
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
            return
        file = os.path.join(root, path)
        if ".." in path.split("/") or not os.path.isfile(file):
            body = b"<html><body>HTTP Status 404 - not here</body></html>"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        data = open(file, "rb").read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
