// The loopback bridge ends promptly when told to stop in the middle of long
// work, and the work it abandons leaves nothing behind.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdir, truncate, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { makeFixture, startBridge } from "./harness.mjs";

const kGiB = 1024 ** 3;

// An archive holding one entry of `gib` GiB of zeros, a few MB on disk,
// written by Python's zipfile.
function makeZeroArchive(path, gib) {
  const script = [
    "import sys, zipfile",
    "chunk = bytes(1 << 24)",
    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as archive:",
    "    with archive.open('ceros.bin', 'w', force_zip64=True) as entry:",
    "        for _ in range(int(sys.argv[2]) * 64):",
    "            entry.write(chunk)",
  ].join("\n");
  execFileSync("python3", ["-c", script, path, String(gib)]);
}

async function waitUntilRunning(bridge, id) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const [record] = (await bridge.invoke("list_operations", {})).filter((op) => op.id === id);
    if ((record.status === "running" && record.bytes_done > 0) || Date.now() > deadline) return record;
    await sleep(50);
  }
}

test("SIGTERM during a long extraction and bulk hashes ends the bridge within about a second", async () => {
  const fixture = await makeFixture({ "destino/": "" }, { privateHome: true });
  try {
    makeZeroArchive(join(fixture.root, "grande.zip"), 4);
    await writeFile(join(fixture.root, "disperso.bin"), "");
    await truncate(join(fixture.root, "disperso.bin"), 4 * kGiB);
    const bridge = await startBridge([], fixture.drives);

    const operation = await bridge.invoke("enqueue_operation", {
      kind: "extract_zip",
      sources: ["T:\\grande.zip"],
      destination: "T:\\destino",
      conflictStrategy: "rename",
    });
    const hashes = Array.from({ length: 6 }, () =>
      bridge.invoke("compute_file_hashes", { path: "T:\\disperso.bin" }).catch((error) => error),
    );
    const running = await waitUntilRunning(bridge, operation.id);
    assert.equal(running.status, "running", "the extraction never got going");
    assert.ok(running.bytes_done < running.bytes_total, "the extraction ended before the stop");

    const ended = await bridge.terminate();
    assert.deepEqual([ended.code, ended.signal], [0, null]);
    assert.ok(ended.ms < 2_000, `the bridge took ${Math.round(ended.ms)} ms to end`);
    // The entry being written was a temporary sibling, removed as a cancel removes it.
    assert.deepEqual(await readdir(join(fixture.root, "destino")), []);
    for (const hash of await Promise.all(hashes)) assert.ok(hash instanceof Error, "a hash finished");
  } finally {
    await fixture.remove();
  }
});
