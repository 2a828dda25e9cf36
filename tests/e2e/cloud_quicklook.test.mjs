// Quick look of cloud files: a Drive text and picture, listed and previewed
// through the loopback bridge against the cloud fake, the picture streamed
// from the olvane-cloud scheme.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { after, afterEach, before, describe, test } from "node:test";

import {
  closeWhatIsLeftOpen,
  makeFixture,
  openBrowser,
  png,
  quickLookOn,
  startBridge,
  waitForPath,
} from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");
const kFake = join(dirname(fileURLToPath(import.meta.url)), "..", "fakes", "cloud_fake.py");

// The cloud fake on a free port, with one session of its own.
async function startFake() {
  const child = spawn("python3", [kFake], { stdio: ["ignore", "pipe", "inherit"] });
  const port = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", (line) => resolve(Number(line.trim())));
    child.once("exit", () => reject(new Error("the cloud fake ended early")));
  });
  const base = `http://127.0.0.1:${port}/s/quicklook`;
  const control = async (what, data) => {
    const response = await fetch(`${base}/_control/${what}`, { method: "POST", body: JSON.stringify(data) });
    if (!response.ok) throw new Error(`control ${what} answered ${response.status}`);
  };
  return { base, control, stop: () => child.kill("SIGTERM") };
}

const kNotes = "Lista de la compra\nPan, queso y café\n";

describe("quick look of cloud files", () => {
  let fake;
  let fixture;
  let bridge;
  let browser;
  let page;
  const quicklook = () => page.getByTestId("quicklook");

  const openOn = (path, kind) => quickLookOn(page, path, kind, kTimeoutMs);

  before(async () => {
    await mkdir(kArtifacts, { recursive: true });
    fake = await startFake();
    const picture = png();
    await fake.control("drive", [
      { id: "n1", name: "notas.txt", mimeType: "text/plain", size: String(Buffer.byteLength(kNotes)), parents: ["root"] },
      { id: "f1", name: "foto.png", mimeType: "image/png", size: String(picture.length), parents: ["root"] },
    ]);
    await fake.control("contents", {
      n1: { text: kNotes, type: "text/plain" },
      f1: { base64: picture.toString("base64"), type: "image/png" },
    });
    fixture = await makeFixture({}, { privateHome: true });
    bridge = await startBridge(["gdrive://root"], { ...fixture.drives, OLVANE_TEST_CLOUD_BASE: fake.base });
    await bridge.invoke("cloud_connect_token", { provider: "gdrive", accessToken: "tok-e2e", rememberSession: false });
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await waitForPath(page, "gdrive://root");
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
    fake?.stop();
  });

  test("a text file shows its contents", async () => {
    await openOn("gdrive://n1", "text");
    await quicklook().getByText("Pan, queso y café").waitFor({ timeout: kTimeoutMs });
    await page.screenshot({ path: join(kArtifacts, "cloud-quicklook-text.png") });
    await page.keyboard.press("Escape");
  });

  test("a picture loads from the olvane-cloud scheme", async () => {
    await openOn("gdrive://f1", "image");
    await page.waitForFunction(() => document.querySelector('[data-testid="quicklook-image"]')?.naturalWidth === 4, null, {
      timeout: kTimeoutMs,
    });
    const source = await page.getByTestId("quicklook-image").getAttribute("src");
    assert.match(source, /\/scheme\/olvane-cloud\/ram\?key=[0-9a-f]{32}$/);
    await page.screenshot({ path: join(kArtifacts, "cloud-quicklook-image.png") });
  });
});
