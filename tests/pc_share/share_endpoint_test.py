"""The share server over real TLS: certificate and protocol judges (openssl,
curl), the request head table through a python ssl client, and the
connection bounds."""
import collections
import hashlib
import json
import multiprocessing
import os
import queue
import resource
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import unittest


class Host:
    """olvane-share-host, driven line by line."""

    def __init__(self, drives=""):
        self.home = tempfile.mkdtemp(prefix="olvane-share-")
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                   OLVANE_DRIVES=drives)
        self.process = subprocess.Popen([os.environ["OLVANE_SHARE_HOST"]], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def start(self, host="127.0.0.1", transport="usb"):
        words = self.ask(f"start {host} {transport}").split(" ")
        if words[0] != "started":
            raise RuntimeError(" ".join(words))
        return int(words[1]), words[2], words[3]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)
        self.process.stdout.close()
        shutil.rmtree(self.home, ignore_errors=True)


HOST = None
PORT = TOKEN = CERT = None


def setUpModule():
    global HOST, PORT, TOKEN, CERT
    HOST = Host()
    HOST.ask("limits 1500 1500 6")
    PORT, TOKEN, CERT = HOST.start()


def tearDownModule():
    HOST.close()


def tls_context():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    return context


def read_to_end(conn):
    """Everything the host sends until it closes the connection (or resets it)."""
    data = b""
    while True:
        try:
            chunk = conn.recv(65536)
        except (ssl.SSLError, ConnectionResetError):
            return data
        if not chunk:
            return data
        data += chunk


def exchange(raw, port=None, timeout=10):
    """Sends raw bytes over TLS and reads to the end: (status, reason, headers, body),
    status 0 when nothing came back."""
    with socket.create_connection(("127.0.0.1", port or PORT), timeout=timeout) as plain:
        with tls_context().wrap_socket(plain) as conn:
            conn.sendall(raw)
            data = read_to_end(conn)
    if not data:
        return 0, "", {}, b""
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode().split("\r\n")
    _, status, reason = lines[0].split(" ", 2)
    headers = [tuple(line.split(": ", 1)) for line in lines[1:]]
    return int(status), reason, headers, body


def get(target, token=None, method="GET", extra=""):
    token = TOKEN if token is None else token
    raw = f"{method} {target} HTTP/1.1\r\nx-olvane-token: {token}\r\n{extra}\r\n"
    return exchange(raw.encode())


def openssl(*args, stdin=b""):
    return subprocess.run(["openssl", *args], input=stdin, capture_output=True, timeout=30)


def served_certificate(port, *options):
    shown = openssl("s_client", "-connect", f"127.0.0.1:{port}", *options)
    return openssl("x509", "-outform", "DER", stdin=shown.stdout).stdout


class Certificate(unittest.TestCase):
    def test_fingerprint_is_the_sha256_of_the_served_der(self):
        der = served_certificate(PORT)
        self.assertEqual(hashlib.sha256(der).hexdigest(), CERT)
        text = openssl("x509", "-inform", "DER", "-noout", "-text", stdin=der).stdout.decode()
        self.assertIn("ecdsa-with-SHA256", text)
        self.assertIn("prime256v1", text)
        sans = openssl("x509", "-inform", "DER", "-noout", "-ext", "subjectAltName",
                       stdin=der).stdout.decode()
        self.assertIn("DNS:localhost, IP Address:127.0.0.1", sans)

    def test_protocol_versions(self):
        for option, accepted in (("-tls1_2", True), ("-tls1_3", True)):
            with self.subTest(option=option):
                self.assertTrue(served_certificate(PORT, option))
        refused = openssl("s_client", "-connect", f"127.0.0.1:{PORT}", "-tls1_1",
                          "-cipher", "DEFAULT@SECLEVEL=0")
        self.assertFalse(openssl("x509", "-outform", "DER", stdin=refused.stdout).stdout)

    def test_curl_verifies_the_pinned_certificate(self):
        pem = openssl("x509", "-inform", "DER", stdin=served_certificate(PORT)).stdout
        with tempfile.NamedTemporaryFile(suffix=".pem") as ca:
            ca.write(pem)
            ca.flush()
            for name in ("127.0.0.1", "localhost"):
                with self.subTest(name=name):
                    done = subprocess.run(
                        ["curl", "-sS", "--noproxy", "*", "--cacert", ca.name,
                         "-H", f"x-olvane-token: {TOKEN}", f"https://{name}:{PORT}/pc-api/ping"],
                        capture_output=True, timeout=30)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(json.loads(done.stdout)["status"], "ok")

    def test_plain_http_gets_no_reply(self):
        with socket.create_connection(("127.0.0.1", PORT), timeout=10) as conn:
            conn.sendall(b"GET /pc-api/ping HTTP/1.1\r\n\r\n")
            try:
                data = conn.recv(1024)
            except ConnectionResetError:
                data = b""
        self.assertFalse(data.startswith(b"HTTP"))


class Heads(unittest.TestCase):
    def test_replies_by_head(self):
        ok, token_refused, not_found = 200, 403, 404
        padded = f"X-OLVANE-TOKEN:  {TOKEN} \t"
        many = "".join(f"h{i}: v\r\n" for i in range(1, 66)) + f"x-olvane-token: {TOKEN}\r\n"
        cases = [
            (f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", ok),
            (f"get /pc-api/ping HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", not_found),
            (f"HEAD /pc-api/ping HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", not_found),
            (f"GET /pc-api/%70ing HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", not_found),
            (f"GET /pc-api/ping/ HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", not_found),
            (f"GET /pc-api/ping?x HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", ok),
            (f"GET /pc-api/ping HTTP/1.1\r\n{padded}\r\n\r\n", ok),
            (f"GET\u00a0/pc-api/ping\u00a0HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", ok),
            (f"GET /pc-api/ping\r\nx-olvane-token: {TOKEN}\r\n\r\n", ok),
            (f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n"
             "x-olvane-token: nope\r\n\r\n", token_refused),
            (f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: nope\r\n"
             f"x-olvane-token: {TOKEN}\r\n\r\n", ok),
            (f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {TOKEN}0\r\n\r\n", token_refused),
            (f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {TOKEN[:-1]}\r\n\r\n", token_refused),
            (f"GET /nowhere HTTP/1.1\r\nx-olvane-token: x\r\n\r\n", token_refused),
            ("GET /pc-api/ping HTTP/1.1\r\n\r\n", token_refused),
            (f"GET /pc-api/ping HTTP/1.1\r\n{many}\r\n", token_refused),
            ("GET\r\n\r\n", 0),
            ("\r\n", 0),
            ("", 0),
            (f"GET /pc-api/\xff HTTP/1.1\r\nx-olvane-token: {TOKEN}\r\n\r\n", 0),
            (f"GET /pc-api/ping HTTP/1.1\r\nx: {'a' * 16385}\r\n\r\n", 0),
        ]
        for raw, status in cases:
            with self.subTest(raw=raw[:80]):
                data = raw.encode("latin-1" if "\xff" in raw else "utf-8")
                got, reason, headers, body = exchange(data)
                self.assertEqual(got, status, body)

    def test_reply_head_and_bodies(self):
        status, reason, headers, body = get("/pc-api/ping")
        self.assertEqual((status, reason), (200, "OK"))
        self.assertEqual([name for name, _ in headers],
                         ["Content-Type", "Content-Length", "Cache-Control", "Connection"])
        self.assertEqual(dict(headers), {"Content-Type": "application/json; charset=utf-8",
                                         "Content-Length": str(len(body)),
                                         "Cache-Control": "no-store", "Connection": "close"})
        self.assertRegex(body.decode(), r'^\{"includeCloud":false,"pcName":".*",'
                                        r'"scopeMode":"user_and_drives","status":"ok",'
                                        r'"writeEnabled":false\}$')
        refusals = [
            (get("/pc-api/ping", token="bad"), 403, "Forbidden",
             "Token de sesión PC inválido o expirado"),
            (get("/pc-api/ping", method="POST"), 404, "Not Found", "Ruta PC no encontrada"),
        ]
        for (status, reason, headers, body), code, phrase, text in refusals:
            with self.subTest(text=text):
                self.assertEqual((status, reason), (code, phrase))
                self.assertEqual(json.loads(body), {"error": text})
                self.assertEqual(dict(headers)["Connection"], "close")

    def test_disabled_share_refuses_after_the_token(self):
        config = {"enabled": False, "write_enabled": False, "scope_mode": "user_and_drives",
                  "allowed_folders": [], "include_cloud": False}
        self.assertEqual(HOST.ask("config " + json.dumps(config)), "ok")
        try:
            self.assertEqual(json.loads(get("/pc-api/ping")[3]),
                             {"error": "El acceso a esta PC fue desactivado desde Olvane"})
            self.assertEqual(get("/pc-api/ping", token="x")[0], 403)
            self.assertIn("Token", json.loads(get("/pc-api/ping", token="x")[3])["error"])
        finally:
            config["enabled"] = True
            HOST.ask("config " + json.dumps(config))


class Bounds(unittest.TestCase):
    def test_a_stalled_connection_is_closed(self):
        for label, first in (("no handshake", None), ("half a head", b"GET /pc-api/ping")):
            with self.subTest(label=label):
                started = time.monotonic()
                with socket.create_connection(("127.0.0.1", PORT), timeout=10) as plain:
                    if first is None:
                        self.assertEqual(plain.recv(10), b"")
                    else:
                        with tls_context().wrap_socket(plain) as conn:
                            conn.sendall(first)
                            try:
                                self.assertEqual(conn.recv(10), b"")
                            except (ssl.SSLError, ConnectionResetError):
                                pass
                self.assertLess(time.monotonic() - started, 5)

    def test_a_connection_past_the_bound_takes_the_place_of_the_oldest_idle_one(self):
        held = [socket.create_connection(("127.0.0.1", PORT), timeout=10) for _ in range(6)]
        try:
            time.sleep(0.2)
            extra = socket.create_connection(("127.0.0.1", PORT), timeout=10)
            held.append(extra)
            started = time.monotonic()
            try:
                self.assertEqual(held[0].recv(10), b"")
            except ConnectionResetError:
                pass
            self.assertLess(time.monotonic() - started, 1)
            self.assertEqual(get("/pc-api/ping")[0], 200)
        finally:
            for conn in held:
                conn.close()


class IdleFlood(unittest.TestCase):
    """Connections that never start TLS, more of them than the share has
    places, from the phone's own address (as over USB) and from another one,
    while the phone pings with its token: every ping is answered."""

    IDLE = 300
    PINGS = 20

    def setUp(self):
        self.host = Host()
        self.port, self.token, _ = self.host.start()

    def tearDown(self):
        self.host.close()

    def test_the_paired_phone_is_answered_through_idle_connections(self):
        ping = f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {self.token}\r\n\r\n".encode()
        for source in ("127.0.0.1", "127.0.0.2"):
            with self.subTest(idle_from=source):
                idle = []
                try:
                    for _ in range(self.IDLE):
                        idle.append(socket.create_connection(("127.0.0.1", self.port),
                                                             timeout=10,
                                                             source_address=(source, 0)))
                    time.sleep(0.3)
                    statuses = [exchange(ping, port=self.port)[0] for _ in range(self.PINGS)]
                    self.assertEqual(statuses, [200] * self.PINGS)
                finally:
                    for conn in idle:
                        conn.close()


class DelayingRelay:
    """A phone on a slow link: forwards each connection made to `port` to the
    share at `target`, from the `source` address, holding every chunk `delay`
    seconds in each direction. As over a real link, the share sees the
    connection only when its first bytes arrive: the handshake's last
    segment travels with them."""

    def __init__(self, target, source, delay):
        self.target, self.source, self.delay = target, source, delay
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def close(self):
        self.listener.close()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._connect, args=(client,), daemon=True).start()

    def _connect(self, client):
        try:
            first = client.recv(65536)
            time.sleep(self.delay)
            upstream = socket.create_connection(self.target, timeout=30,
                                                source_address=(self.source, 0))
            upstream.sendall(first)
        except OSError:
            client.close()
            return
        for conn in (client, upstream):
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self._pump(client, upstream)
        self._pump(upstream, client)

    def _pump(self, source, sink):
        held = queue.Queue()

        def receive():
            while True:
                try:
                    data = source.recv(65536)
                except OSError:
                    data = b""
                held.put((time.monotonic() + self.delay, data))
                if not data:
                    return

        def send():
            while True:
                due, data = held.get()
                time.sleep(max(0.0, due - time.monotonic()))
                try:
                    if not data:
                        sink.shutdown(socket.SHUT_WR)
                        return
                    sink.sendall(data)
                except OSError:
                    return

        threading.Thread(target=receive, daemon=True).start()
        threading.Thread(target=send, daemon=True).start()


def flood(port, sources, rate, flooding, stop):
    """Opens `rate` silent connections a second to the share, from each of
    `sources` in turn, until `stop` is set; keeps the newest few hundred open.
    Sets `flooding` after the first half second."""
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
    held = collections.deque()
    due = time.monotonic()
    count = 0
    while not stop.is_set():
        conn = socket.socket()
        conn.setblocking(False)
        try:
            conn.bind((sources[count % len(sources)], 0))
            conn.connect_ex(("127.0.0.1", port))
        except OSError:
            pass
        held.append(conn)
        if len(held) > 512:
            held.popleft().close()
        count += 1
        if count == rate // 2:
            flooding.set()
        due += 1 / rate
        time.sleep(max(0.0, due - time.monotonic()))
    for conn in held:
        conn.close()


class ReconnectingFlood(unittest.TestCase):
    """The paired phone on a link with a round trip of 60 ms, while silent
    connections come far faster than the share's places last, from eight
    other addresses or from the phone's own (over USB any local process has
    it): every ping of the phone is answered."""

    PHONE = "127.0.0.2"
    FLOODS = [("other addresses", [f"127.0.0.{n}" for n in range(3, 11)], 2000),
              ("the phone's own address", [PHONE], 1000)]
    PINGS = 10

    def setUp(self):
        self.host = Host()
        self.assertEqual(self.host.ask(f"phone {self.PHONE}"), "ok")
        self.port, self.token, _ = self.host.start("127.0.0.1", "net")
        self.relay = DelayingRelay(("127.0.0.1", self.port), self.PHONE, 0.03)

    def tearDown(self):
        self.relay.close()
        self.host.close()

    def ping(self, raw):
        """The reply's status; 0 when the share closed the connection first."""
        try:
            return exchange(raw, port=self.relay.port, timeout=30)[0]
        except OSError:
            return 0

    def test_the_phone_is_answered_through_a_flood_of_silent_connections(self):
        ping = f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {self.token}\r\n\r\n".encode()
        processes = multiprocessing.get_context("spawn")
        for label, sources, rate in self.FLOODS:
            with self.subTest(flood_from=label):
                flooding, stop = processes.Event(), processes.Event()
                flooder = processes.Process(target=flood, args=(self.port, sources, rate,
                                                                flooding, stop), daemon=True)
                flooder.start()
                try:
                    self.assertTrue(flooding.wait(timeout=60))
                    statuses = [self.ping(ping) for _ in range(self.PINGS)]
                finally:
                    stop.set()
                    flooder.join(timeout=30)
                self.assertEqual(statuses, [200] * self.PINGS)


def refused(host, port):
    try:
        socket.create_connection((host, port), timeout=5).close()
        return False
    except ConnectionRefusedError:
        return True


class Lifecycle(unittest.TestCase):
    """Starts and stops on a host of its own."""

    def setUp(self):
        self.host = Host()

    def tearDown(self):
        self.host.close()

    def test_each_start_has_its_token_and_certificate_and_a_stop_frees_the_port(self):
        port, token, cert = self.host.start()
        self.assertEqual(hashlib.sha256(served_certificate(port)).hexdigest(), cert)
        self.assertEqual(self.host.ask("stop"), "stopped")
        stopped = time.monotonic()
        while not refused("127.0.0.1", port):
            self.assertLess(time.monotonic() - stopped, 0.6)
            time.sleep(0.02)
        again, new_token, new_cert = self.host.start()
        self.assertNotEqual(new_token, token)
        self.assertNotEqual(new_cert, cert)
        self.assertEqual(hashlib.sha256(served_certificate(again)).hexdigest(), new_cert)

    def test_a_held_preferred_port_gives_a_system_port(self):
        holder = socket.socket()
        try:
            holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                holder.bind(("127.0.0.1", 8789))
                holder.listen()
            except OSError:
                pass  # held by someone else already
            port, _, _ = self.host.start()
            self.assertNotEqual(port, 8789)
        finally:
            holder.close()

    def test_a_restart_right_after_a_stop_listens_at_once(self):
        first, _, _ = self.host.start()
        self.host.ask("stop")
        port, token, _ = self.host.start()
        raw = f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {token}\r\n\r\n".encode()
        self.assertEqual(exchange(raw, port=port)[0], 200)
        if port != first:
            time.sleep(0.6)
            self.assertTrue(refused("127.0.0.1", first))

    def test_network_sessions_listen_on_the_address_the_phone_is_told(self):
        port, token, _ = self.host.start("127.0.0.1", "net")
        self.assertTrue(refused("127.0.0.2", port))
        self.host.ask("stop")
        port, token, cert = self.host.start("192.168.49.2", "net")  # not this machine's
        raw = f"GET /pc-api/ping HTTP/1.1\r\nx-olvane-token: {token}\r\n\r\n".encode()
        self.assertEqual(exchange(raw, port=port)[0], 200)
        sans = openssl("x509", "-inform", "DER", "-noout", "-ext", "subjectAltName",
                       stdin=served_certificate(port)).stdout.decode()
        self.assertIn("DNS:localhost, IP Address:127.0.0.1, IP Address:192.168.49.2", sans)


class Browse(unittest.TestCase):
    """Roots and listings over a small tree mapped to T:."""

    @classmethod
    def setUpClass(cls):
        cls.tree = tempfile.mkdtemp(prefix="olvane-share-tree-")
        for folder in ("share/b-folder", "share/AppData", "share/.hidden", "other"):
            os.makedirs(os.path.join(cls.tree, folder))
        for name, size in (("share/a.txt", 3), ("share/c.jpg", 10), ("share/cloud_vault.dpapi", 1)):
            with open(os.path.join(cls.tree, name), "wb") as f:
                f.write(b"x" * size)
        # A folder whose own entry is too large to be read on the connection's
        # thread: its listing goes through the blocking pool.
        os.makedirs(os.path.join(cls.tree, "many", "AppData"))
        for number in range(1200):
            open(os.path.join(cls.tree, "many", f"a-rather-long-file-name-{number:04}.txt"),
                 "w").close()
        cls.host = Host(drives=f"T:={cls.tree}")
        cls.port, cls.token, _ = cls.host.start()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()
        shutil.rmtree(cls.tree, ignore_errors=True)

    def configure(self, **changes):
        config = {"enabled": True, "write_enabled": False, "scope_mode": "user_and_drives",
                  "allowed_folders": [], "include_cloud": False}
        config.update(changes)
        self.assertEqual(self.host.ask("config " + json.dumps(config)), "ok")

    def get(self, target):
        raw = f"GET {target} HTTP/1.1\r\nx-olvane-token: {self.token}\r\n\r\n".encode()
        status, _, _, body = exchange(raw, port=self.port)
        return status, body

    def test_roots_by_scope(self):
        self.configure()
        status, body = self.get("/pc-api/roots")
        self.assertEqual(status, 200)
        roots = json.loads(body)
        self.assertEqual(list(roots), ["pcName", "roots", "writeEnabled"])
        ids = [root["id"] for root in roots["roots"]]
        self.assertNotIn("qa-home", ids)
        drive = next(root for root in roots["roots"] if root["id"] == "drv-T:")
        self.assertEqual(list(drive), ["free_bytes", "id", "kind", "label", "path", "subtitle",
                                       "total_bytes", "used_bytes"])
        self.assertEqual((drive["kind"], drive["path"]), ("drive", "T:\\"))
        self.assertTrue(drive["label"].endswith("(T:)"))
        self.assertTrue(drive["subtitle"].endswith(" \u00b7 T:\\"))

        self.configure(scope_mode="custom_folders",
                       allowed_folders=["T:\\missing", "T:\\share", "T:\\"])
        roots = json.loads(self.get("/pc-api/roots")[1])["roots"]
        self.assertEqual([(r["id"], r["label"], r["path"], r["kind"]) for r in roots],
                         [("custom-1", "share", "T:\\share", "folder"),
                          ("custom-2", "T:\\", "T:\\", "folder")])

    def test_listing(self):
        self.configure(scope_mode="custom_folders", allowed_folders=["T:\\share"],
                       write_enabled=True)
        status, body = self.get("/pc-api/list?path=T%3A%5Cshare&sort=size&dir=desc")
        self.assertEqual(status, 200, body)
        listing = json.loads(body)
        self.assertEqual(list(listing), ["entries", "parent", "path", "totalDirs",
                                         "totalFiles", "writeEnabled"])
        names = [entry["name"] for entry in listing["entries"]]
        self.assertEqual(names, ["b-folder", "c.jpg", "a.txt"])  # AppData and the vault dropped
        self.assertEqual((listing["totalDirs"], listing["totalFiles"]), (2, 3))
        self.assertEqual((listing["path"], listing["parent"], listing["writeEnabled"]),
                         ("T:\\share", "T:\\", True))
        self.assertEqual(list(listing["entries"][1]),
                         sorted(listing["entries"][1]))
        cases = [
            ("/pc-api/list?path=T%3A%5Cother", 403,
             "Ruta fuera de las carpetas autorizadas para el móvil"),
            ("/pc-api/list?path=T%3A%5Cshare%5CAppData", 403,
             "Acceso bloqueado a carpeta protegida del sistema"),
            ("/pc-api/list?path=T%3A%5Cshare%5C..%5Cother", 403,
             "Ruta fuera de las carpetas autorizadas para el móvil"),
            ("/pc-api/list?path=T%3A%5Cnope", 403, "Ruta no encontrada o inaccesible en la PC"),
            ("/pc-api/list", 403, "Ruta vacía"),
            ("/pc-api/list?path=gdrive%3A%2F%2Froot", 403,
             "Acceso a la nube desde móvil desactivado"),
        ]
        for target, code, text in cases:
            with self.subTest(target=target):
                status, body = self.get(target)
                self.assertEqual((status, json.loads(body)), (code, {"error": text}))
        self.configure(include_cloud=True)
        self.assertEqual(self.get("/pc-api/list?path=onedrive%3A%2F%2Froot"),
                         (502, b'{"error":"OneDrive no est\xc3\xa1 conectado"}'))

    def test_listing_of_a_large_folder(self):
        self.assertGreater(os.stat(os.path.join(self.tree, "many")).st_size, 16 * 1024)
        self.configure()
        status, body = self.get("/pc-api/list?path=T%3A%5Cmany&dir=desc")
        self.assertEqual(status, 200, body)
        listing = json.loads(body)
        names = [entry["name"] for entry in listing["entries"]]
        self.assertEqual(names, [f"a-rather-long-file-name-{number:04}.txt"
                                 for number in reversed(range(1200))])  # AppData dropped
        self.assertEqual((listing["totalDirs"], listing["totalFiles"]), (1, 1200))


if __name__ == "__main__":
    unittest.main()
