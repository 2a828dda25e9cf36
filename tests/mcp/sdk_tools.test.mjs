// The 14 tools through the official MCP TypeScript SDK client, on a small
// fixture tree, with both switches on. Hashes are judged by b3sum and
// sha256sum, the Trash by trash-cli, the rename undo by the command bridge.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { startCloudFake, startHost, startPhoneFake } from "./host.mjs";

let host;
let cloud;
let client;
let tree;
// The fake adb on the PATH logs every run; the status never runs it.
const adbLogFolder = mkdtempSync(join(tmpdir(), "olvane-fake-adb-"));
const adbLog = join(adbLogFolder, "runs");
const fakes = fileURLToPath(new URL("../fakes", import.meta.url));

const win = (posix) => "C:" + posix.replaceAll("/", "\\");
const entryKeys = [
  "category", "created_ms", "extension", "is_dir", "is_hidden", "is_readonly",
  "is_symlink", "is_system", "modified_ms", "name", "path", "size",
];

function makeTree(root) {
  mkdirSync(join(root, "sub"), { recursive: true });
  writeFileSync(join(root, "a.txt"), "hola\n");
  writeFileSync(join(root, "sub", "c.md"), "# c\n");
  const twin = Buffer.alloc(3000, 7);
  writeFileSync(join(root, "dup1.bin"), twin);
  writeFileSync(join(root, "sub", "dup2.bin"), twin);
  mkdirSync(join(root, "many"));
  for (let i = 0; i < 250; i++) writeFileSync(join(root, "many", `f${String(i).padStart(3, "0")}`), "");
  writeFileSync(Buffer.from(join(root, "bad") + "\xff.txt", "latin1"), "x");
  execFileSync("mkfifo", [join(root, "pipe")]);
}

before(async () => {
  cloud = await startCloudFake();
  host = await startHost({
    allowWrite: true,
    allowCloudMobile: true,
    env: { PATH: `${fakes}:${process.env.PATH}`, FAKE_ADB_LOG: adbLog, OLVANE_TEST_CLOUD_BASE: cloud.base },
  });
  tree = join(host.home, "tree");
  makeTree(tree);
  client = new Client({ name: "olvane-tests", version: "1.0.0" });
  await client.connect(
    new StreamableHTTPClientTransport(new URL(host.url), {
      requestInit: { headers: { Authorization: "Bearer " + host.token } },
    }),
  );
});
after(async () => {
  await client?.close();
  await host?.stop();
  await cloud?.stop();
  rmSync(adbLogFolder, { recursive: true, force: true });
});

// The parsed result of a call that succeeded, or the text of one that failed.
async function call(name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.content.length, 1);
  const { text } = result.content[0];
  if (result.isError) return { error: text };
  assert.match(text, /^[[{]\n {2}\S/, "indented by two spaces");
  return JSON.parse(text);
}

test("app context and system information", async () => {
  const context = await call("olvane_get_app_context", {});
  assert.deepEqual(Object.keys(context), ["index_status", "mcp_permissions", "ui"]);
  assert.deepEqual(context.mcp_permissions, { allow_cloud_mobile: true, allow_write: true });
  assert.deepEqual(context.ui, {
    active_pane: "left", left_path: "olvane://home", right_path: "C:\\",
    selected_paths: [], split_view: false,
  });
  assert.deepEqual(Object.keys(context.index_status), [
    "engine", "from_cache", "indexed_count", "indexing", "last_indexed_ms", "mft_available", "roots",
  ]);
  const info = await call("olvane_system_info", {});
  assert.equal(info.drives[0].letter, "C:");
  assert.equal(info.home_dir, win(host.home));
});

test("list_dir: sorted entries, the limit and totals over the whole folder", async () => {
  const listing = await call("olvane_list_dir", { path: win(tree) });
  assert.deepEqual(Object.keys(listing), [
    "elapsed_us", "entries", "parent", "path", "returned", "total_dirs", "total_files",
    "total_size", "truncated",
  ]);
  assert.deepEqual(listing.entries.map((e) => e.name), [
    "many", "sub", "a.txt", "bad\ufffd.txt", "dup1.bin", "pipe",
  ]);
  assert.deepEqual(Object.keys(listing.entries[0]), entryKeys);
  assert.equal(listing.entries[0].category, "folder");
  assert.equal(listing.parent, win(host.home));
  assert.equal(listing.returned, 6);
  assert.equal(listing.truncated, false);

  const cases = [
    [undefined, 200, true], [0, 1, true], [1000, 250, false], [-5, 200, true], [10.5, 200, true],
    ["20", 200, true], [249, 249, true],
  ];
  for (const [limit, returned, truncated] of cases) {
    const many = await call("olvane_list_dir", { path: win(join(tree, "many")), limit, sort_dir: "desc" });
    assert.equal(many.returned, returned, `limit ${limit}`);
    assert.equal(many.entries.length, returned);
    assert.equal(many.truncated, truncated);
    assert.equal(many.total_files, 250);
    assert.equal(many.entries[0].name, "f249");
  }
});

test("search, duplicates and disk usage over the tree", async () => {
  const found = await call("olvane_search", { query: "c.md", root: win(tree) });
  assert.deepEqual(Object.keys(found), ["elapsed_us", "engine", "indexed_count", "items", "total_matches"]);
  const hit = found.items.find((item) => item.name === "c.md");
  assert.equal(hit.path, win(join(tree, "sub", "c.md")));
  assert.deepEqual(Object.keys(hit), [
    "category", "extension", "is_dir", "modified_ms", "name", "parent", "path", "score", "size",
  ]);
  const bad = await call("olvane_search", { query: "(", use_regex: true });
  assert.match(bad.error, /^Regex inválido: /);

  const report = await call("olvane_find_duplicates", { root: win(tree) });
  assert.equal(report.duplicate_groups.length, 1);
  const [group] = report.duplicate_groups;
  const b3 = execFileSync("b3sum", ["--no-names", join(tree, "dup1.bin")]).toString().trim();
  assert.equal(group.hash, b3);
  assert.deepEqual(group.files.map((f) => f.name).sort(), ["dup1.bin", "dup2.bin"]);
  assert.equal(group.wasted_bytes, 3000);
  assert.equal((await call("olvane_find_duplicates", { root: win(tree), min_size_bytes: 4000 }))
    .duplicate_groups.length, 0);
  assert.equal((await call("olvane_find_duplicates", { root: win(tree), max_depth: 1 }))
    .duplicate_groups.length, 0);
  assert.equal((await call("olvane_find_duplicates", { root: win(join(tree, "nada")) })).error,
    `La ruta '${win(join(tree, "nada"))}' no existe`);

  const usage = await call("olvane_disk_usage", { root: win(tree), max_depth: 9 });
  assert.deepEqual(Object.keys(usage), ["children", "elapsed_ms", "root", "total_dirs", "total_files", "total_size"]);
  const sub = usage.children.find((node) => node.name === "sub");
  assert.deepEqual(Object.keys(sub), [
    "children", "dir_count", "file_count", "is_dir", "name", "path", "percent", "size",
  ]);
  assert.equal(sub.size, 3004);
  assert.ok(sub.children.length > 0);
  const shallow = await call("olvane_disk_usage", { root: win(tree), max_depth: 0 });
  assert.ok(shallow.children.every((node) => node.children.length === 0));
});

test("hashes and previews; a FIFO or a device answers at once", async () => {
  const file = join(tree, "a.txt");
  const hashes = await call("olvane_file_hashes", { path: win(file) });
  assert.deepEqual(Object.keys(hashes), ["blake3", "elapsed_ms", "sha256"]);
  assert.equal(hashes.blake3, execFileSync("b3sum", ["--no-names", file]).toString().trim());
  assert.equal(hashes.sha256, execFileSync("sha256sum", [file]).toString().split(" ")[0]);

  const preview = await call("olvane_preview_file", { path: win(file) });
  assert.equal(preview.kind, "text");
  assert.equal(preview.text_content, "hola\n");
  assert.equal(preview.archive_entries, null);
  assert.equal(preview.image_width, null);

  for (const special of [win(join(tree, "pipe")), "C:\\dev\\zero"]) {
    const started = Date.now();
    assert.match((await call("olvane_file_hashes", { path: special })).error,
      /^No se pudo abrir archivo: /, special);
    const seen = await call("olvane_preview_file", { path: special });
    assert.equal(seen.kind, "binary", special);
    assert.equal(seen.text_content, null);
    assert.ok(Date.now() - started < 3000, `${special} answered at once`);
  }
});

test("open_in_app: the event for the page, then the confirmation", async () => {
  const file = win(join(tree, "a.txt"));
  const cases = [
    [{ path: file }, { path: win(tree), select_path: file }],
    [{ path: file, select_path: "  " }, { path: win(tree), select_path: file }],
    [{ path: win(tree), select_path: file }, { path: win(tree), select_path: file }],
    [{ path: "C:\\" }, { path: "C:\\", select_path: null }],
    [{ path: "C:\\no\\existe.txt" }, { path: "C:\\no\\existe.txt", select_path: null }],
  ];
  for (const [args, expected] of cases) {
    const before = host.events.length;
    assert.deepEqual(await call("olvane_open_in_app", args), { opened: true, ...expected });
    const opened = async () => host.events.slice(before).find((e) => e.name === "open-external-path");
    let event;
    for (let i = 0; i < 100 && !(event = await opened()); i++) await new Promise((r) => setTimeout(r, 20));
    assert.deepEqual(event?.payload, expected);
  }
});

test("grouping, renaming with its undo through the bridge, and the Trash", async () => {
  const work = join(tree, "work");
  mkdirSync(work);
  for (const name of ["g1.txt", "g2.txt", "r1.txt", "r2.txt", "t.txt"]) writeFileSync(join(work, name), name);

  const folder = await call("olvane_group_into_folder", {
    parent: win(work), folder_name: " grupo ", paths: [win(join(work, "g1.txt")), win(join(work, "g2.txt"))],
  });
  assert.deepEqual(Object.keys(folder), entryKeys);
  assert.equal(folder.path, win(join(work, "grupo")));
  assert.deepEqual(readdirSync(join(work, "grupo")).sort(), ["g1.txt", "g2.txt"]);

  const paths = [win(join(work, "r1.txt")), win(join(work, "r2.txt"))];
  const rows = await call("olvane_bulk_rename_preview", { paths, find: "R", replace: "s" });
  assert.deepEqual(rows, [
    { changed: true, conflict: false, error: null, new_name: "s1.txt", original_name: "r1.txt", original_path: paths[0] },
    { changed: true, conflict: false, error: null, new_name: "s2.txt", original_name: "r2.txt", original_path: paths[1] },
  ]);
  assert.ok(existsSync(join(work, "r1.txt")), "a preview changes nothing");

  const done = await call("olvane_bulk_rename_execute", { paths, find: "r", replace: "s" });
  assert.deepEqual(Object.keys(done), ["id", "renamed_count"]);
  assert.equal(done.renamed_count, 2);
  assert.ok(existsSync(join(work, "s1.txt")) && !existsSync(join(work, "r1.txt")));
  assert.deepEqual(await host.call("undo_bulk_rename", { batchId: done.id }), { ok: 2 });
  assert.ok(existsSync(join(work, "r1.txt")) && !existsSync(join(work, "s1.txt")));

  const trashed = await call("olvane_trash_files", { paths: ["", 5, win(join(work, "t.txt"))] });
  assert.deepEqual(trashed, { permanent: false, trashed: 1 });
  assert.ok(!existsSync(join(work, "t.txt")));
  // trash-cli judges the Trash (gio lists it only where gvfs runs).
  const env = { ...process.env, XDG_DATA_HOME: join(host.home, "data") };
  const listed = execFileSync("trash-list", { env }).toString();
  assert.ok(listed.includes(join(work, "t.txt")), listed);
  execFileSync("trash-restore", [join(work, "t.txt")], { env, cwd: work, input: "0\n" });
  assert.ok(existsSync(join(work, "t.txt")), "trash-restore brings it back");
});

test("cloud and phone without an account or a phone", async () => {
  const status = await call("olvane_cloud_and_mobile", { action: "status" });
  assert.deepEqual(Object.keys(status), ["cloud_accounts", "mirtal_mobile"]);
  assert.deepEqual(status.cloud_accounts.map((a) => [a.provider, a.connected, a.redirect_uri]), [
    ["gdrive", false, "http://127.0.0.1:43822/callback"],
    ["onedrive", false, "http://localhost:43821/callback"],
  ]);
  assert.deepEqual(Object.keys(status.cloud_accounts[0]), [
    "can_refresh", "client_id_saved", "connected", "display_name", "email", "provider",
    "redirect_uri", "token_expired", "total_bytes", "used_bytes", "zero_trace",
  ]);
  assert.deepEqual(Object.keys(status.mirtal_mobile), [
    "adb_available", "android_version", "base_url", "connected", "device", "file_count",
    "free_bytes", "total_bytes", "transport", "usb_devices", "used_bytes", "wireless_devices",
  ]);
  assert.deepEqual(status.mirtal_mobile, {
    adb_available: true, android_version: null, base_url: null, connected: false, device: null,
    file_count: 0, free_bytes: 0, total_bytes: 0, transport: "Desconectado", usb_devices: [],
    used_bytes: 0, wireless_devices: [],
  });
  assert.ok(!existsSync(adbLog), "no USB scan: adb is found but never run");

  const cases = [
    ["olvane_cloud_and_mobile", { action: "list_cloud" }, "Google Drive no está conectado"],
    ["olvane_cloud_and_mobile", { action: "list_cloud", path: " onedrive://x " }, "OneDrive no está conectado"],
    ["olvane_cloud_and_mobile", { action: "list_mobile" }, "Conecta tu móvil Mirtal primero desde la barra lateral"],
    ["olvane_preview_file", { path: "gdrive://abc" }, "Google Drive no está conectado"],
    ["olvane_preview_file", { path: "mirtal://file/1" }, "Archivo no encontrado en el móvil"],
  ];
  for (const [name, args, text] of cases) assert.deepEqual(await call(name, args), { error: text }, JSON.stringify(args));
});

test("phone listings and previews through the connected phone", async () => {
  const phone = await startPhoneFake("127.0.0.52");
  try {
    const files = [
      { id: "n1", name: "notas.txt", path: "/sdcard/Documents/notas.txt", sizeBytes: 23, mimeType: "text/plain", category: "Documentos" },
      { id: "p1", name: "playa.jpg", path: "/sdcard/DCIM/playa.jpg", sizeBytes: 4, mimeType: "image/jpeg", category: "Fotos" },
    ];
    await phone.route({ path: "/api/manifest", body: JSON.stringify({ files }) });
    await phone.route({ path: "/api/download", query: "id=n1", body: "hola desde el teléfono" });
    await phone.route({ path: "/api/download", query: "id=p1", body_b64: "/9j/2Q==" });
    const connected = await host.call("mirtal_connect", {
      request: { mode: "wifi", host: phone.address, port: phone.port, pin: "123456" },
    });
    assert.ok(connected.ok, JSON.stringify(connected));

    const all = await call("olvane_cloud_and_mobile", { action: "list_mobile", path: "mirtal://all" });
    assert.deepEqual(all.listing.entries.map((e) => [e.name, e.path, e.is_dir]), [
      ["notas.txt", "mirtal://file/n1", false],
      ["playa.jpg", "mirtal://file/p1", false],
    ]);
    assert.deepEqual(Object.keys(all.listing.entries[0]), entryKeys);

    const text = await call("olvane_preview_file", { path: "mirtal://file/n1" });
    assert.deepEqual(
      [text.path, text.name, text.kind, text.text_content, text.truncated, text.stream_url],
      ["mirtal://file/n1", "notas.txt", "text", "hola desde el teléfono", false, null],
    );
    const picture = await call("olvane_preview_file", { path: "mirtal://file/p1" });
    assert.deepEqual([picture.kind, picture.text_content], ["image", null]);
    assert.match(picture.stream_url, /^olvane-mirtal:\/\/localhost\/ram\?key=[0-9a-f-]{36}$/);
    assert.deepEqual(await call("olvane_preview_file", { path: "mirtal://file/nada" }), {
      error: "Archivo no encontrado en el móvil",
    });

    const downloads = (await phone.log()).filter((r) => r.path === "/api/download").map((r) => r.query);
    assert.deepEqual(downloads, ["id=n1", "id=p1"]);
  } finally {
    await host.call("mirtal_disconnect", {});
    phone.stop();
  }
});

test("cloud accounts and listings through the signed-in drive", async () => {
  const folder = "application/vnd.google-apps.folder";
  await cloud.control("drive", [
    { id: "f1", name: "zeta", mimeType: folder, parents: ["root"] },
    { id: "b1", name: "Beta.pdf", mimeType: "application/pdf", size: "42", parents: ["root"],
      modifiedTime: "2024-05-01T10:00:00.000Z" },
    { id: "a1", name: "alfa.txt", mimeType: "text/plain", size: "7", parents: ["root"] },
    { id: "in1", name: "dentro.txt", mimeType: "text/plain", parents: ["f1"] },
  ]);
  const signed = await host.call("cloud_connect_token", {
    provider: "gdrive", accessToken: "Bearer tok-mcp", rememberSession: false,
  });
  assert.equal(signed.ok?.connected, true, JSON.stringify(signed));

  const status = await call("olvane_cloud_and_mobile", { action: "status" });
  const [drive, onedrive] = status.cloud_accounts;
  assert.deepEqual(drive, {
    can_refresh: false, client_id_saved: null, connected: true, display_name: "Ana",
    email: "ana@example.com", provider: "gdrive", redirect_uri: "http://127.0.0.1:43822/callback",
    token_expired: false, total_bytes: 100, used_bytes: 10, zero_trace: true,
  });
  assert.deepEqual([onedrive.provider, onedrive.connected], ["onedrive", false]);

  const root = await call("olvane_cloud_and_mobile", { action: "list_cloud" });
  assert.deepEqual(root.listing.entries.map((e) => [e.name, e.path, e.is_dir, e.size]), [
    ["zeta", "gdrive://f1", true, 0],
    ["alfa.txt", "gdrive://a1", false, 7],
    ["Beta.pdf", "gdrive://b1", false, 42],
  ], "folders first, then by name whatever its case");
  assert.deepEqual(Object.keys(root.listing.entries[0]), entryKeys);
  const inner = await call("olvane_cloud_and_mobile", { action: "list_cloud", path: "gdrive://f1" });
  assert.deepEqual(inner.listing.entries.map((e) => e.name), ["dentro.txt"]);
  assert.deepEqual(inner.breadcrumbs.map((c) => c.path).at(-1), "gdrive://f1");

  await cloud.control("contents", { a1: { text: "hola\n", size: 5 } });
  const preview = await call("olvane_preview_file", { path: "gdrive://a1" });
  assert.deepEqual([preview.kind, preview.text_content], ["text", "hola\n"]);

  const listings = (await cloud.control("log"))
    .filter((r) => r.target.includes("/drive/v3/files") && !r.target.includes("/a1"));
  assert.equal(listings.length, 2);
  for (const request of listings) {
    const auth = request.headers.find(([name]) => name.toLowerCase() === "authorization");
    assert.deepEqual(auth?.[1], "Bearer tok-mcp");
  }
});
