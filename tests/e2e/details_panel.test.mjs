// The inspector over a fixture folder on drive T:: one file's preview after
// the selection settles, its tags, a selection compressed through the queue,
// and the operations strip fed by "operation-progress".
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { eventually, exists, makeFixture, openBrowser, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

const operation = (id, status, fields = {}) => ({
  id,
  kind: "copy",
  sources: ["T:\\in\\a.txt"],
  destination: `T:\\destino-${id}`,
  status,
  bytes_done: 256,
  bytes_total: 1024,
  files_done: 1,
  files_total: 4,
  current_file: "T:\\in\\a.txt",
  speed_bps: 1024,
  eta_secs: 3,
  conflict_strategy: "rename",
  error: null,
  ...fields,
});

describe("inspector over a fixture folder", () => {
  let fixture;
  let bridge;
  let browser;
  let page;
  const inspector = () => page.getByTestId("inspector");
  const row = (name) => page.locator(`[data-testid="pane-left"] [data-path="T:\\\\in\\\\${name}"]`);

  async function calls(command) {
    const response = await fetch(`${bridge.origin}/test/calls`, { headers: { Authorization: `Bearer ${bridge.token}` } });
    return (await response.json()).filter((call) => call.command === command);
  }

  before(async () => {
    fixture = await makeFixture({
      "in/a.txt": "primer archivo de texto",
      "in/b.txt": "segundo archivo",
      "in/c.txt": "tercero",
      "in/Fotos/x.txt": "x",
    });
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge(["T:\\in"], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.addInitScript(() => {
      if (!localStorage.getItem("olvane_prefs_v1")) localStorage.setItem("olvane_prefs_v1", JSON.stringify({ inspectorOpen: true }));
    });
    await page.goto(bridge.url);
    await row("a.txt").waitFor({ timeout: kTimeoutMs });
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("one file shows its text preview once the selection settles", async () => {
    await row("a.txt").click();
    // Both steps from inside the page, b.txt shown selected in between: two
    // presses from here may be further apart than the preview's delay on a
    // loaded machine.
    await page.evaluate(async () => {
      const step = () =>
        document.activeElement.dispatchEvent(
          new KeyboardEvent("keydown", { key: "ArrowDown", code: "ArrowDown", bubbles: true, cancelable: true }),
        );
      step();
      await new Promise((resolve) => setTimeout(resolve, 30));
      step();
    });
    await inspector().getByTestId("inspector-name").getByText("c.txt").waitFor({ timeout: kTimeoutMs });
    await inspector().getByTestId("inspector-text").getByText("tercero").waitFor({ timeout: kTimeoutMs });
    const asked = (await calls("get_file_preview")).map((call) => call.args.path);
    assert.ok(!asked.includes("T:\\in\\b.txt"), `a passing selection asked nothing: ${asked}`);
    assert.match(await inspector().textContent(), /txt7 B.*Modificado.*Creado.*AtributosNormal.*Ruta completa.*T:\\in\\c\.txt/);
    await page.screenshot({ path: join(kArtifacts, "inspector-single.png") });
  });

  test("a tag toggles on and Quitar clears it", async () => {
    const tags = inspector().getByTestId("inspector-tags");
    await tags.locator('[data-tag="red"]').click();
    assert.equal(await tags.locator('[data-tag="red"]').getAttribute("data-active"), "true");
    assert.equal(await tags.locator('[data-tag="red"]').getAttribute("title"), "Urgente (activa)");
    await tags.getByRole("button", { name: "Quitar" }).click();
    assert.equal(await tags.locator("[data-active]").count(), 0);
  });

  test("several files compress to lote.zip in the tab's folder", async () => {
    await row("a.txt").click();
    await row("b.txt").click({ modifiers: ["Control"] });
    await inspector().getByText("2 elementos seleccionados").waitFor({ timeout: kTimeoutMs });
    assert.match(await inspector().getByTestId("inspector-multi").textContent(), /0 carpetas · 2 archivos/);
    await page.screenshot({ path: join(kArtifacts, "inspector-multi.png") });
    await inspector().getByRole("button", { name: "Comprimir selección a ZIP" }).click();
    const zip = join(fixture.root, "in", "lote.zip");
    await eventually(() => exists(zip), "lote.zip written");
    await eventually(async () => {
      try {
        const names = execFileSync("python3", ["-c", "import sys, zipfile; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))", zip], {
          encoding: "utf8",
        });
        return names.trim() === "['a.txt', 'b.txt']";
      } catch {
        return false;
      }
    }, "lote.zip holds a.txt and b.txt");
    // Queuing the ZIP opened the operations drawer, which closes only by its own button.
    const drawer = page.getByTestId("operations-drawer");
    await drawer.getByRole("button", { name: "Cerrar" }).click();
    await drawer.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("the strip shows two unfinished operations and counts the rest", async () => {
    // The compression above has finished in the page too.
    await page.getByTestId("inspector-operations").waitFor({ state: "detached", timeout: kTimeoutMs });
    // The store keeps the newest first.
    await bridge.emit("operation-progress", operation("op-1", "queued"));
    await bridge.emit("operation-progress", operation("op-2", "paused"));
    await bridge.emit("operation-progress", operation("op-3", "running"));
    await bridge.emit("operation-progress", operation("op-4", "completed"));
    const strip = inspector().getByTestId("inspector-operations");
    await strip.getByText("+1 más · Ver todas las operaciones").waitFor({ timeout: kTimeoutMs });
    const cards = strip.getByTestId("operation-card");
    assert.equal(await cards.count(), 2);
    assert.match(await cards.nth(0).textContent(), /Copiando a destino-op-3.*1\.0 KB\/s.*25% · 256 B \/ 1\.0 KB · 3s/);
    assert.match(await cards.nth(1).textContent(), /pausado/);
    // The inspector's quiet track: #a3b0c2 while running, #55555e while paused.
    const fill = (card) => card.getByTestId("operation-bar").evaluate((bar) => getComputedStyle(bar).backgroundColor);
    assert.deepEqual([await fill(cards.nth(0)), await fill(cards.nth(1))], ["rgb(163, 176, 194)", "rgb(85, 85, 94)"]);
    await page.screenshot({ path: join(kArtifacts, "inspector-operations.png") });
    await cards.nth(0).getByRole("button", { name: "Pausar" }).click();
    await cards.nth(1).getByRole("button", { name: "Reanudar" }).click();
    await eventually(async () => (await calls("pause_operation")).some((call) => call.args.id === "op-3"), "pause_operation op-3");
    await eventually(async () => (await calls("resume_operation")).some((call) => call.args.id === "op-2"), "resume_operation op-2");
  });
});
