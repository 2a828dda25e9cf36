"""Raw JSON-RPC tool calls: the argument rules, their reading order and the
two permission switches, one table against a host with both switches off and
one with both on."""
import json
import os
import urllib.request
import unittest

from raw_endpoint_test import Host

CLOSED = None
OPEN = None
WRITE_OFF = "Operaciones de escritura deshabilitadas en configuración MCP"
CLOUD_OFF = "Acceso a Nube/Móvil deshabilitado en configuración MCP"


def setUpModule():
    global CLOSED, OPEN
    CLOSED = Host()
    OPEN = Host(allow_write=True, allow_cloud_mobile=True)
    many = os.path.join(OPEN.home, "many")
    os.makedirs(many)
    for i in range(501):
        open(os.path.join(many, f"f{i:03}"), "w").close()
    with open(os.path.join(CLOSED.home, "a.txt"), "w") as f:
        f.write("hola")


def tearDownModule():
    CLOSED.stop()
    OPEN.stop()


def win(posix):
    return "C:" + posix.replace("/", "\\")


def call_tool(host, params):
    """(is_error, text) of one tools/call with `params` as sent."""
    body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                       "params": params}).encode()
    req = urllib.request.Request(f"http://127.0.0.1:{host.port}/mcp", data=body, method="POST",
                                 headers={"Authorization": "Bearer " + host.token,
                                          "Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=20) as reply:
        result = json.loads(reply.read())["result"]
    return result["isError"], result["content"][0]["text"]


class ToolArguments(unittest.TestCase):
    def run_table(self, host, cases):
        for name, params, expected in cases:
            with self.subTest(name):
                is_error, text = call_tool(host, params)
                if isinstance(expected, str):
                    self.assertTrue(is_error, text)
                    self.assertEqual(text, expected)
                else:
                    self.assertFalse(is_error, text)
                    value = json.loads(text)
                    for key, wanted in expected.items():
                        self.assertEqual(value[key] if key != "len" else len(value), wanted)

    def test_switches_off(self):
        local = win(os.path.join(CLOSED.home, "a.txt"))
        self.run_table(CLOSED, [
            ("trash gated before its missing paths",
             {"name": "olvane_trash_files"}, WRITE_OFF),
            ("grouping gated before its arguments",
             {"name": "olvane_group_into_folder", "arguments": {"parent": 5}}, WRITE_OFF),
            ("rename execution gated before its arguments",
             {"name": "olvane_bulk_rename_execute", "arguments": {"paths": "x"}}, WRITE_OFF),
            ("cloud and phone gated before the action",
             {"name": "olvane_cloud_and_mobile", "arguments": {}}, CLOUD_OFF),
            ("preview reads path before the gate",
             {"name": "olvane_preview_file", "arguments": {}},
             "Falta parámetro requerido 'path'"),
            ("preview of a Google Drive path", {"name": "olvane_preview_file",
                                                "arguments": {"path": "gdrive://abc"}}, CLOUD_OFF),
            ("preview of a OneDrive path with a leading blank",
             {"name": "olvane_preview_file", "arguments": {"path": " onedrive://abc"}}, CLOUD_OFF),
            ("preview of a phone path", {"name": "olvane_preview_file",
                                         "arguments": {"path": "mirtal://"}}, CLOUD_OFF),
            ("a local preview needs no switch",
             {"name": "olvane_preview_file", "arguments": {"path": local}},
             {"text_content": "hola"}),
            ("rename preview needs no switch",
             {"name": "olvane_bulk_rename_preview", "arguments": {"paths": [local]}}, {"len": 1}),
            ("the app context reports the switches",
             {"name": "olvane_get_app_context"},
             {"mcp_permissions": {"allow_cloud_mobile": False, "allow_write": False}}),
        ])

    def test_switches_on(self):
        many = win(os.path.join(OPEN.home, "many"))

        def listing(limit):
            return {"name": "olvane_list_dir", "arguments": {"path": many, "limit": limit}}
        self.run_table(OPEN, [
            ("limit -5", listing(-5), {"returned": 200, "truncated": True, "total_files": 501}),
            ("limit 10.5", listing(10.5), {"returned": 200}),
            ("limit as a string", listing("20"), {"returned": 200}),
            ("limit 0", listing(0), {"returned": 1}),
            ("limit 1000", listing(1000), {"returned": 500, "truncated": True}),
            ("path of blanks", {"name": "olvane_list_dir", "arguments": {"path": "   "}},
             "Falta parámetro requerido 'path'"),
            ("path as a number", {"name": "olvane_list_dir", "arguments": {"path": 5}},
             "Falta parámetro requerido 'path'"),
            ("arguments as a string", {"name": "olvane_list_dir", "arguments": many},
             "Falta parámetro requerido 'path'"),
            ("arguments as an array", {"name": "olvane_file_hashes", "arguments": [many]},
             "Falta parámetro requerido 'path'"),
            ("arguments null", {"name": "olvane_get_app_context", "arguments": None},
             {"mcp_permissions": {"allow_cloud_mobile": True, "allow_write": True}}),
            ("paths holding \"\", 5 and \" x \"",
             {"name": "olvane_bulk_rename_preview", "arguments": {"paths": ["", 5, " x "]}},
             {"len": 1}),
            ("paths as a string", {"name": "olvane_trash_files", "arguments": {"paths": many}},
             "Falta arreglo requerido 'paths'"),
            ("paths empty", {"name": "olvane_trash_files", "arguments": {"paths": []}},
             "El arreglo 'paths' no puede estar vacío"),
            ("grouping reads parent first", {"name": "olvane_group_into_folder",
                                             "arguments": {"paths": [], "folder_name": "g"}},
             "Falta parámetro requerido 'parent'"),
            ("then folder_name", {"name": "olvane_group_into_folder",
                                  "arguments": {"parent": many, "folder_name": " "}},
             "Falta parámetro requerido 'folder_name'"),
            ("then paths", {"name": "olvane_group_into_folder",
                            "arguments": {"parent": many, "folder_name": "g"}},
             "Falta arreglo requerido 'paths'"),
            ("action Status", {"name": "olvane_cloud_and_mobile",
                               "arguments": {"action": "Status"}}, "Acción desconocida: Status"),
            ("action with a leading blank", {"name": "olvane_cloud_and_mobile",
                                             "arguments": {"action": " status"}},
             "Acción desconocida:  status"),
            ("action missing", {"name": "olvane_cloud_and_mobile", "arguments": {"action": ""}},
             "Falta parámetro requerido 'action'"),
            ("a name in other case", {"name": "OLVANE_LIST_DIR", "arguments": {"path": many}},
             "Herramienta desconocida: OLVANE_LIST_DIR"),
            ("no name", {}, "Herramienta desconocida: "),
            ("search limit 0", {"name": "olvane_search",
                                "arguments": {"query": "f000", "root": many, "limit": 0}},
             {"total_matches": 1}),
            ("search min_size above every file", {"name": "olvane_search",
                                                  "arguments": {"query": "f", "root": many,
                                                                "min_size": 1}},
             {"total_matches": 0}),
        ])


if __name__ == "__main__":
    unittest.main()
