"""The MCP endpoint's HTTP and JSON-RPC edges over raw sockets and curl."""
import json
import os
import secrets
import shutil
import socket
import subprocess
import tempfile
import time
import unittest


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Host:
    def __init__(self, allow_write=False, allow_cloud_mobile=False):
        self.home = tempfile.mkdtemp(prefix="olvane-mcp-")
        data = os.path.join(self.home, "data")
        os.makedirs(os.path.join(data, "Olvane"))
        self.port = free_port()
        self.token = secrets.token_hex(32)
        settings = {"enabled": True, "port": self.port, "allow_write": allow_write,
                    "allow_cloud_mobile": allow_cloud_mobile, "token": self.token}
        with open(os.path.join(data, "Olvane", "mcp_settings.json"), "w") as f:
            json.dump(settings, f)
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=data)
        self.process = subprocess.Popen([os.environ["OLVANE_MCP_HOST"]], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("ready "):
            raise RuntimeError("host: " + line)

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=20)
        shutil.rmtree(self.home, ignore_errors=True)


HOST = None


def setUpModule():
    global HOST
    HOST = Host()


def tearDownModule():
    HOST.stop()


def exchange(raw, timeout=10, then=None):
    """Sends `raw` bytes (and `then` a moment later), reads to the end:
    (status, status line, headers, body)."""
    with socket.create_connection(("127.0.0.1", HOST.port), timeout=timeout) as conn:
        conn.sendall(raw)
        if then is not None:
            time.sleep(0.3)
            conn.sendall(then)
        data = b""
        while True:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode().split("\r\n")
    status = int(lines[0].split(" ")[1]) if lines[0] else 0
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(": ")
        headers[name] = value
    return status, lines[0], headers, body


def request(method="POST", target="/mcp", body=b"", host=None, headers=None, auth=True):
    lines = [f"{method} {target} HTTP/1.1"]
    lines.append("Host: " + (host if host is not None else f"127.0.0.1:{HOST.port}"))
    if auth is True:
        lines.append("Authorization: Bearer " + HOST.token)
    elif auth:
        lines.append("Authorization: " + auth)
    for header in headers or []:
        lines.append(header)
    if body and not any(h.lower().startswith(("content-length", "transfer-encoding"))
                        for h in headers or []):
        lines.append(f"Content-Length: {len(body)}")
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def rpc(message):
    status, _, _, body = exchange(request(body=json.dumps(message).encode()))
    return status, body


class Guards(unittest.TestCase):
    def test_guards_and_routes(self):
        p = HOST.port
        wrong = HOST.token[:-1] + ("1" if HOST.token.endswith("0") else "0")
        cases = [
            ("any Origin, even empty", request("GET", "/health", headers=["Origin:"]), 403),
            ("Origin with the right token", request("GET", "/health",
                                                    headers=["Origin: http://127.0.0.1"]), 403),
            ("LOCALHOST:P", request("GET", "/health", host=f"LOCALHOST:{p}"), 200),
            ("localhost without port", request("GET", "/health", host="localhost"), 403),
            ("[::1]:P", request("GET", "/health", host=f"[::1]:{p}"), 403),
            ("no Host", b"GET /health HTTP/1.1\r\nAuthorization: Bearer " +
             HOST.token.encode() + b"\r\n\r\n", 403),
            ("bearer in lower case", request("GET", "/health", auth="bearer " + HOST.token), 401),
            ("last character changed", request("GET", "/health", auth="Bearer " + wrong), 401),
            ("no token", request("GET", "/health", auth=None), 401),
            ("get /health", request("get", "/health"), 200),
            ("/Health", request("GET", "/Health"), 404),
            ("GET /mcp", request("GET", "/mcp"), 405),
            ("/mcp?x=1", request("POST", "/mcp?x=1", body=b'{"id":1,"method":"ping"}'), 200),
            ("DELETE /mcp", request("DELETE", "/mcp"), 404),
            ("Content-Length abc", request(headers=["Content-Length: abc"], body=b"{}"), 400),
            ("chunked", request(headers=["Transfer-Encoding: chunked"],
                                body=b"2\r\n{}\r\n0\r\n\r\n"), 400),
            ("last Host wins", request("GET", "/health",
                                       headers=[f"Host: evil:{p}"]), 403),
        ]
        for name, raw, status in cases:
            with self.subTest(name):
                self.assertEqual(exchange(raw)[0], status)

    def test_refusal_heads_and_bodies(self):
        status, line, headers, body = exchange(request("GET", "/health", auth=None))
        self.assertEqual(line, "HTTP/1.1 401 Unauthorized")
        self.assertEqual(headers["WWW-Authenticate"], "Bearer")
        self.assertEqual(headers["Content-Type"], "application/json")
        self.assertEqual(headers["Connection"], "close")
        self.assertEqual(body, b'{"error":"unauthorized"}')
        status, line, headers, body = exchange(request("GET", "/mcp"))
        self.assertEqual(line, "HTTP/1.1 405 Method Not Allowed")
        self.assertEqual(headers["Allow"], "POST")
        self.assertEqual(body, b'{"error":"SSE stream not opened; use POST /mcp"}')
        status, line, headers, body = exchange(request(body=b"nope"))
        self.assertEqual(body, '{"error":{"code":-32700,"message":"JSON inválido"},'
                               '"id":null,"jsonrpc":"2.0"}'.encode())

    def test_health_is_the_status(self):
        status, _, _, body = exchange(request("GET", "/health"))
        health = json.loads(body)
        self.assertEqual(list(health), ["running", "endpoint_url", "config_file_path",
                                        "registered_in_antigravity", "config", "tool_count",
                                        "recent_logs"])
        self.assertTrue(health["running"])
        self.assertEqual(health["config"]["token"], HOST.token)

    def test_size_limits(self):
        start = request("GET", "/health")[:-2] + b"X-Pad: "
        def head_of(size):
            return start + b"a" * (size - len(start))
        # 32,768 bytes without the head's end are read on; one more is refused.
        self.assertEqual(exchange(head_of(32768), then=b"\r\n\r\n")[0], 200)
        status, line, _, body = exchange(head_of(32769))
        self.assertEqual((status, body), (431, b'{"error":"headers too large"}'))
        self.assertEqual(line, "HTTP/1.1 431 Request Header Fields Too Large")
        big = request(headers=["Content-Length: 2097153"], auth=None)
        status, line, _, body = exchange(big)
        self.assertEqual((status, body), (413, b'{"error":"payload too large"}'))
        self.assertEqual(line, "HTTP/1.1 413 Payload Too Large")
        # 2 MiB exactly is read and judged by the guards.
        exact = request(headers=["Content-Length: 2097152"], auth=None) + b" " * 2097152
        self.assertEqual(exchange(exact)[0], 401)

    def test_one_request_per_connection(self):
        one = request(body=b'{"id":1,"method":"ping"}')
        status, _, _, body = exchange(one + one)
        self.assertEqual(body, b'{"id":1,"jsonrpc":"2.0","result":{}}')

    def test_curl_sees_a_plain_json_reply(self):
        out = subprocess.run(
            ["curl", "-s", "-i", "-H", "Authorization: Bearer " + HOST.token,
             "-H", "Content-Type: application/json", "--data", '{"id":"a","method":"ping"}',
             f"http://127.0.0.1:{HOST.port}/mcp"],
            capture_output=True, check=True).stdout
        self.assertTrue(out.startswith(b"HTTP/1.1 200 OK\r\n"))
        self.assertTrue(out.endswith(b'\r\n\r\n{"id":"a","jsonrpc":"2.0","result":{}}'))


class JsonRpc(unittest.TestCase):
    def test_messages(self):
        cases = [
            ("number id", {"id": 7, "method": "ping"}, 200, {"id": 7, "jsonrpc": "2.0", "result": {}}),
            ("null id", {"id": None, "method": "ping"}, 200, {"id": None, "jsonrpc": "2.0", "result": {}}),
            ("string id", {"id": "x", "method": "ping"}, 200, {"id": "x", "jsonrpc": "2.0", "result": {}}),
            ("object id", {"id": {"a": [1]}, "method": "ping"}, 200,
             {"id": {"a": [1]}, "jsonrpc": "2.0", "result": {}}),
            ("jsonrpc 1.0", {"jsonrpc": "1.0", "id": 1, "method": "ping"}, 200,
             {"id": 1, "jsonrpc": "2.0", "result": {}}),
            ("no id", {"method": "ping"}, 202, None),
            ("notification with id", {"id": 1, "method": "notifications/initialized"}, 202, None),
            ("a number", 5, 202, None),
            ("empty batch", [], 202, None),
            ("Ping", {"id": 1, "method": "Ping"}, 200,
             {"error": {"code": -32601, "message": "Método MCP no soportado: Ping"},
              "id": 1, "jsonrpc": "2.0"}),
            ("no method", {"id": 1}, 200,
             {"error": {"code": -32601, "message": "Método MCP no soportado: "},
              "id": 1, "jsonrpc": "2.0"}),
            ("prompts/list", {"id": 1, "method": "prompts/list"}, 200,
             {"error": {"code": -32601, "message": "Método MCP no soportado: prompts/list"},
              "id": 1, "jsonrpc": "2.0"}),
            ("resource with capital S", {"id": 1, "method": "resources/read",
                                         "params": {"uri": "olvane://System"}}, 200,
             {"error": {"code": -32602, "message": "Recurso desconocido: olvane://System"},
              "id": 1, "jsonrpc": "2.0"}),
            ("resource without params", {"id": 1, "method": "resources/read"}, 200,
             {"error": {"code": -32602, "message": "Recurso desconocido: "},
              "id": 1, "jsonrpc": "2.0"}),
            ("mixed batch", [{"id": 1, "method": "ping"}, {"method": "notifications/x"},
                             {"id": 2, "method": "ping"}], 200,
             [{"id": 1, "jsonrpc": "2.0", "result": {}}, {"id": 2, "jsonrpc": "2.0", "result": {}}]),
        ]
        for name, message, status, reply in cases:
            with self.subTest(name):
                got_status, body = rpc(message)
                self.assertEqual(got_status, status)
                self.assertEqual(json.loads(body) if body else None, reply)

    def test_deep_nesting_is_refused_as_unparsable(self):
        status, body = exchange(request(body=b'{"id":' + b"[" * 100000 + b"]" * 100000 +
                                        b',"method":"ping"}'))[0::3]
        self.assertEqual(status, 400)
        self.assertEqual(rpc({"id": 1, "method": "ping"})[0], 200)

    def test_initialize_members_in_order(self):
        status, body = rpc({"id": 1, "method": "initialize", "params": {"protocolVersion": "x"}})
        result = json.loads(body)["result"]
        self.assertEqual(list(result), ["capabilities", "instructions", "protocolVersion",
                                        "serverInfo"])
        self.assertEqual(result["protocolVersion"], "2025-03-26")


if __name__ == "__main__":
    unittest.main()
