"""Streams and uploads of the share over real TLS, judged by curl, sha256sum and
cmp: the range table with its heads byte for byte, hashes, files that change
while they are sent, and uploads with their names, modes and leftovers."""
import base64
import hashlib
import json
import os
import shutil
import socket
import ssl
import stat
import subprocess
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from urllib.parse import quote

from share_browse_test import CloudFake
from share_endpoint_test import Host, read_to_end, tls_context

TEN_MIB = 10 * 1024 * 1024
HASH_LIMIT = 536_870_912
UMASK = os.umask(0o022)
os.umask(UMASK)


def sha256_file(path):
    done = subprocess.run(["sha256sum", path], capture_output=True, text=True, check=True)
    return done.stdout.split()[0]


class Share(unittest.TestCase):
    """One host serving a tree mapped to T:, writable, drive scope."""

    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.mkdtemp(prefix="olvane-transfer-")
        cls.files = os.path.join(cls.tree, "files")
        cls.up = os.path.join(cls.tree, "up")
        cls.outside = tempfile.mkdtemp(prefix="olvane-outside-")
        os.makedirs(cls.files)
        os.makedirs(cls.up)
        cls.write("big.bin", os.urandom(TEN_MIB))
        cls.write("ten.txt", b"0123456789")
        cls.write("empty.txt", b"")
        cls.write("NOTES.TXT", b"upper")
        cls.write("noext", b"x")
        cls.write("odd.zzqq", b"x")
        for name, size in (("at-limit.bin", HASH_LIMIT), ("over-limit.bin", HASH_LIMIT + 1)):
            with open(os.path.join(cls.files, name), "wb") as f:
                f.truncate(size)
        os.mkfifo(os.path.join(cls.files, "pipe"))
        cls.host = Host(drives=f"T:={cls.tree}")
        cls.host.ask("limits 5000 1500 64")
        cls.port, cls.token, _ = cls.host.start()
        cls.configure()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        shutil.rmtree(cls.tree, ignore_errors=True)
        shutil.rmtree(cls.outside, ignore_errors=True)

    @classmethod
    def write(cls, name, data):
        with open(os.path.join(cls.files, name), "wb") as f:
            f.write(data)

    @classmethod
    def configure(cls, **changes):
        config = {"enabled": True, "write_enabled": True, "scope_mode": "user_and_drives",
                  "allowed_folders": [], "include_cloud": False}
        config.update(changes)
        assert cls.host.ask("config " + json.dumps(config)) == "ok"

    def url(self, route, **query):
        text = "&".join(f"{key}={quote(value, safe='')}" for key, value in query.items())
        return f"https://127.0.0.1:{self.port}/pc-api/{route}?{text}"

    def curl(self, *args):
        return subprocess.run(["curl", "-sk", "--noproxy", "*", "-H",
                               f"x-olvane-token: {self.token}", *args],
                              capture_output=True, timeout=120)

    def stream(self, name, range_value=None, hash_value=None, body="/dev/null"):
        """(head text, body file) of a stream through curl."""
        query = {"path": f"T:\\files\\{name}"}
        if hash_value is not None:
            query["hash"] = hash_value
        head = os.path.join(self.tree, "head.txt")
        args = ["-D", head, "-o", body, self.url("stream", **query)]
        if range_value is not None:
            args = ["-H", f"Range: {range_value}", *args]
        done = self.curl(*args)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(head, "rb") as f:
            return f.read().decode()

    def connect(self):
        plain = socket.create_connection(("127.0.0.1", self.port), timeout=20)
        return tls_context().wrap_socket(plain)

    def read_head(self, conn):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        head, _, rest = data.partition(b"\r\n\r\n")
        return head.decode(), rest

    def read_to_end(self, conn):
        data = b""
        while True:
            try:
                chunk = conn.recv(1 << 20)
            except (ssl.SSLError, ConnectionResetError):
                break
            if not chunk:
                break
            data += chunk
        return data


def whole_head(size, content_type, hash_line=""):
    return (f"HTTP/1.1 200 OK\r\nContent-Type: {content_type}\r\nAccept-Ranges: bytes\r\n"
            f"Content-Length: {size}\r\n{hash_line}Cache-Control: no-store\r\n"
            "Connection: close\r\n\r\n")


def range_head(first, last, size, content_type):
    return (f"HTTP/1.1 206 Partial Content\r\nContent-Type: {content_type}\r\n"
            f"Accept-Ranges: bytes\r\nContent-Length: {last - first + 1}\r\n"
            f"Content-Range: bytes {first}-{last}/{size}\r\nCache-Control: no-store\r\n"
            "Connection: close\r\n\r\n")


class Stream(Share):
    def test_range_table(self):
        octet, text = "application/octet-stream", "text/plain"
        cases = [
            ("big.bin", "bytes=0-", (0, 4_194_303), TEN_MIB, octet),
            ("big.bin", "bytes=100-199", (100, 199), TEN_MIB, octet),
            ("ten.txt", "bytes=5-", (5, 9), 10, text),
            ("big.bin", "bytes=-100", (0, 100), TEN_MIB, octet),
            ("big.bin", "bytes=10-5", None, TEN_MIB, octet),
            ("ten.txt", "bytes=10-", None, 10, text),
            ("empty.txt", "bytes=0-", None, 0, text),
            ("ten.txt", "Bytes=0-10", None, 10, text),
            ("ten.txt", "items=0-10", None, 10, text),
            ("ten.txt", None, None, 10, text),
        ]
        body = os.path.join(self.tree, "body.bin")
        expected = os.path.join(self.tree, "expected.bin")
        for name, range_value, served, size, content_type in cases:
            with self.subTest(name=name, range=range_value):
                head = self.stream(name, range_value, body=body)
                first, last = served if served else (0, size - 1)
                want = (range_head(first, last, size, content_type) if served
                        else whole_head(size, content_type))
                self.assertEqual(head, want)
                with open(os.path.join(self.files, name), "rb") as f:
                    f.seek(first)
                    data = f.read(last - first + 1)
                with open(expected, "wb") as f:
                    f.write(data)
                done = subprocess.run(["cmp", expected, body], capture_output=True)
                self.assertEqual(done.returncode, 0, done.stdout)

    def test_a_served_file_is_logged(self):
        self.stream("ten.txt")
        self.assertEqual(self.host.ask("log"), "Archivo servido\tten.txt")

    def test_content_types(self):
        cases = [("NOTES.TXT", "text/plain"), ("noext", "application/octet-stream"),
                 ("odd.zzqq", "application/octet-stream")]
        for name, content_type in cases:
            with self.subTest(name=name):
                self.assertIn(f"Content-Type: {content_type}\r\n", self.stream(name))

    def test_hash_header(self):
        ten = os.path.join(self.files, "ten.txt")
        cases = [
            ("ten.txt", "1", None, sha256_file(ten)),
            ("ten.txt", "true", None, None),
            ("ten.txt", "0", None, None),
            ("ten.txt", "1", "bytes=0-3", None),
            ("empty.txt", "1", None, hashlib.sha256(b"").hexdigest()),
        ]
        for name, hash_value, range_value, digest in cases:
            with self.subTest(name=name, hash=hash_value, range=range_value):
                head = self.stream(name, range_value, hash_value)
                line = f"X-File-SHA256: {digest}\r\n" if digest else ""
                if range_value:
                    self.assertTrue(head.startswith("HTTP/1.1 206 "), head)
                    self.assertNotIn("X-File-SHA256", head)
                else:
                    size = os.path.getsize(os.path.join(self.files, name))
                    self.assertEqual(head, whole_head(size, "text/plain", line))

    def test_hash_size_limit(self):
        """Sparse files of exactly 512 MiB and one byte more: only the first gets
        the hash; the head alone is read."""
        at_limit = sha256_file(os.path.join(self.files, "at-limit.bin"))
        for name, digest in (("at-limit.bin", at_limit), ("over-limit.bin", None)):
            with self.subTest(name=name):
                with self.connect() as conn:
                    target = f"/pc-api/stream?path=T%3A%5Cfiles%5C{name}&hash=1"
                    conn.sendall(f"GET {target} HTTP/1.1\r\nx-olvane-token: {self.token}\r\n\r\n"
                                 .encode())
                    head, _ = self.read_head(conn)
                headers = dict(line.split(": ", 1) for line in head.split("\r\n")[1:])
                self.assertEqual(headers.get("X-File-SHA256"), digest)

    def test_refusals(self):
        cases = [
            ("T:\\files", 404, "Archivo no encontrado"),
            ("T:\\files\\pipe", 404, "Archivo no encontrado"),
            ("T:\\files\\gone.bin", 403, "Ruta no encontrada o inaccesible en la PC"),
            ("", 403, "Ruta vacía"),
        ]
        for path, status, text in cases:
            with self.subTest(path=path):
                done = self.curl("-w", "\n%{http_code}", self.url("stream", path=path))
                body, code = done.stdout.decode().rsplit("\n", 1)
                self.assertEqual((int(code), json.loads(body)), (status, {"error": text}))

    def test_cloud_paths_without_an_account(self):
        cases = [
            (False, "gdrive://root/x", 403, "Acceso a la nube desactivado"),
            (True, "gdrive://root/x", 502, "Google Drive no está conectado"),
            (True, " onedrive://root/x", 502, "OneDrive no está conectado"),
        ]
        try:
            for include_cloud, path, status, text in cases:
                with self.subTest(path=path, include_cloud=include_cloud):
                    self.configure(include_cloud=include_cloud)
                    done = self.curl("-H", "Range: bytes=0-1", "-w", "\n%{http_code}",
                                     self.url("stream", path=path, hash="1"))
                    body, code = done.stdout.decode().rsplit("\n", 1)
                    self.assertEqual((int(code), json.loads(body)), (status, {"error": text}))
        finally:
            self.configure()

    def test_a_changing_file_never_sends_past_its_length(self):
        """The file grows, or shrinks, after the head went out: the body stops at
        Content-Length, or the connection ends short; it never hangs."""
        for label, change in (("grows", lambda f: f.write(b"y" * (8 << 20))),
                              ("shrinks", lambda f: f.truncate(1 << 20))):
            with self.subTest(label=label):
                path = os.path.join(self.files, f"changing-{label}.bin")
                with open(path, "wb") as f:
                    f.write(b"x" * (16 << 20))
                with self.connect() as conn:
                    target = f"/pc-api/stream?path=T%3A%5Cfiles%5Cchanging-{label}.bin"
                    conn.sendall(f"GET {target} HTTP/1.1\r\nx-olvane-token: {self.token}\r\n\r\n"
                                 .encode())
                    head, rest = self.read_head(conn)
                    with open(path, "r+b" if label == "shrinks" else "ab") as f:
                        change(f)
                    started = time.monotonic()
                    body = rest + self.read_to_end(conn)
                self.assertLess(time.monotonic() - started, 10)
                self.assertIn("Content-Length: 16777216\r\n", head)
                if label == "grows":
                    self.assertEqual(body, b"x" * (16 << 20))
                else:
                    self.assertLess(len(body), 16 << 20)
                    self.assertEqual(body, b"x" * len(body))

    def test_a_reader_that_stops_reading_is_dropped(self):
        """The phone stops reading a large file: once the idle timeout passes
        without progress the connection ends, short of the file's length."""
        with self.connect() as conn:
            conn.sendall(f"GET /pc-api/stream?path=T%3A%5Cfiles%5Cat-limit.bin HTTP/1.1\r\n"
                         f"x-olvane-token: {self.token}\r\n\r\n".encode())
            head, rest = self.read_head(conn)
            time.sleep(3.5)
            started = time.monotonic()
            body = rest + self.read_to_end(conn)
        self.assertIn(f"Content-Length: {HASH_LIMIT}\r\n", head)
        self.assertLess(len(body), HASH_LIMIT)
        self.assertLess(time.monotonic() - started, 5)


class Upload(Share):
    def upload(self, data, folder="T:\\up", name=None):
        query = {"dir": folder}
        if name is not None:
            query["name"] = name
        source = os.path.join(self.tree, f"source-{threading.get_ident()}.bin")
        with open(source, "wb") as f:
            f.write(data)
        done = self.curl("-H", "Expect:", "--data-binary", f"@{source}",
                         "-w", "\n%{http_code}", self.url("upload", **query))
        body, code = done.stdout.decode().rsplit("\n", 1)
        return int(code), json.loads(body)

    def listing(self):
        return sorted(os.listdir(self.up))

    def setUp(self):
        self.configure()
        for name in os.listdir(self.up):
            path = os.path.join(self.up, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.unlink(path)

    def test_stored_file_matches_the_reply(self):
        data = os.urandom(3 * 131072 + 17)
        status, reply = self.upload(data, name="fotos.jpg")
        self.assertEqual(status, 200, reply)
        stored = os.path.join(self.up, "fotos.jpg")
        self.assertEqual(list(reply), ["name", "path", "sha256", "size", "status"])
        self.assertEqual(reply, {"name": "fotos.jpg", "path": "T:\\up\\fotos.jpg",
                                 "sha256": sha256_file(stored), "size": len(data),
                                 "status": "ok"})
        self.assertEqual(stat.S_IMODE(os.stat(stored).st_mode), 0o666 & ~UMASK)
        self.assertEqual(self.listing(), ["fotos.jpg"])
        self.assertEqual(self.host.ask("log"), "Subido desde móvil\tfotos.jpg \u2192 T:\\up")

    def test_names(self):
        cases = [
            (None, "archivo_movil.bin"),
            (None, "archivo_movil (1).bin"),
            ("..\\..\\evil.exe", "evil.exe"),
            ("../../evil.exe", "evil (1).exe"),
            ("...", "archivo.bin"),
            ("a:b?.txt", "a_b_.txt"),
        ]
        for name, stored in cases:
            with self.subTest(name=name):
                status, reply = self.upload(b"data", name=name)
                self.assertEqual((status, reply["name"]), (200, stored))
                self.assertTrue(os.path.isfile(os.path.join(self.up, stored)))
        self.assertFalse(os.path.exists(os.path.join(self.tree, "evil.exe")))

    def test_parallel_uploads_of_one_name_keep_every_file(self):
        bodies = [os.urandom(200_000) + bytes([i]) for i in range(8)]
        with ThreadPoolExecutor(8) as pool:
            replies = list(pool.map(lambda data: self.upload(data, name="a.txt"), bodies))
        self.assertTrue(all(status == 200 for status, _ in replies), replies)
        names = ["a.txt"] + [f"a ({n}).txt" for n in range(1, 8)]
        self.assertEqual(self.listing(), sorted(names))
        stored = {sha256_file(os.path.join(self.up, name)) for name in names}
        self.assertEqual(stored, {hashlib.sha256(data).hexdigest() for data in bodies})
        self.assertEqual({reply["sha256"] for _, reply in replies}, stored)

    def test_a_planted_link_is_skipped_and_its_target_untouched(self):
        target = os.path.join(self.outside, "target.txt")
        with open(target, "wb") as f:
            f.write(b"keep")
        os.symlink(target, os.path.join(self.up, "a (1).txt"))
        os.symlink(os.path.join(self.outside, "missing"), os.path.join(self.up, "a (2).txt"))
        self.assertEqual(self.upload(b"first", name="a.txt")[1]["name"], "a.txt")
        self.assertEqual(self.upload(b"second", name="a.txt")[1]["name"], "a (3).txt")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"keep")
        self.assertTrue(os.path.islink(os.path.join(self.up, "a (1).txt")))
        self.assertFalse(os.path.exists(os.path.join(self.outside, "missing")))

    def test_refusals(self):
        os.makedirs(os.path.join(self.host.home, ".ssh"), exist_ok=True)
        home = self.host.home.replace("/", "\\")
        read_only = ("La PC está en modo Solo lectura. Activa 'Lectura y escritura' en Olvane "
                     "para subir archivos.")
        too_big, refused = "Tamaño de archivo no válido", "Carpeta destino no autorizada"
        cases = [
            ({"write_enabled": False}, "T:\\up", "0", 403, read_only),
            ({}, "T:\\up", "0", 413, too_big),
            ({}, "T:\\up", "2147483649", 413, too_big),
            ({}, "T:\\up", "ten", 413, too_big),
            ({}, "T:\\files\\ten.txt", "1", 403, refused),
            ({}, f"C:{home}\\.ssh", "1", 403, refused),
            ({}, "T:\\missing", "1", 403, refused),
            ({}, "", "1", 403, refused),
            ({"scope_mode": "custom_folders", "allowed_folders": ["T:\\files"]}, "T:\\up", "1",
             403, refused),
        ]
        for changes, folder, length, status, text in cases:
            with self.subTest(folder=folder, changes=changes, length=length):
                self.configure(**changes)
                self.assertEqual(self.refused_upload(folder, length), (status, {"error": text}))
        self.assertEqual(self.listing(), [])
        self.assertEqual(os.listdir(os.path.join(self.host.home, ".ssh")), [])

    def refused_upload(self, folder, length):
        """A head without its body: a refusal never reads one."""
        with self.connect() as conn:
            conn.sendall(f"POST /pc-api/upload?dir={quote(folder, safe='')}&name=r.txt HTTP/1.1\r\n"
                         f"x-olvane-token: {self.token}\r\nContent-Length: {length}\r\n\r\n"
                         .encode())
            head, body = self.read_head(conn)
            body += self.read_to_end(conn)
        return int(head.split(" ")[1]), json.loads(body)

    def raw_upload(self, size, name="part.bin"):
        conn = self.connect()
        target = f"/pc-api/upload?dir=T%3A%5Cup&name={name}"
        conn.sendall(f"POST {target} HTTP/1.1\r\nx-olvane-token: {self.token}\r\n"
                     f"Content-Length: {size}\r\n\r\n".encode())
        return conn

    def temporaries(self):
        """The files the host holds open in the upload folder: the uploads it
        is receiving, which have no name there."""
        return open_files_in(self.host.process.pid, self.up)

    def wait_for(self, condition):
        deadline = time.monotonic() + 5
        while not condition():
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.01)

    def test_a_file_has_no_name_while_it_fills(self):
        with self.raw_upload(2 << 20) as conn:
            conn.sendall(b"z" * (1 << 20))
            self.wait_for(lambda: self.temporaries())
            self.assertEqual(self.listing(), [])
            conn.sendall(b"z" * (1 << 20))
            head, body = self.read_head(conn)
            body += self.read_to_end(conn)
        self.assertTrue(head.startswith("HTTP/1.1 200 OK"), head)
        self.assertEqual(json.loads(body)["sha256"], hashlib.sha256(b"z" * (2 << 20)).hexdigest())
        self.assertEqual(self.listing(), ["part.bin"])
        mode = stat.S_IMODE(os.stat(os.path.join(self.up, "part.bin")).st_mode)
        self.assertEqual(mode, 0o666 & ~UMASK)

    def test_a_cut_upload_leaves_nothing(self):
        with self.raw_upload(10_000_000) as conn:
            conn.sendall(b"q" * 4_000_000)
            self.wait_for(lambda: self.temporaries())
            socket.socket.shutdown(conn, socket.SHUT_WR)  # the TCP end, TLS kept for the reply
            head, body = self.read_head(conn)
            body += self.read_to_end(conn)
        self.assertTrue(head.startswith("HTTP/1.1 500 Internal Server Error"), head)
        self.assertEqual(json.loads(body), {"error": "Conexión cerrada antes de completar subida"})
        self.assertEqual(self.listing(), [])

    def test_a_stalled_upload_leaves_nothing(self):
        """The largest size allowed, then the phone stops sending: the idle
        timeout ends the upload and its temporary file."""
        with self.raw_upload(2_147_483_648) as conn:
            conn.sendall(b"q" * 100_000)
            self.wait_for(lambda: self.temporaries())
            self.wait_for(lambda: not self.temporaries())
        self.assertEqual(self.listing(), [])


def open_files_in(pid, folder):
    """The /proc links of the files process `pid` holds open in `folder`,
    named or not."""
    links = []
    fds = f"/proc/{pid}/fd"
    for fd in os.listdir(fds):
        link = os.path.join(fds, fd)
        try:
            if os.readlink(link).startswith(folder + "/") and stat.S_ISREG(os.stat(link).st_mode):
                links.append(link)
        except OSError:
            continue
    return links


def size_of(link):
    try:
        return os.stat(link).st_size
    except OSError:
        return 0


class KilledUpload(unittest.TestCase):
    """A host killed (SIGKILL) or ended while it receives an upload leaves
    nothing in the folder, and the next upload there takes the plain name."""

    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="olvane-killed-")
        self.up = os.path.join(self.tree, "up")
        os.makedirs(self.up)

    def tearDown(self):
        shutil.rmtree(self.tree, ignore_errors=True)

    def start_host(self):
        host = Host(drives=f"T:={self.tree}")
        port, token, _ = host.start()
        host.ask('config {"enabled":true,"write_enabled":true,"scope_mode":"user_and_drives",'
                 '"allowed_folders":[],"include_cloud":false}')
        return host, port, token

    def connect(self, port):
        plain = socket.create_connection(("127.0.0.1", port), timeout=20)
        return tls_context().wrap_socket(plain)

    def test_a_killed_upload_leaves_nothing(self):
        host, port, token = self.start_host()
        conn = self.connect(port)
        conn.sendall(f"POST /pc-api/upload?dir=T%3A%5Cup&name=part.bin HTTP/1.1\r\n"
                     f"x-olvane-token: {token}\r\nContent-Length: 20000000\r\n\r\n".encode())
        piece = b"k" * 65536
        deadline = time.monotonic() + 60
        threshold = 4_000_000
        while True:
            self.assertLess(time.monotonic(), deadline)
            conn.sendall(piece)
            if any(size_of(link) >= threshold for link in open_files_in(host.process.pid, self.up)):
                break
        host.process.kill()
        host.process.wait(timeout=20)
        conn.close()
        host.process.stdin.close()
        host.process.stdout.close()
        shutil.rmtree(host.home, ignore_errors=True)
        self.assertEqual(os.listdir(self.up), [])

        host, port, token = self.start_host()
        try:
            with self.connect(port) as conn:
                conn.sendall(f"POST /pc-api/upload?dir=T%3A%5Cup&name=part.bin HTTP/1.1\r\n"
                             f"x-olvane-token: {token}\r\nContent-Length: 4\r\n\r\ndone"
                             .encode())
                data = b""
                while True:
                    try:
                        chunk = conn.recv(65536)
                    except (ssl.SSLError, ConnectionResetError):
                        break
                    if not chunk:
                        break
                    data += chunk
            self.assertTrue(data.startswith(b"HTTP/1.1 200 OK"), data[:200])
            self.assertEqual(os.listdir(self.up), ["part.bin"])
        finally:
            host.close()

    def test_a_host_ending_during_a_stalled_upload_ends_at_once(self):
        """The phone stops sending, long before the idle timeout: the host
        still ends when asked, and leaves nothing."""
        host, port, token = self.start_host()
        conn = self.connect(port)
        conn.sendall(f"POST /pc-api/upload?dir=T%3A%5Cup&name=part.bin HTTP/1.1\r\n"
                     f"x-olvane-token: {token}\r\nContent-Length: 20000000\r\n\r\n".encode())
        conn.sendall(b"s" * 100_000)
        deadline = time.monotonic() + 10
        while not open_files_in(host.process.pid, self.up):
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.01)
        began = time.monotonic()
        host.close()
        conn.close()
        self.assertLess(time.monotonic() - began, 5)
        self.assertEqual(os.listdir(self.up), [])


class CloudStream(unittest.TestCase):
    """Cloud files through the share, from the cloud drives' fake."""

    @classmethod
    def setUpClass(cls):
        cls.fake = CloudFake()
        cls.host = cls.fake.start_host()
        cls.port, cls.token, _ = cls.host.start()
        config = {"enabled": True, "write_enabled": False, "scope_mode": "user_and_drives",
                  "allowed_folders": [], "include_cloud": True}
        assert cls.host.ask("config " + json.dumps(config)) == "ok"
        assert cls.host.ask("account onedrive 3600 -") == "ok"
        cls.picture = os.urandom(3000)
        cls.fake.control("graph", [
            {"id": "p1", "name": "foto.png", "size": len(cls.picture),
             "file": {"mimeType": "image/png"}, "parentReference": {"id": "root"}},
            {"id": "z1", "name": "datos.zip", "size": 10,
             "file": {"mimeType": "application/zip"}, "parentReference": {"id": "root"}},
        ])
        cls.fake.control("contents", {
            "p1": {"base64": base64.b64encode(cls.picture).decode(), "type": "image/png"},
            "z1": {"text": "z", "size": 10, "type": "application/zip"},
        })
        cls.get("/pc-api/list?path=onedrive%3A%2F%2Froot")  # the drive's items become known

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        cls.fake.close()

    @classmethod
    def get(cls, target, extra=""):
        with socket.create_connection(("127.0.0.1", cls.port), timeout=20) as plain:
            with tls_context().wrap_socket(plain) as conn:
                conn.sendall(f"GET {target} HTTP/1.1\r\nx-olvane-token: {cls.token}\r\n{extra}\r\n"
                             .encode())
                data = read_to_end(conn)
        head, _, body = data.partition(b"\r\n\r\n")
        return head.decode() + "\r\n\r\n", body

    def test_a_cloud_file_streams_whole_with_its_hash(self):
        head, body = self.get("/pc-api/stream?path=onedrive%3A%2F%2Fp1", "Range: bytes=0-1\r\n")
        digest = hashlib.sha256(self.picture).hexdigest()
        self.assertEqual(head, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                               f"Content-Length: {len(self.picture)}\r\nCache-Control: no-store\r\n"
                               f"Connection: close\r\nX-File-SHA256: {digest}\r\n\r\n")
        self.assertEqual(body, self.picture)

    def test_refusals(self):
        cases = [
            ("onedrive%3A%2F%2Fz1", 415, "Archivo de nube demasiado grande para vista en RAM"),
            ("gdrive%3A%2F%2Fx", 502, "Google Drive no está conectado"),
        ]
        for path, status, text in cases:
            with self.subTest(path=path):
                head, body = self.get(f"/pc-api/stream?path={path}&hash=1")
                self.assertTrue(head.startswith(f"HTTP/1.1 {status} "), head)
                self.assertEqual(json.loads(body), {"error": text})


if __name__ == "__main__":
    unittest.main()
