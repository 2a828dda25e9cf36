"""The share's browsing routes over real TLS, judged with curl: search,
thumbnails, folder creation, and the cloud roots and listings against the
loopback cloud fake."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request
import zlib
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from share_endpoint_test import Host, exchange  # noqa: E402

FAKES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes")
# Swaps argv[2], a hard link to argv[1], for ever between a symbolic link to
# one of the further arguments in turn and a hard link to argv[1] again, each
# made beside it and renamed over it.
SWAPPER = """
import itertools, os, sys
ordinary, swapped, *targets = sys.argv[1:]
spare = swapped + ".next"
for target in itertools.cycle(targets):
    os.symlink(target, spare)
    os.replace(spare, swapped)
    os.link(ordinary, spare)
    os.replace(spare, swapped)
"""
DEFAULTS = {"enabled": True, "write_enabled": False, "scope_mode": "user_and_drives",
            "allowed_folders": [], "include_cloud": False}


def png(width, height, colour=None):
    """A small RGB picture, enough for a thumbnail: a gradient, or one colour."""
    rows = b"".join(
        b"\x00" + b"".join(bytes(colour or (x * 5 % 256, y * 7 % 256, 90)) for x in range(width))
        for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class ShareClient:
    """A started host and curl requests to it."""

    def __init__(self, host):
        self.host = host
        self.port, self.token, _ = host.start()

    def configure(self, **changes):
        config = dict(DEFAULTS, **changes)
        assert self.host.ask("config " + json.dumps(config)) == "ok"

    def curl(self, target, data=None, headers=()):
        """(head text, body bytes) of one request."""
        with tempfile.NamedTemporaryFile() as body_file:
            args = ["curl", "-sSk", "--http1.1", "--noproxy", "*", "-D", "-",
                    "-o", body_file.name, "-H", f"x-olvane-token: {self.token}", "-H", "Expect:"]
            for header in headers:
                args += ["-H", header]
            if data is not None:
                args += ["--data-binary", "@-", "-H", "Content-Type:"]
            args.append(f"https://127.0.0.1:{self.port}{target}")
            done = subprocess.run(args, input=data, capture_output=True, timeout=60)
            if done.returncode != 0:
                raise AssertionError(done.stderr.decode())
            head = done.stdout.decode().split("\r\n\r\n", 1)[0] + "\r\n\r\n"
            return head, body_file.read()

    def json(self, target, data=None):
        head, body = self.curl(target, data)
        return int(head.split(" ", 2)[1]), json.loads(body)


def head_of(status, reason, content_type, length):
    return (f"HTTP/1.1 {status} {reason}\r\nContent-Type: {content_type}\r\n"
            f"Content-Length: {length}\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n")


def quoted(path):
    return urllib.parse.quote(path, safe="")


class LocalRoutes(unittest.TestCase):
    """Search, thumbnails and new folders over a small tree mapped to T:."""

    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.mkdtemp(prefix="olvane-share-browse-")
        for folder in ("share/docs", "share/AppData", "other"):
            os.makedirs(os.path.join(cls.tree, folder))
        files = {"share/report.txt": b"r", "share/AppData/report.txt": b"x",
                 "share/\u00e9t\u00e9.txt": b"e", "share/pic.png": png(64, 48),
                 "share/AppData/pic.png": png(8, 8), "other/report-other.txt": b"o"}
        for name, data in files.items():
            with open(os.path.join(cls.tree, name), "wb") as f:
                f.write(data)
        os.symlink(os.path.join(cls.tree, "other"), os.path.join(cls.tree, "share", "out"))
        cls.host = Host(drives=f"T:={cls.tree}")
        with open(os.path.join(cls.host.home, "report-home.txt"), "wb") as f:
            f.write(b"h")
        cls.client = ShareClient(cls.host)

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        subprocess.run(["rm", "-rf", cls.tree])

    def test_search(self):
        self.client.configure()
        empty = b'{"items":[],"totalMatches":0}'
        for target in ("/pc-api/search?q=r", "/pc-api/search?q=%20%20r%20",
                       "/pc-api/search", "/pc-api/search?q=&root=T%3A%5Cshare"):
            with self.subTest(target=target):
                head, body = self.client.curl(target)
                self.assertEqual(head, head_of(200, "OK", "application/json; charset=utf-8",
                                               len(empty)))
                self.assertEqual(body, empty)

        share = quoted("T:\\share")
        appdata, nope, other = (quoted("T:\\share\\AppData"), quoted("T:\\nope"),
                                quoted("T:\\other"))
        cases = [
            # The protected copy under AppData is found by the walk, then dropped.
            (f"/pc-api/search?q=report&root={share}", ["report.txt"]),
            (f"/pc-api/search?q=%C3%A9t%C3%A9&root={share}", ["\u00e9t\u00e9.txt"]),
            # A refused root searches everything (the profile, without an index).
            (f"/pc-api/search?q=report&root={appdata}", ["report-home.txt"]),
            (f"/pc-api/search?q=report&root={nope}", ["report-home.txt"]),
            (f"/pc-api/search?q=report&root=%20", ["report-home.txt"]),
        ]
        for target, names in cases:
            with self.subTest(target=target):
                status, reply = self.client.json(target)
                self.assertEqual(status, 200, reply)
                self.assertEqual(list(reply), ["items", "totalMatches"])
                self.assertEqual([item["name"] for item in reply["items"]], names)
                self.assertEqual(reply["totalMatches"], len(names))

        # One letter of two bytes is long enough to search.
        names = [item["name"] for item in
                 self.client.json(f"/pc-api/search?q=%C3%A9&root={share}")[1]["items"]]
        self.assertIn("\u00e9t\u00e9.txt", names)

        item = self.client.json(f"/pc-api/search?q=report&root={share}")[1]["items"][0]
        self.assertEqual(list(item), sorted(item))
        self.assertEqual(item["path"], "T:\\share\\report.txt")
        self.assertEqual((item["created_ms"], item["is_hidden"], item["is_readonly"],
                          item["is_symlink"], item["is_system"]), (0, False, False, False, False))
        self.assertEqual((item["size"], item["extension"], item["category"]),
                         (1, "txt", "document"))

        # The folder scope holds the hits to the configured folders too.
        self.client.configure(scope_mode="custom_folders", allowed_folders=["T:\\share"])
        status, reply = self.client.json(f"/pc-api/search?q=report&root={other}")
        self.assertEqual((status, reply), (200, {"items": [], "totalMatches": 0}))

    def test_thumbnails(self):
        self.client.configure(scope_mode="custom_folders", allowed_folders=["T:\\share"])
        picture = quoted("T:\\share\\pic.png")
        head, body = self.client.curl(f"/pc-api/thumb?path={picture}")
        content_type = "image/png" if body.startswith(b"\x89PNG") else "image/jpeg"
        self.assertEqual(head, head_of(200, "OK", content_type, len(body)))
        self.assertTrue(body.startswith(b"\x89PNG") or body.startswith(b"\xff\xd8"))

        not_found = head_of(404, "Not Found", "image/jpeg", 0)
        refused = head_of(403, "Forbidden", "text/plain", 0)
        cases = [
            ("T:\\share\\docs", not_found),           # a folder
            ("T:\\share\\report.txt", not_found),     # no picture in it
            ("T:\\share\\AppData\\pic.png", refused),  # protected
            ("T:\\other\\report-other.txt", refused),  # outside the folders
            ("T:\\share\\out\\report-other.txt", refused),  # through a link that leads out
            ("T:\\share\\missing.png", refused),
            ("", refused),
            ("gdrive://root/x", refused),  # the cloud is off
        ]
        for path, expected in cases:
            with self.subTest(path=path):
                self.assertEqual(self.client.curl(f"/pc-api/thumb?path={quoted(path)}"),
                                 (expected, b""))

    def test_parallel_thumbnails_all_answer(self):
        self.client.configure()
        target = "/pc-api/thumb?path=" + quoted("T:\\share\\pic.png")
        procs = [subprocess.Popen(["curl", "-sk", "--noproxy", "*", "-o", "/dev/null",
                                   "-w", "%{http_code}", "-H", f"x-olvane-token: {self.client.token}",
                                   f"https://127.0.0.1:{self.client.port}{target}"],
                                  stdout=subprocess.PIPE) for _ in range(24)]
        codes = [proc.communicate(timeout=60)[0] for proc in procs]
        self.assertEqual(codes, [b"200"] * 24)

    def test_mkdir(self):
        share = os.path.join(self.tree, "share")
        parent = "T:\\share"

        def body(**members):
            return json.dumps(dict({"parent": parent}, **members)).encode()

        self.client.configure(scope_mode="custom_folders", allowed_folders=[parent])
        for data in (body(name="ro"), b"not json"):
            with self.subTest(read_only=data):
                self.assertEqual(self.client.json("/pc-api/mkdir", data),
                                 (403, {"error": "Modo Solo lectura activo en la PC"}))
        self.assertFalse(os.path.exists(os.path.join(share, "ro")))

        self.client.configure(scope_mode="custom_folders", allowed_folders=[parent],
                              write_enabled=True)
        head, raw = self.client.curl("/pc-api/mkdir", body(name="  Nueva  "))
        self.assertEqual(head, head_of(200, "OK", "application/json; charset=utf-8", len(raw)))
        reply = json.loads(raw)
        self.assertEqual(list(reply), ["entry", "status"])
        self.assertEqual(list(reply["entry"]), sorted(reply["entry"]))
        self.assertEqual((reply["status"], reply["entry"]["path"], reply["entry"]["is_dir"]),
                         ("ok", "T:\\share\\Nueva", True))
        self.assertTrue(os.path.isdir(os.path.join(share, "Nueva")))
        self.assertEqual(self.host.ask("log"), "Carpeta creada\tT:\\share\\Nueva")

        made = [
            (body(), "archivo.bin"),
            (body(name="a\\b"), "b"),
            (body(name="..\\..\\evil"), "evil"),
            (body(name="..."), "archivo.bin (dots)"),
            (body(name="x:y?"), "x_y_"),
            (body(name="far") + b" " * 20000, "far"),  # the JSON ends within 16384 bytes
        ]
        for data, name in made:
            name = name.split(" ")[0]
            with self.subTest(name=name):
                if os.path.isdir(os.path.join(share, name)):
                    os.rmdir(os.path.join(share, name))
                status, reply = self.client.json("/pc-api/mkdir", data)
                self.assertEqual((status, reply["entry"]["name"]), (200, name), reply)
                self.assertTrue(os.path.isdir(os.path.join(share, name)))
        self.assertFalse(os.path.exists(os.path.join(self.tree, "evil")))

        parent_refused = {"error": "Carpeta padre no autorizada"}
        refusals = [
            (b"", parent_refused),
            (b"{", parent_refused),
            (b"[1]", parent_refused),
            (json.dumps({"parent": 3, "name": "n"}).encode(), parent_refused),
            (b'{"parent":"T:\\\\share","name":"late"' + b" " * 17000 + b"}", parent_refused),
            (json.dumps({"parent": "T:\\other", "name": "n"}).encode(), parent_refused),
            (json.dumps({"parent": "T:\\share\\AppData", "name": "n"}).encode(), parent_refused),
            (json.dumps({"parent": "T:\\share\\out", "name": "n"}).encode(), parent_refused),
            (json.dumps({"parent": "T:\\share\\report.txt", "name": "n"}).encode(), parent_refused),
            (body(name="Nueva"),
             {"error": "No se pudo crear carpeta: Ya existe un archivo o carpeta con ese nombre (os error 17)"}),
        ]
        for data, expected in refusals:
            with self.subTest(data=data[:60]):
                status, reply = self.client.json("/pc-api/mkdir", data)
                self.assertEqual(reply, expected)
                self.assertEqual(status, 400 if "Ya existe un archivo o carpeta con ese nombre" in expected["error"] else 403)
        self.assertFalse(os.path.exists(os.path.join(share, "late")))
        self.assertFalse(os.path.exists(os.path.join(self.tree, "other", "n")))


class IndexedSearch(unittest.TestCase):
    """Search over a built index: a refused root searches the whole index, and
    every hit still passes the policy."""

    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.mkdtemp(prefix="olvane-share-indexed-")
        # The index keeps .ssh (it skips AppData); the policy refuses it.
        for name in ("share/report.txt", "share/.ssh/report.txt", "other/report-other.txt"):
            path = os.path.join(cls.tree, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"r")
        cls.host = Host(drives=f"T:={cls.tree}")
        indexed = cls.host.ask("index T:\\")
        assert indexed.startswith("indexed ") and int(indexed.split()[1]) >= 6, indexed
        cls.client = ShareClient(cls.host)

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        subprocess.run(["rm", "-rf", cls.tree])

    def test_refused_root_searches_the_index_under_the_policy(self):
        share, other, ssh, nope = (quoted("T:\\share"), quoted("T:\\other"),
                                       quoted("T:\\share\\.ssh"), quoted("T:\\nope"))
        everywhere = ["T:\\other\\report-other.txt", "T:\\share\\report.txt"]
        cases = [
            ({}, f"root={share}", ["T:\\share\\report.txt"]),
            # Refused roots: the whole index, the protected copy dropped.
            ({}, f"root={ssh}", everywhere),
            ({}, f"root={nope}", everywhere),
            ({}, "root=", everywhere),
            # The folder scope holds hits from the whole index to its folders.
            ({"scope_mode": "custom_folders", "allowed_folders": ["T:\\share"]},
             f"root={other}", ["T:\\share\\report.txt"]),
            ({"scope_mode": "custom_folders", "allowed_folders": ["T:\\other"]},
             f"root={share}", ["T:\\other\\report-other.txt"]),
        ]
        for config, root, paths in cases:
            with self.subTest(config=config, root=root):
                self.client.configure(**config)
                status, reply = self.client.json(f"/pc-api/search?q=report&{root}")
                self.assertEqual(status, 200, reply)
                self.assertEqual(sorted(item["path"] for item in reply["items"]), paths)
                self.assertEqual(reply["totalMatches"], len(paths))


class CredentialFiles(unittest.TestCase):
    """The credential stores and command histories of common tools, each as
    the tools keep them in a home folder: the stream route refuses them and
    search never shows them, while the same names without the leading dot
    are served and found."""

    # Each secret; a folder is checked through a file inside it.
    SECRETS = [".npmrc", ".pgpass", ".Xauthority", ".ICEauthority", ".azure/", ".aws/",
               ".gnupg/", ".vault-token", ".cargo/credentials.toml", ".cargo/credentials",
               ".pypirc", ".m2/settings.xml", ".terraform.d/", ".bash_history",
               ".zsh_history", ".python_history", ".mysql_history", ".psql_history",
               ".lesshst"]
    HOME = "T:\\me"

    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.mkdtemp(prefix="olvane-share-secrets-")
        cls.cases = []
        for secret in cls.SECRETS:
            relative = secret + "token-" + secret.strip("./") if secret.endswith("/") else secret
            twin = relative[1:]
            for name in (relative, twin):
                path = os.path.join(cls.tree, "me", name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(b"SECRET")
            cls.cases.append((secret, cls.HOME + "\\" + relative.replace("/", "\\"),
                              cls.HOME + "\\" + twin.replace("/", "\\")))
        cls.host = Host(drives=f"T:={cls.tree}")
        cls.client = ShareClient(cls.host)
        cls.client.configure()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        subprocess.run(["rm", "-rf", cls.tree])

    def test_stream_refuses_each_and_search_hides_each(self):
        for secret, path, twin in self.cases:
            with self.subTest(secret=secret):
                head, body = self.client.curl(f"/pc-api/stream?path={quoted(path)}")
                self.assertTrue(head.startswith("HTTP/1.1 403 Forbidden\r\n"), head)
                self.assertEqual(json.loads(body),
                                 {"error": "Acceso bloqueado a carpeta protegida del sistema"})
                head, body = self.client.curl(f"/pc-api/stream?path={quoted(twin)}")
                self.assertTrue(head.startswith("HTTP/1.1 200 OK\r\n"), head)
                self.assertEqual(body, b"SECRET")

                name = quoted(path.rsplit("\\", 1)[1].lstrip("."))
                status, reply = self.client.json(
                    f"/pc-api/search?q={name}&root={quoted(self.HOME)}")
                self.assertEqual(status, 200, reply)
                paths = [item["path"] for item in reply["items"]]
                self.assertIn(twin, paths)
                self.assertNotIn(path, paths)


class PrivateFiles(unittest.TestCase):
    """Files that only their owner may read, in the places where programs keep
    their secrets, and the outside client's configuration that this
    program's own MCP registration writes: stream, search and listings leave
    them out, while the user's ordinary documents stay reachable."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="olvane-share-tmp-")
        cls.host = Host()
        home = cls.host.home
        # The user made the client's file readable; the registration keeps that.
        client = os.path.join(home, ".gemini", "config", "mcp_config.json")
        cls.write(client, 0o644, b"{}")
        assert cls.host.ask("register") == "ok"
        with open(client, "rb") as f:
            assert b"Bearer " in f.read()
        key = cls.write(os.path.join(home, ".ssh", "id_x"), 0o600)
        os.makedirs(os.path.join(home, "Documentos"))
        os.link(key, os.path.join(home, "Documentos", "notas.txt"))
        os.link(client, os.path.join(home, "Documentos", "config-copia.json"))
        refused = [client, os.path.join(home, "Documentos", "notas.txt"),
                   os.path.join(home, "Documentos", "config-copia.json")]
        for name in (".thunderbird/p.default/logins.json", ".android/adbkey",
                     ".claude/.credentials.json", "snap/firefox/common/cookies.sqlite"):
            refused.append(cls.write(os.path.join(home, name), 0o600))
        refused.append(cls.write(os.path.join(cls.tmp, "krb5cc_1000"), 0o600))
        # Whatever lies in a hidden folder that only its owner may enter, and
        # files only their owner may read in hidden folders away from the home.
        refused.append(cls.write(os.path.join(home, ".thunderbird", "p.default", "ImapMail",
                                              "imap.example.com", "INBOX"), 0o644))
        refused.append(cls.write(os.path.join(home, ".gemini", "oauth_creds.json"), 0o644))
        for folder in (".thunderbird", ".gemini"):
            os.chmod(os.path.join(home, folder), 0o700)
        refused.append(cls.write(os.path.join(cls.tmp, "respaldo", "home", ".claude",
                                              ".credentials.json"), 0o600))
        served = [cls.write(os.path.join(home, "Documentos", "privado.txt"), 0o600),
                  cls.write(os.path.join(home, ".hidden-folder", "leeme.txt"), 0o644),
                  cls.write(os.path.join(home, ".fonts", "letra.ttf"), 0o644),
                  cls.write(os.path.join(cls.tmp, "proyecto", ".github", "ci.yml"), 0o644)]
        cls.refused = [cls.windows(path) for path in refused]
        cls.served = [cls.windows(path) for path in served]
        cls.pictures = {
            cls.windows(cls.write(os.path.join(home, ".var", "app", "x", "foto.png"), 0o600,
                                  png(32, 24))): 403,
            cls.windows(cls.write(os.path.join(home, "Imágenes", "foto.png"), 0o600,
                                  png(32, 24))): 200}
        cls.client = ShareClient(cls.host)
        cls.client.configure()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        subprocess.run(["rm", "-rf", cls.tmp])

    @staticmethod
    def write(path, mode, data=b"SECRET"):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        return path

    @staticmethod
    def windows(path):
        return "C:" + path.replace("/", "\\")

    def test_stream(self):
        for path in self.refused + self.served:
            with self.subTest(path=path):
                head, body = self.client.curl(f"/pc-api/stream?path={quoted(path)}")
                if path in self.refused:
                    self.assertTrue(head.startswith("HTTP/1.1 403 Forbidden\r\n"), head)
                    self.assertEqual(json.loads(body),
                                     {"error": "Acceso bloqueado a carpeta protegida del sistema"})
                else:
                    self.assertTrue(head.startswith("HTTP/1.1 200 OK\r\n"), head)
                    self.assertEqual(body, b"SECRET")

    def test_search(self):
        for path in self.refused + self.served:
            with self.subTest(path=path):
                folder, name = path.rsplit("\\", 1)
                status, reply = self.client.json(
                    f"/pc-api/search?q={quoted(name.lstrip('.'))}&root={quoted(folder)}")
                self.assertEqual(status, 200, reply)
                paths = [item["path"] for item in reply["items"]]
                if path in self.refused:
                    self.assertNotIn(path, paths)
                else:
                    self.assertIn(path, paths)

    def test_thumbnails(self):
        for path, status in self.pictures.items():
            with self.subTest(path=path):
                head, _ = self.client.curl(f"/pc-api/thumb?path={quoted(path)}")
                self.assertEqual(int(head.split(" ", 2)[1]), status, head)

    def test_thumbnail_of_a_link_swapped_meanwhile(self):
        """While a local process swaps a name between an ordinary picture and
        links to private ones, every thumbnail answered is the ordinary
        picture's. The private pictures have times of their own, so none
        shares a cached thumbnail with another."""
        folder = os.path.join(self.host.home, "Intercambio")
        ordinary = self.write(os.path.join(folder, "verde.png"), 0o644, png(40, 30, (0, 160, 0)))
        privates = []
        for number in range(8):
            private = self.write(os.path.join(self.host.home, ".thunderbird", f"priv{number}.png"),
                                 0o600, png(40, 30, (200, 0, 0)))
            os.utime(private, (1_600_000_000 + number, 1_600_000_000 + number))
            privates.append(private)
        swapped = os.path.join(folder, "x.png")
        os.link(ordinary, swapped)
        target = "/pc-api/thumb?path=" + quoted(self.windows(swapped))
        raw = f"GET {target} HTTP/1.1\r\nx-olvane-token: {self.client.token}\r\n\r\n".encode()
        status, _, _, expected = exchange(raw, self.client.port)
        self.assertEqual(status, 200)
        swapper = subprocess.Popen([sys.executable, "-c", SWAPPER, ordinary, swapped, *privates])
        try:
            with ThreadPoolExecutor(4) as pool:
                answers = list(pool.map(lambda _: exchange(raw, self.client.port), range(400)))
            swapping = swapper.poll() is None
        finally:
            swapper.kill()
            swapper.wait()
        self.assertTrue(swapping, "the swapper stopped")
        served = [body for status, _, _, body in answers if status == 200]
        leaked = sum(body != expected for body in served)
        self.assertEqual(leaked, 0, f"{leaked} of {len(answers)} answers showed another picture")
        self.assertTrue(served, "the ordinary picture was never served meanwhile")

    def test_listing(self):
        documents = self.windows(os.path.join(self.host.home, "Documentos"))
        status, reply = self.client.json(f"/pc-api/list?path={quoted(documents)}")
        self.assertEqual(status, 200, reply)
        self.assertEqual([entry["name"] for entry in reply["entries"]], ["privado.txt"])
        self.assertEqual(reply["totalFiles"], 3)


class CloudFake:
    """tests/fakes/cloud_fake.py on loopback, one session for this suite."""

    def __init__(self):
        self.process = subprocess.Popen([sys.executable, os.path.join(FAKES, "cloud_fake.py")],
                                        stdout=subprocess.PIPE, text=True)
        port = int(self.process.stdout.readline())
        self.base = f"http://127.0.0.1:{port}/s/share-browse-{os.getpid()}"

    def control(self, what, data):
        request = urllib.request.Request(f"{self.base}/_control/{what}",
                                         data=json.dumps(data).encode(), method="POST")
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        opener.open(request, timeout=10).read()

    def start_host(self):
        """A share host whose cloud drives talk to this fake."""
        os.environ["OLVANE_SHARE_HOST_CLOUD_BASE"] = self.base
        try:
            return Host()
        finally:
            del os.environ["OLVANE_SHARE_HOST_CLOUD_BASE"]

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


class CloudRoutes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fake = CloudFake()
        cls.host = cls.fake.start_host()
        cls.client = ShareClient(cls.host)

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        cls.fake.close()

    def cloud_roots(self):
        status, reply = self.client.json("/pc-api/roots")
        self.assertEqual(status, 200)
        return [root for root in reply["roots"] if root["kind"] == "cloud"]

    def test_roots_only_for_live_accounts_with_the_cloud_on(self):
        self.assertEqual(self.host.ask("account gdrive 3600 ana@example.com"), "ok")
        self.assertEqual(self.host.ask("account onedrive 3600 -"), "ok")
        self.client.configure()
        self.assertEqual(self.cloud_roots(), [])

        self.client.configure(include_cloud=True)
        roots = self.cloud_roots()
        self.assertEqual(roots, [
            {"free_bytes": 70, "id": "cloud-gdrive", "kind": "cloud",
             "label": "Google Drive (v\u00eda PC)", "path": "gdrive://root",
             "subtitle": "ana@example.com", "total_bytes": 100, "used_bytes": 30},
            {"free_bytes": 70, "id": "cloud-onedrive", "kind": "cloud",
             "label": "OneDrive (v\u00eda PC)", "path": "onedrive://root",
             "subtitle": "Solo RAM en PC", "total_bytes": 100, "used_bytes": 30},
        ])
        action, detail = self.host.ask("log").split("\t")
        self.assertEqual(action, "M\u00f3vil conectado")
        self.assertRegex(detail, r"^Consult\u00f3 \d+ ubicaciones de la PC$")

        # An expired token that cannot be renewed hides its drive.
        self.assertEqual(self.host.ask("account gdrive -100 ana@example.com"), "ok")
        self.assertEqual([root["id"] for root in self.cloud_roots()], ["cloud-onedrive"])
        self.host.ask("account gdrive 3600 ana@example.com")

    def test_listing(self):
        self.host.ask("account onedrive 3600 -")
        self.fake.control("graph", [
            {"id": "F1", "name": "Fotos", "folder": {"childCount": 1},
             "parentReference": {"id": "root"}},
            {"id": "d1", "name": "nota.txt", "size": 5, "file": {},
             "parentReference": {"id": "root"}},
        ])
        target = "/pc-api/list?path=" + quoted("onedrive://root")
        self.client.configure(include_cloud=False, write_enabled=True)
        self.assertEqual(self.client.json(target),
                         (403, {"error": "Acceso a la nube desde m\u00f3vil desactivado"}))

        self.client.configure(include_cloud=True, write_enabled=True)
        status, listing = self.client.json(target)
        self.assertEqual(status, 200, listing)
        self.assertEqual(list(listing), ["entries", "parent", "path", "totalDirs", "totalFiles",
                                         "writeEnabled"])
        self.assertEqual([entry["name"] for entry in listing["entries"]], ["Fotos", "nota.txt"])
        self.assertEqual(list(listing["entries"][1]), sorted(listing["entries"][1]))
        self.assertEqual((listing["path"], listing["totalDirs"], listing["totalFiles"],
                          listing["writeEnabled"]), ("onedrive://root", 1, 1, False))

        self.fake.control("script", {"path": "/drive/v3/files", "status": 500,
                                     "body": {"error": "boom"}, "times": -1})
        self.host.ask("account gdrive 3600 ana@example.com")
        status, reply = self.client.json("/pc-api/list?path=" + quoted("gdrive://root"))
        self.assertEqual(status, 502)
        self.assertEqual(list(reply), ["error"])
        self.assertTrue(reply["error"])

    def test_thumbnail_of_cloud_paths(self):
        self.host.ask("account onedrive 3600 -")
        self.fake.control("contents", {"t1": {"text": "hola", "size": 4}})
        path = quoted("onedrive://t1")
        self.client.configure(include_cloud=False)
        self.assertEqual(self.client.curl(f"/pc-api/thumb?path={path}"),
                         (head_of(403, "Forbidden", "text/plain", 0), b""))
        self.client.configure(include_cloud=True)
        thumb = b"\xff\xd8 graph thumb"
        self.assertEqual(self.client.curl(f"/pc-api/thumb?path={path}"),
                         (head_of(200, "OK", "image/jpeg", len(thumb)), thumb))
        missing = quoted("onedrive://nothing-here")
        self.assertEqual(self.client.curl(f"/pc-api/thumb?path={missing}"),
                         (head_of(404, "Not Found", "text/plain", 0), b""))


if __name__ == "__main__":
    unittest.main()
