// The size column of the details view: once background folder sizes are on,
// folder rows show the totals that the folder-size scan streams for them,
// over drive T:.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeFixture, openBrowser, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;

describe("folder sizes in the details view", () => {
  let fixture;
  let bridge;
  let browser;

  before(async () => {
    fixture = await makeFixture({
      "medidas/Uno/a.bin": "a".repeat(2048),
      "medidas/Uno/sub/b.bin": "b".repeat(1024),
      "medidas/Dos/c.bin": "c".repeat(1536),
      "medidas/Vacia/": "",
      "medidas/suelto.txt": "d".repeat(10),
    });
    bridge = await startBridge(["T:\\medidas"], fixture.drives);
    browser = await openBrowser();
    await browser.page.goto(bridge.url);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("with background sizes on, each folder row shows its scanned total", async () => {
    const { page } = browser;
    await page.getByTitle("Vista Detalles", { exact: true }).click();
    const cellCss = (path) =>
      `[data-testid="pane-left"] [data-path="${path.replace(/\\/g, "\\\\")}"] [data-testid="size-cell"]`;
    const sizeOf = (path) => page.locator(cellCss(path));
    await sizeOf("T:\\medidas\\Uno").waitFor({ timeout: kTimeoutMs });
    await page
      .getByTestId("toolbar-left")
      .getByTitle("Calcular tamaño real de carpetas en segundo plano", { exact: true })
      .click();
    const expected = [
      ["T:\\medidas\\Uno", "3.0 KB"],
      ["T:\\medidas\\Dos", "1.5 KB"],
      ["T:\\medidas\\Vacia", "0 B"],
      ["T:\\medidas\\suelto.txt", "10 B"],
    ];
    for (const [path, text] of expected) {
      await sizeOf(path).waitFor({ timeout: kTimeoutMs });
      await page.waitForFunction(
        ([css, want]) => document.querySelector(css)?.textContent === want,
        [cellCss(path), text],
        { timeout: kTimeoutMs },
      );
      assert.equal(await sizeOf(path).textContent(), text, path);
    }
  });
});
