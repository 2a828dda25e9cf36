#!/usr/bin/env python3
"""Idle connections against the loopback listeners of one process: the loopback
bridge and the MCP endpoint that olvane-devbridge starts. The process runs with
a low limit of open files, so a few hundred idle sockets, each having sent one
byte of a head and then nothing, would use up its descriptors; a cheap request
to either listener must still be answered at once, and running at the limit
must not fill the log. An idle connection is closed a few seconds after its
accept however it trickles its head."""

import json
import os
import resource
import secrets
import select
import socket
import subprocess
import tempfile
import time
import unittest

BRIDGE = os.environ["OLVANE_DEVBRIDGE"]
FILE_LIMIT = 256
IDLE_PER_LISTENER = 300
CALLS = 5


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def lower_file_limit():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (FILE_LIMIT, hard))


def timed_exchange(port, raw):
    """Sends one request and reads until the server closes: (seconds, status)."""
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=5) as conn:
        conn.sendall(raw)
        data = b""
        try:
            while chunk := conn.recv(65536):
                data += chunk
        except socket.timeout:
            pass
    status = int(data.split(b" ", 2)[1]) if data.startswith(b"HTTP/1.1 ") else 0
    return time.monotonic() - started, status


class ConnectionFlood(unittest.TestCase):
    def setUp(self):
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        data = os.path.join(home.name, "data")
        os.makedirs(os.path.join(data, "Olvane"))
        self.mcp_port = free_port()
        self.mcp_token = secrets.token_hex(32)
        with open(os.path.join(data, "Olvane", "mcp_settings.json"), "w") as settings:
            json.dump({"enabled": True, "port": self.mcp_port, "allow_write": False,
                       "allow_cloud_mobile": False, "token": self.mcp_token}, settings)
        env = {**os.environ, "HOME": home.name, "XDG_DATA_HOME": data,
               "XDG_CONFIG_HOME": os.path.join(home.name, "config")}
        self.process = subprocess.Popen([BRIDGE, "--listen", "127.0.0.1:0"], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, preexec_fn=lower_file_limit)
        self.addCleanup(self.stop)
        line = self.process.stdout.readline()
        self.assertTrue(line.startswith("OLVANE_BRIDGE_URL="), line)
        origin, self.bridge_token = line.strip().split("=", 1)[1].split("/?t=")
        self.bridge_port = int(origin.rsplit(":", 1)[1])
        self.wait_for_mcp()

    def wait_for_mcp(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.mcp_port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        self.fail("the MCP endpoint did not listen")

    def stop(self):
        """Ends the bridge (once); what it wrote to its error stream."""
        if self.process.returncode is None:
            self.process.terminate()
            self.errors = self.process.communicate(timeout=10)[1]
        return self.errors

    def bridge_call(self):
        body = b"{}"
        return (f"POST /ipc/get_index_status HTTP/1.1\r\nHost: 127.0.0.1:{self.bridge_port}\r\n"
                f"Authorization: Bearer {self.bridge_token}\r\nContent-Type: application/json\r\n"
                f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode() + body

    def mcp_health(self):
        return (f"GET /health HTTP/1.1\r\nHost: 127.0.0.1:{self.mcp_port}\r\n"
                f"Authorization: Bearer {self.mcp_token}\r\n\r\n").encode()

    def test_a_head_that_does_not_arrive_is_cut_off(self):
        started = time.monotonic()
        idle = {}
        for name, port in (("bridge", self.bridge_port), ("mcp", self.mcp_port)):
            conn = socket.create_connection(("127.0.0.1", port), timeout=5)
            conn.sendall(b"G")
            idle[conn] = name
        closed_after = {}
        try:
            while idle and time.monotonic() - started < 20:
                readable, _, _ = select.select(list(idle), [], [], 1)
                for conn in readable:
                    try:
                        more = conn.recv(10)
                    except ConnectionResetError:
                        more = b""
                    if more:
                        continue
                    closed_after[idle.pop(conn)] = time.monotonic() - started
                    conn.close()
                for conn in idle:  # one byte a second keeps a per-read timeout at bay
                    try:
                        conn.sendall(b"E")
                    except OSError:
                        pass  # closed: the next select sees it
        finally:
            for conn in idle:
                conn.close()
        for name in ("bridge", "mcp"):
            with self.subTest(listener=name):
                self.assertIn(name, closed_after)
                self.assertLess(closed_after[name], 8)

    def test_idle_connections_delay_no_call(self):
        idle = []
        try:
            for port in (self.bridge_port, self.mcp_port):
                for _ in range(IDLE_PER_LISTENER):
                    conn = socket.create_connection(("127.0.0.1", port), timeout=5)
                    conn.sendall(b"G")
                    idle.append(conn)
            time.sleep(0.5)
            for name, port, request in (("bridge", self.bridge_port, self.bridge_call()),
                                        ("mcp", self.mcp_port, self.mcp_health())):
                for call in range(CALLS):
                    with self.subTest(listener=name, call=call):
                        seconds, status = timed_exchange(port, request)
                        self.assertEqual(status, 200)
                        self.assertLess(seconds, 1.0)
        finally:
            for conn in idle:
                conn.close()
        errors = self.stop()
        self.assertLessEqual(errors.count("accept failed"), 1, errors[-2000:])


if __name__ == "__main__":
    unittest.main()
