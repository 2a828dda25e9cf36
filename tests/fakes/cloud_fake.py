#!/usr/bin/env python3
"""A loopback stand-in for the Google and Microsoft endpoints the cloud drives
talk to: Drive v3 files and about, Graph v1.0 me/drive, children and search,
both token endpoints, plus a few plain HTTP routes for the client's own tests.

Every test works in a session of its own: its base address is
http://127.0.0.1:PORT/s/<session>, so tests running at once never see each
other's items, scripted replies or request log. Control routes live under
/s/<session>/_control/:

  POST script     {"method", "path", "query_has", "status", "headers", "body",
                   "nested", "times", "delay_ms"}: the next matching requests
                   get this reply (times -1: all of them; "nested": N makes
                   the body N "[" then N "]"); scripts win over the routes.
  POST drive      a list of Drive file objects (with "parents") to serve
  POST graph      a list of Graph items (with "parentReference": {"id"})
  POST about      {"drive": object, "graph": object}: account details
  POST tokens     {"access_token", "expires_in", "refresh_token"} for the
                   refresh grant (a JSON body replaces the whole answer when
                   given as "raw")
  GET  log        every request of the session: method, raw target, ordered
                   headers, body length, SHA-256 (of a body that is not
                   multipart) and the body itself (as latin-1 text) when
                   under 64 KiB
  GET  peak       the largest number of requests handled at once
  POST contents   {id: {"size", "text", "base64", "type", "ignore_range"}}:
                   file bodies ("text" repeated to "size" bytes, or decoded) served by Drive alt=media
                   and export, Graph content (a 302 to the other loopback name,
                   then /download/<id>), with byte ranges unless ignored

Thumbnails: /thumbs/<name> answers PNG bytes (or "n" of them) after the
query's "delay" milliseconds; Graph's items/<id>/thumbnails/0/medium/content answers when the
item has contents.
  POST authorize  {"error", "error_description", "order"}: the next sign-ins
                   are refused, the two keys sent in "order" (a list)
  POST code_tokens the code grant's answer: {"access_token", ...}, or
                   {"status", "raw"} for a raw body

Browser sign-in: both authorization endpoints remember the client id,
redirect_uri, challenge and tenant under a new code and answer 302 to
redirect_uri with code and state; the code grant checks that the verifier's
S256 is the challenge and that redirect_uri and client id are the same, and
answers 400 {"error": "invalid_grant"} otherwise.

The item routes (folder creation, rename, trash, delete, uploads) answer as
the providers do on success; failures are scripted. Uploads (Drive's
multipart POST, Graph's content PUT) are read as they
arrive, never held: the log entry of a multipart body carries "multipart"
with its boundary, each part's header lines and the SHA-256 and length of the
file part, or the first fault found in its framing.

Started with --daemon it forks, writes its port and pid next to --state and
returns once it listens (the ctest fixture); without, it prints the port.
"""

import argparse
import base64
import hashlib
import json
import os
import re
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SMALL_BODY = 64 * 1024


class MultipartDigest:
    """Follows a multipart/form-data body piece by piece: the part headers and
    the metadata are kept (they come first and are small), the last part's
    content is only hashed. The body must end with the closing boundary."""

    HEAD_LIMIT = 64 * 1024

    def __init__(self, content_type, length):
        found = re.search(r"boundary=([^;]+)", content_type or "")
        self.boundary = found.group(1).strip().strip('"') if found else ""
        self.length = length
        self.closing = ("\r\n--%s--\r\n" % self.boundary).encode()
        self.head = bytearray()
        self.content_start = None
        self.parts = []
        self.fault = None if self.boundary else "no boundary"
        self.hasher = hashlib.sha256()
        self.seen = 0
        self.tail = b""

    def feed(self, chunk):
        start = self.seen
        self.seen += len(chunk)
        self.tail = (self.tail + chunk)[-len(self.closing):]
        if self.fault:
            return
        if self.content_start is None:
            self.head += chunk
            self.parse_head()
            if self.content_start is None:
                if len(self.head) > self.HEAD_LIMIT:
                    self.fault = "part headers too long"
                return
        end = self.length - len(self.closing)
        low = max(self.content_start, start)
        high = min(end, self.seen)
        if high > low:
            self.hasher.update(chunk[low - start:high - start])

    def parse_head(self):
        opener = ("--%s\r\n" % self.boundary).encode()
        separator = ("\r\n--%s\r\n" % self.boundary).encode()
        if len(self.head) < len(opener):
            return
        if not self.head.startswith(opener):
            self.fault = "the body does not open with the boundary"
            return
        at = len(opener)
        parts = []
        while True:
            blank = self.head.find(b"\r\n\r\n", at)
            if blank < 0:
                return
            lines = bytes(self.head[at:blank]).decode("latin-1").split("\r\n")
            part = {"headers": lines}
            if any("\n" in line or "\r" in line for line in lines):
                self.fault = "a header line does not end in CR LF"
                return
            if 'name="file"' in lines[0]:
                parts.append(part)
                self.parts = parts
                self.content_start = blank + 4
                return
            following = self.head.find(separator, blank + 4)
            if following < 0:
                return
            part["content"] = bytes(self.head[blank + 4:following]).decode("utf-8", "replace")
            parts.append(part)
            at = following + len(separator)

    def verdict(self):
        if not self.fault and self.content_start is None:
            self.fault = "no file part"
        if not self.fault and (self.seen != self.length or self.tail != self.closing):
            self.fault = "the body does not end with the closing boundary"
        if self.fault:
            return {"boundary": self.boundary, "fault": self.fault}
        return {"boundary": self.boundary, "parts": self.parts, "fault": None,
                "file_sha256": self.hasher.hexdigest(),
                "file_length": self.length - len(self.closing) - self.content_start}


class Session:
    def __init__(self):
        self.lock = threading.Lock()
        self.log = []
        self.scripts = []
        self.drive = []
        self.graph = []
        self.about = {"drive": None, "graph": None}
        self.token_reply = {"access_token": "refreshed-token", "expires_in": 3600}
        self.active = 0
        self.peak = 0
        self.contents = {}
        self.codes = {}
        self.authorize_refusal = None
        self.code_reply = {"access_token": "oauth-token", "refresh_token": "oauth-refresh",
                           "expires_in": 3599}


SESSIONS = {}
SESSIONS_LOCK = threading.Lock()


def session_of(name):
    with SESSIONS_LOCK:
        return SESSIONS.setdefault(name, Session())


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 256


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    # Request plumbing -----------------------------------------------------

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        hasher = hashlib.sha256()
        kept = bytearray()
        content_type = self.headers.get("Content-Type") or ""
        multipart = (MultipartDigest(content_type, length)
                     if content_type.startswith("multipart/") else None)
        remaining = length
        while remaining > 0:
            chunk = self.rfile.read(min(remaining, 1 << 20))
            if not chunk:
                break
            if multipart:
                multipart.feed(chunk)
            else:
                hasher.update(chunk)
            if len(kept) < SMALL_BODY:
                kept += chunk[: SMALL_BODY - len(kept)]
            remaining -= len(chunk)
        self.multipart = multipart.verdict() if multipart else None
        return length, None if multipart else hasher.hexdigest(), bytes(kept)

    def reply(self, status, body=b"", headers=None, content_type="application/json"):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        elif isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        names = set()
        for name, value in headers or []:
            names.add(name.lower())
            self.send_header(name, value)
        if "content-type" not in names and content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        return True

    def handle_any(self):
        target = self.path
        absolute = target.startswith("http://") or target.startswith("https://")
        path_part = urllib.parse.urlsplit(target).path if absolute else target.split("?", 1)[0]
        query = urllib.parse.urlsplit(target).query
        match = re.match(r"^/s/([^/]+)(/.*)?$", path_part)
        if not match:
            return self.reply(404, {"error": "no session"})
        name, path = match.group(1), match.group(2) or "/"
        session = session_of(name)
        length, digest, kept = self.read_body()
        if not path.startswith("/_control/"):
            with session.lock:
                session.log.append({
                    "method": self.command,
                    "target": target,
                    "path": path,
                    "query": query,
                    "headers": [[k, v] for k, v in self.headers.items()],
                    "length": length,
                    "sha256": digest,
                    "body": kept.decode("latin-1") if length <= SMALL_BODY else None,
                    "multipart": self.multipart,
                })
                session.active += 1
                session.peak = max(session.peak, session.active)
        try:
            self.route(session, name, path, query, kept)
        finally:
            if not path.startswith("/_control/"):
                with session.lock:
                    session.active -= 1

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = handle_any

    # Routing --------------------------------------------------------------

    def route(self, session, name, path, query, body):
        if path.startswith("/_control/"):
            return self.control(session, path[len("/_control/"):], body)
        script = self.take_script(session, path, query)
        if script is not None:
            if script.get("delay_ms"):
                time.sleep(script["delay_ms"] / 1000)
            raw = script.get("body", "")
            if not isinstance(raw, str):
                raw = json.dumps(raw)
            if script.get("nested"):
                raw = "[" * script["nested"] + "]" * script["nested"]
            headers = [tuple(h) for h in script.get("headers", [])]
            return self.reply(script.get("status", 200), raw, headers)
        params = urllib.parse.parse_qs(query, keep_blank_values=True)
        base = "http://%s/s/%s" % (self.headers.get("Host", "127.0.0.1"), name)
        if path == "/_test/echo":
            return self.reply(200, {"method": self.command, "body": body.decode("latin-1")})
        if path == "/_test/bytes":
            return self.reply(200, b"x" * int(params["n"][0]), content_type="text/plain")
        if path == "/_test/redirect":
            status = int(params.get("status", ["302"])[0])
            return self.reply(status, "moved", [("Location", params["to"][0])])
        if path == "/_test/slow":
            time.sleep(int(params["ms"][0]) / 1000)
            return self.reply(200, "late", content_type="text/plain")
        if path == "/drive/v3/files" and self.command == "GET":
            return self.drive_files(session, params)
        if path == "/drive/v3/about":
            return self.about(session, "drive")
        if path == "/v1.0/me/drive" and self.command == "GET":
            return self.about(session, "graph")
        if path.startswith("/v1.0/me/drive/root/search("):
            return self.graph_search(session, path)
        children = re.match(r"^/v1\.0/me/drive/(root|items/(.+))/children$", path)
        if children and self.command == "GET":
            parent = "root" if children.group(1) == "root" else urllib.parse.unquote(children.group(2))
            return self.graph_children(session, parent)
        if self.content_routes(session, name, path, params):
            return True
        item_reply = self.item_route(path, query)
        if item_reply is not None:
            return self.reply(*item_reply)
        authorize = re.match(r"^/([^/]+)/oauth2/v2\.0/authorize$", path)
        if path == "/o/oauth2/v2/auth" or authorize:
            tenant = urllib.parse.unquote(authorize.group(1)) if authorize else None
            return self.authorize(session, params, tenant)
        if self.is_code_grant(body) and (path == "/token" or
                                         re.match(r"^/[^/]+/oauth2/v2\.0/token$", path)):
            return self.code_grant(session, body)
        if path == "/token" or re.match(r"^/[^/]+/oauth2/v2\.0/token$", path):
            with session.lock:
                reply = dict(session.token_reply)
            if "raw" in reply:
                return self.reply(reply.get("status", 200), reply["raw"])
            return self.reply(200, reply)
        return self.reply(404, {"error": "not found", "path": path, "base": base})

    # File contents and thumbnails -----------------------------------------

    def content_routes(self, session, name, path, params):
        """Answers a content, export, download or thumbnail request (True);
        None for other paths."""
        if self.command != "GET":
            return None
        media = re.match(r"^/drive/v3/files/([^/]+)$", path)
        if media and params.get("alt") == ["media"]:
            return self.file_bytes(session, urllib.parse.unquote(media.group(1)))
        export = re.match(r"^/drive/v3/files/([^/]+)/export$", path)
        if export and params.get("mimeType") == ["application/pdf"]:
            item = urllib.parse.unquote(export.group(1))
            return self.reply(200, "%PDF-1.4 export of " + item, content_type="application/pdf")
        content = re.match(r"^/v1\.0/me/drive/items/([^/]+)/content$", path)
        if content:
            host = self.headers.get("Host", "127.0.0.1")
            other = host.replace("127.0.0.1", "localhost") if host.startswith("127.") \
                else host.replace("localhost", "127.0.0.1")
            to = "http://%s/s/%s/download/%s" % (other, name, content.group(1))
            return self.reply(302, "", [("Location", to)])
        download = re.match(r"^/download/([^/]+)$", path)
        if download:
            return self.file_bytes(session, urllib.parse.unquote(download.group(1)))
        if path.startswith("/thumbs/"):
            time.sleep(int(params.get("delay", ["0"])[0]) / 1000)
            body = b"\x89PNG thumb " + path.encode()
            if "n" in params:
                body = body[:1] * int(params["n"][0])
            return self.reply(200, body, content_type="image/png")
        fallback = re.match(r"^/v1\.0/me/drive/items/([^/]+)/thumbnails/0/medium/content$", path)
        if fallback:
            with session.lock:
                known = urllib.parse.unquote(fallback.group(1)) in session.contents
            if not known:
                return self.reply(404, {"error": "no thumbnail"})
            return self.reply(200, b"\xff\xd8 graph thumb", content_type="image/jpeg")
        return None

    def file_bytes(self, session, item):
        with session.lock:
            content = session.contents.get(item)
        if content is None:
            return self.reply(404, {"error": "no such file"})
        if "base64" in content:
            body = base64.b64decode(content["base64"])
            size = len(body)
        else:
            text = content.get("text", "x").encode()
            size = content.get("size", len(text))
            body = (text * (size // len(text) + 1))[:size]
        kind = content.get("type", "application/octet-stream")
        ranged = re.match(r"^bytes=(\d+)-(\d+)$", self.headers.get("Range", ""))
        if ranged and not content.get("ignore_range"):
            first, last = int(ranged.group(1)), min(int(ranged.group(2)), size - 1)
            return self.reply(206, body[first:last + 1], [
                ("Content-Range", "bytes %d-%d/%d" % (first, last, size))], content_type=kind)
        return self.reply(200, body, content_type=kind)

    # Item changes: create, rename, trash or delete, upload ---------------
    # Each answers as the provider does on success; failures are scripted.

    def item_route(self, path, query):
        method = self.command
        if path == "/upload/drive/v3/files" and method == "POST":
            if query != "uploadType=multipart":
                return 400, {"error": "uploadType=multipart expected"}
            if not self.multipart or self.multipart["fault"]:
                fault = self.multipart["fault"] if self.multipart else "not multipart"
                return 400, {"error": fault}
            return 200, {"id": "uploaded-1", "size": str(self.multipart["file_length"])}
        if path == "/drive/v3/files" and method == "POST":
            return 200, {"id": "created-1"}
        if re.match(r"^/drive/v3/files/[^/]+$", path) and method == "PATCH":
            return 200, {"id": urllib.parse.unquote(path.rsplit("/", 1)[1])}
        if re.match(r"^/v1\.0/me/drive/(root|items/[^/]+)/children$", path) and method == "POST":
            return 201, {"id": "created-1"}
        if re.match(r"^/v1\.0/me/drive/items/[^/:]+$", path):
            if method == "PATCH":
                return 200, {"id": urllib.parse.unquote(path.rsplit("/", 1)[1])}
            if method == "DELETE":
                return 204, b""
        if re.match(r"^/v1\.0/me/drive/(root|items/[^/:]+):/[^/]+:/content$", path) and method == "PUT":
            return 201, {"id": "uploaded-1"}
        return None

    def take_script(self, session, path, query):
        with session.lock:
            for script in session.scripts:
                if script.get("method", self.command) != self.command:
                    continue
                if script.get("path") != path:
                    continue
                if script.get("query_has") and script["query_has"] not in urllib.parse.unquote_plus(query):
                    continue
                if script.get("times", 1) == 0:
                    continue
                if script.get("times", 1) > 0:
                    script["times"] = script.get("times", 1) - 1
                return script
        return None

    def control(self, session, what, body):
        data = json.loads(body or b"null")
        with session.lock:
            if what == "script":
                session.scripts.append(data)
            elif what == "drive":
                session.drive.extend(data)
            elif what == "graph":
                session.graph.extend(data)
            elif what == "about":
                session.about.update(data)
            elif what == "tokens":
                session.token_reply = data
            elif what == "contents":
                session.contents.update(data)
            elif what == "authorize":
                session.authorize_refusal = data
            elif what == "code_tokens":
                session.code_reply = data
            elif what == "log":
                return self.reply(200, session.log)
            elif what == "peak":
                return self.reply(200, {"peak": session.peak})
            else:
                return self.reply(404, {"error": "unknown control"})
        return self.reply(200, {"ok": True})

    # Provider routes ------------------------------------------------------

    def drive_files(self, session, params):
        q = params.get("q", [""])[0]
        with session.lock:
            files = list(session.drive)
        parent = re.match(r"^'((?:[^'\\]|\\.)*)' in parents", q)
        contains = re.match(r"^name contains '((?:[^'\\]|\\.)*)'", q)
        if parent:
            wanted = re.sub(r"\\(.)", r"\1", parent.group(1))
            files = [f for f in files if wanted in f.get("parents", ["root"])]
        elif contains:
            wanted = re.sub(r"\\(.)", r"\1", contains.group(1)).lower()
            files = [f for f in files if wanted in str(f.get("name", "")).lower()]
        return self.reply(200, {"files": files})

    def graph_children(self, session, parent):
        with session.lock:
            items = [i for i in session.graph
                     if i.get("parentReference", {}).get("id", "root") == parent]
        return self.reply(200, {"value": items})

    def graph_search(self, session, path):
        found = re.match(r"^/v1\.0/me/drive/root/search\(q='(.*)'\)$", path)
        text = urllib.parse.unquote(found.group(1)).replace("''", "'").lower() if found else ""
        with session.lock:
            items = [i for i in session.graph if text in str(i.get("name", "")).lower()]
        return self.reply(200, {"value": items})

    # Browser sign-in --------------------------------------------------------

    def authorize(self, session, params, tenant):
        first = {key: values[0] for key, values in params.items()}
        redirect = first.get("redirect_uri", "")
        with session.lock:
            refusal = session.authorize_refusal
            code = "code-%d" % (len(session.codes) + 1)
            if refusal is None:
                session.codes[code] = {
                    "client_id": first.get("client_id"),
                    "redirect_uri": redirect,
                    "challenge": first.get("code_challenge"),
                    "method": first.get("code_challenge_method"),
                    "tenant": tenant,
                }
        if refusal is not None:
            pairs = [(key, refusal[key]) for key in refusal.get("order", ["error", "error_description"])]
        else:
            pairs = [("code", code)]
        pairs.append(("state", first.get("state", "")))
        location = redirect + "?" + urllib.parse.urlencode(pairs)
        return self.reply(302, "", [("Location", location)])

    @staticmethod
    def is_code_grant(body):
        form = urllib.parse.parse_qs(body.decode("latin-1"), keep_blank_values=True)
        return form.get("grant_type") == ["authorization_code"]

    def code_grant(self, session, body):
        form = {key: values[0] for key, values in
                urllib.parse.parse_qs(body.decode("latin-1"), keep_blank_values=True).items()}
        with session.lock:
            issued = session.codes.pop(form.get("code", ""), None)
            reply = dict(session.code_reply)
        verifier = form.get("code_verifier", "").encode()
        challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier).digest()).rstrip(b"=").decode()
        if (issued is None or issued["method"] != "S256" or issued["challenge"] != challenge
                or issued["redirect_uri"] != form.get("redirect_uri")
                or issued["client_id"] != form.get("client_id")):
            return self.reply(400, {"error": "invalid_grant"})
        if "raw" in reply:
            return self.reply(reply.get("status", 200), reply["raw"])
        return self.reply(200, reply)

    def about(self, session, which):
        with session.lock:
            details = session.about.get(which)
        if details is None:
            details = ({"user": {"displayName": "Ana", "emailAddress": "ana@example.com"},
                        "storageQuota": {"usage": "10", "limit": "100"}}
                       if which == "drive" else
                       {"owner": {"user": {"displayName": "Ana", "email": "ana@example.com"}},
                        "quota": {"used": 10, "total": 100}})
        return self.reply(200, details)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--daemon", action="store_true")
    parser.add_argument("--stop", action="store_true", help="stop the daemon of --state")
    parser.add_argument("--state", help="folder for the port and pid files")
    args = parser.parse_args()
    if args.stop:
        try:
            with open(os.path.join(args.state, "pid")) as pid_file:
                os.kill(int(pid_file.read()), 15)
        except (OSError, ValueError):
            pass
        return
    if args.daemon:
        os.makedirs(args.state, exist_ok=True)
        for stale in ("port", "pid"):
            if os.path.exists(os.path.join(args.state, stale)):
                os.remove(os.path.join(args.state, stale))
    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    if args.daemon:
        if os.fork() > 0:
            # The parent waits for the child's port file, then ends.
            port_file = os.path.join(args.state, "port")
            for _ in range(200):
                if os.path.exists(port_file):
                    return
                time.sleep(0.02)
            sys.exit(1)
        os.setsid()
        with open(os.path.join(args.state, "pid"), "w") as pid_file:
            pid_file.write(str(os.getpid()))
        with open(os.path.join(args.state, "port.tmp"), "w") as port_out:
            port_out.write(str(port))
        os.rename(os.path.join(args.state, "port.tmp"), os.path.join(args.state, "port"))
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
    else:
        print(port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
