// The order a folder's names are shown in, and the tag views, over drive T::
// a freshly listed folder of Spanish names shows the same order as after two
// clicks on "Nombre"; files tagged under names with capitals show in their
// tag view.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { makeFixture, openBrowser, openFolder, startBridge, waitForPath } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

const row = (page, path) => page.locator(`[data-testid="pane-left"] [data-path="${path.replace(/\\/g, "\\\\")}"]`);
const shownNames = (page) =>
  page.locator('[data-testid="entries-left"] [data-path]').evaluateAll((rows) => rows.map((r) => r.getAttribute("data-path").split("\\").pop()));

describe("names in order and tags under capitals", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  before(async () => {
    fixture = await makeFixture(
      {
        "nombres/Árbol genealógico.md": "árbol",
        "nombres/archivo.zip": "zip",
        "nombres/Año nuevo": "año",
        "nombres/Presupuesto 2025.csv": "a;b",
        "nombres/zeta": "z",
        "nombres/éclair": "é",
        "Documentos/Informe final.pdf": "%PDF-1.4",
        "Documentos/Fotos Viaje/": "",
        "Documentos/notas.txt": "notas",
      },
      { privateHome: true },
    );
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("a folder shows one name order, ignoring case and accents, before and after sorting by name", async () => {
    const expected = ["Año nuevo", "Árbol genealógico.md", "archivo.zip", "éclair", "Presupuesto 2025.csv", "zeta"];
    await openFolder(page, "T:\\nombres");
    assert.deepEqual(await shownNames(page), expected);
    const byName = page.getByTestId("pane-left").getByRole("button", { name: "Nombre", exact: true });
    await byName.click();
    assert.deepEqual(await shownNames(page), [...expected].reverse());
    await byName.click();
    assert.deepEqual(await shownNames(page), expected);
  });

  test("a tag view lists the tagged entries whose paths hold capitals", async () => {
    const tagged = ["T:\\Documentos\\Fotos Viaje", "T:\\Documentos\\Informe final.pdf"];
    await openFolder(page, "T:\\Documentos");
    await row(page, tagged[0]).click();
    await row(page, tagged[1]).click({ modifiers: ["Control"] });
    await row(page, tagged[1]).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Urgente" }).click();
    await page.getByTestId("context-menu").waitFor({ state: "detached", timeout: kTimeoutMs });

    await openFolder(page, "tag://red");
    await waitForPath(page, "tag://red");
    await row(page, tagged[1]).waitFor({ timeout: kTimeoutMs });
    const shown = await page
      .locator('[data-testid="entries-left"] [data-path]')
      .evaluateAll((rows) => rows.map((r) => r.getAttribute("data-path")));
    assert.deepEqual(shown, tagged);
    await page.screenshot({ path: join(kArtifacts, "tag-view-capitals.png") });
  });
});
