// The loopback bridge's desktop: the in-process clipboard and the chooser
// answers that the test hooks queue, as the page's tests use them.
import assert from "node:assert/strict";
import { test } from "node:test";

import { makeFixture, startBridge } from "./harness.mjs";

test("clipboard and choosers of the loopback bridge", async () => {
  const fixture = await makeFixture({ "docs/a.txt": "a", "fotos/": "" }, { privateHome: true });
  const bridge = await startBridge([], fixture.drives);
  try {
    assert.deepEqual(await bridge.invoke("clipboard_get_files", {}), { paths: [], cut: false });
    await bridge.invoke("clipboard_copy_files", { paths: ["T:\\docs\\a.txt", "T:\\fotos"], cut: true });
    assert.deepEqual(await bridge.invoke("clipboard_get_files", {}), {
      paths: ["T:\\docs\\a.txt", "T:\\fotos"],
      cut: true,
    });
    assert.equal(await bridge.invoke("show_native_context_menu", { paths: ["T:\\docs\\a.txt"] }), null);
    await assert.rejects(bridge.invoke("show_native_context_menu", { paths: [] }), /No hay elemento seleccionado/);

    await bridge.queuePick("T:\\fotos");
    await bridge.queuePick(null);
    assert.equal(await bridge.invoke("pick_folder", {}), "T:\\fotos");
    assert.equal(await bridge.invoke("pick_file", {}), null);
  } finally {
    await bridge.stop();
    await fixture.remove();
  }
});
