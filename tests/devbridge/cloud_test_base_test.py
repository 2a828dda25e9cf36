#!/usr/bin/env python3
"""The loopback bridge's cloud test hook, end to end: olvane-devbridge started
with --test-hooks and OLVANE_TEST_CLOUD_BASE at the cloud fake signs in with a
pasted token and lists a folder, every request reaching the fake; started
without --test-hooks it ignores the variable and the fake sees nothing."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE = os.path.join(HERE, "..", "fakes", "cloud_fake.py")
BRIDGE = os.environ["OLVANE_DEVBRIDGE"]
NO_PROXY = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def post(url, body, headers=None):
    request = urllib.request.Request(url, data=json.dumps(body).encode(), method="POST",
                                     headers={"Content-Type": "application/json", **(headers or {})})
    with NO_PROXY.open(request, timeout=30) as answer:
        return json.loads(answer.read())


def get(url):
    with NO_PROXY.open(url, timeout=30) as answer:
        return json.loads(answer.read())


class Bridge:
    def __init__(self, home, env, hooks):
        args = [BRIDGE, "--listen", "127.0.0.1:0"] + (["--test-hooks"] if hooks else [])
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, text=True)
        for line in self.process.stdout:
            if line.startswith("OLVANE_BRIDGE_URL="):
                url = line.strip().split("=", 1)[1]
                break
        else:
            raise RuntimeError("the bridge printed no address")
        self.origin, self.token = url.split("/?t=")

    def call(self, command, args):
        return post(f"{self.origin}/ipc/{command}", args,
                    {"Authorization": "Bearer " + self.token})

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class CloudTestBase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fake = subprocess.Popen([sys.executable, FAKE], stdout=subprocess.PIPE, text=True)
        cls.port = int(cls.fake.stdout.readline())

    @classmethod
    def tearDownClass(cls):
        cls.fake.terminate()
        cls.fake.wait(timeout=10)

    def start(self, session, hooks):
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        base = f"http://127.0.0.1:{self.port}/s/{session}"
        env = {**os.environ, "HOME": home.name, "XDG_DATA_HOME": os.path.join(home.name, "data"),
               "XDG_CONFIG_HOME": os.path.join(home.name, "config"),
               "OLVANE_TEST_CLOUD_BASE": base}
        bridge = Bridge(home.name, env, hooks)
        self.addCleanup(bridge.stop)
        return bridge, base

    def test_sign_in_and_listing_reach_the_fake(self):
        bridge, base = self.start("hooks", hooks=True)
        post(f"{base}/_control/graph", [
            {"id": "D1", "name": "Documentos", "folder": {"childCount": 1}},
            {"id": "F1", "name": "notas.txt", "size": 12, "file": {"mimeType": "text/plain"}},
        ])
        signed = bridge.call("cloud_connect_token",
                             {"provider": "onedrive", "accessToken": " Bearer tok-bridge ",
                              "rememberSession": False})
        self.assertEqual(signed["ok"]["connected"], True, signed)
        self.assertEqual(signed["ok"]["email"], "ana@example.com")
        listed = bridge.call("cloud_list_directory",
                             {"path": "onedrive://root", "sortBy": "name", "sortDir": "asc"})
        entries = [(e["name"], e["path"], e["is_dir"]) for e in listed["ok"]["listing"]["entries"]]
        self.assertEqual(entries, [("Documentos", "onedrive://D1", True),
                                   ("notas.txt", "onedrive://F1", False)])
        log = get(f"{base}/_control/log")
        self.assertEqual([entry["path"] for entry in log],
                         ["/v1.0/me/drive", "/v1.0/me/drive/root/children"])
        for entry in log:
            self.assertIn(["Authorization", "Bearer tok-bridge"], entry["headers"])

    def test_without_the_hooks_the_base_is_ignored(self):
        bridge, base = self.start("no-hooks", hooks=False)
        accounts = bridge.call("cloud_get_accounts", {})
        self.assertEqual([a["connected"] for a in accounts["ok"]], [False, False])
        listed = bridge.call("cloud_list_directory",
                             {"path": "gdrive://root", "sortBy": "name", "sortDir": "asc"})
        self.assertEqual(listed, {"err": "Google Drive no está conectado"})
        self.assertEqual(get(f"{base}/_control/log"), [])


if __name__ == "__main__":
    unittest.main()
