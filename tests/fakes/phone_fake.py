#!/usr/bin/env python3
"""A loopback stand-in for the Mirtal companion app's HTTP API on a phone.

Started by a test on its own address (127.0.0.N) and port; it prints the port
it listens on, then serves until killed. Every request to /api/... is logged
(request line, header lines as sent, body length, SHA-256, the body itself
when small, client port) and answered from the routes the test set, else from
the defaults below. Control routes, never logged:

  POST /_control/route  {"method", "path", "query" (optional, exact),
                         "status", "headers": [[name, value]], "body" (text),
                         "body_b64", "file" (a path sent with sendfile),
                         "delay_ms", "length" (Content-Length to claim),
                         "unsized" (no Content-Length: the body ends when
                         the connection closes), "endless" (unsized, the
                         body repeated until the client hangs up, at most
                         256 MiB or 60 s)}
                        replaces the answer of that method, path and query
  GET  /_control/log    the log as a JSON array
  POST /_control/clear  empties the log
  GET  /_control/peak   the largest number of downloads served at once
  GET  /_control/sent   the body bytes of the last endless answer

Started with --pin, every /api/... request whose x-mirtal-pin differs is
answered 401 (and logged) before any route.

Defaults: GET /api/info -> {"device": "Fake Phone", ...}; GET /api/manifest
-> {"files": []}; POST /api/restore, /api/confirm-offload,
/api/pc-handshake and /api/pc-disconnect -> 200 {"ok": true}; anything else
404. Request bodies are read in pieces and only hashed (a 1 GiB upload is
never held).
"""

import argparse
import base64
import hashlib
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SMALL_BODY = 64 * 1024

ROUTES = {}
LOG = []
LOCK = threading.Lock()
PIN = None
ACTIVE_DOWNLOADS = 0
PEAK_DOWNLOADS = 0
ENDLESS_SENT = 0
ENDLESS_SECONDS = 60
ENDLESS_BYTES = 256 << 20

DEFAULT_INFO = {"device": "Fake Phone", "android": "14", "totalBytes": 1000,
                "usedBytes": 600, "freeBytes": 400, "fileCount": 0}


def truncate_source(truncate, received):
    """The "truncate" of a route: {"file", "after"} empties that file once
    `after` bytes of the request body arrived (a sender's source shrinking
    mid-upload). Returns what is still to be done."""
    if truncate and received >= truncate["after"]:
        os.truncate(truncate["file"], 0)
        return None
    return truncate


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 256


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self, truncate=None):
        length = int(self.headers.get("Content-Length") or 0)
        hasher = hashlib.sha256()
        kept = bytearray()
        left = length
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 20))
            if not chunk:
                break
            hasher.update(chunk)
            if len(kept) < SMALL_BODY:
                kept += chunk[: SMALL_BODY - len(kept)]
            left -= len(chunk)
            truncate = truncate_source(truncate, length - left)
        return length - left, hasher.hexdigest(), bytes(kept)

    def reply(self, status, body=b"", headers=(), length=None, file=None):
        self.send_response_only(status)
        names = {name.lower() for name, _ in headers}
        for name, value in headers:
            self.send_header(name, value)
        size = os.path.getsize(file) if file else len(body)
        if "content-length" not in names:
            self.send_header("Content-Length", str(size if length is None else length))
        self.end_headers()
        if file:
            with open(file, "rb") as source:
                try:
                    self.connection.sendfile(source)
                except (BrokenPipeError, ConnectionResetError):
                    pass
        elif body:
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass
        if length is not None and length != size:
            self.close_connection = True

    def control(self, method):
        what = self.path.split("/", 2)[2]
        if method == "GET" and what == "log":
            with LOCK:
                return self.reply(200, json.dumps(LOG).encode())
        if method == "GET" and what == "peak":
            with LOCK:
                return self.reply(200, json.dumps({"peak": PEAK_DOWNLOADS}).encode())
        if method == "GET" and what == "sent":
            with LOCK:
                return self.reply(200, json.dumps({"sent": ENDLESS_SENT}).encode())
        _, _, body = self.read_body()
        if what == "clear":
            with LOCK:
                LOG.clear()
        elif what == "route":
            route = json.loads(body)
            key = (route.get("method", "GET"), route["path"], route.get("query"))
            with LOCK:
                ROUTES[key] = route
        else:
            return self.reply(404)
        self.reply(200, b"{}")

    def handle_any(self, method):
        global ACTIVE_DOWNLOADS, PEAK_DOWNLOADS
        if self.path.startswith("/_control/"):
            return self.control(method)
        target = urllib.parse.urlsplit(self.path)
        with LOCK:
            route = ROUTES.get((method, target.path, target.query)) or ROUTES.get(
                (method, target.path, None))
        received, digest, kept = self.read_body(route and route.get("truncate"))
        entry = {
            "request_line": self.requestline,
            "method": method,
            "path": target.path,
            "query": target.query,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body_length": received,
            "body_sha256": digest,
            "body": kept.decode("latin-1") if received <= SMALL_BODY else None,
            "client_port": self.client_address[1],
        }
        with LOCK:
            LOG.append(entry)
        if PIN is not None and self.headers.get("x-mirtal-pin") != PIN:
            return self.reply(401, b'{"error":"PIN incorrecto"}')
        downloading = target.path == "/api/download"
        if downloading:
            with LOCK:
                ACTIVE_DOWNLOADS += 1
                PEAK_DOWNLOADS = max(PEAK_DOWNLOADS, ACTIVE_DOWNLOADS)
        try:
            self.answer(method, target.path, route)
        finally:
            if downloading:
                with LOCK:
                    ACTIVE_DOWNLOADS -= 1

    def answer(self, method, path, route):
        if route is None:
            if method == "GET" and path == "/api/info":
                return self.reply(200, json.dumps(DEFAULT_INFO).encode())
            if method == "GET" and path == "/api/manifest":
                return self.reply(200, b'{"files":[]}')
            if method == "POST" and path in ("/api/restore", "/api/confirm-offload",
                                             "/api/pc-handshake", "/api/pc-disconnect"):
                return self.reply(200, b'{"ok":true}')
            return self.reply(404, b"not found")
        if route.get("delay_ms"):
            time.sleep(route["delay_ms"] / 1000)
        body = route.get("body", "").encode()
        if "body_b64" in route:
            body = base64.b64decode(route["body_b64"])
        headers = [tuple(pair) for pair in route.get("headers", [])]
        if route.get("endless"):
            return self.reply_endless(route.get("status", 200), body or b"x", headers)
        if route.get("unsized"):
            return self.reply_unsized(route.get("status", 200), body, headers)
        self.reply(route.get("status", 200), body, headers, route.get("length"),
                   route.get("file"))

    def reply_unsized(self, status, body, headers):
        self.send_response_only(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def reply_endless(self, status, piece, headers):
        global ENDLESS_SENT
        self.reply_unsized(status, b"", headers)
        chunk = piece * max(1, (64 * 1024) // len(piece))
        sent = 0
        deadline = time.monotonic() + ENDLESS_SECONDS
        try:
            while time.monotonic() < deadline and sent < ENDLESS_BYTES:
                self.wfile.write(chunk)
                sent += len(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass
        with LOCK:
            ENDLESS_SENT = sent

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.2")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--pin")
    args = parser.parse_args()
    global PIN
    PIN = args.pin
    server = Server((args.host, args.port), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
