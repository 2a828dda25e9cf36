// Quick look of phone files against the fake phone: a picture read from the
// olvane-mirtal scheme's in-memory copy, and a text file shown with its
// content; the grid's phone thumbnails come from the same scheme.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { after, afterEach, before, describe, test } from "node:test";

import { closeWhatIsLeftOpen, makeFixture, openBrowser, quickLookOn, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");
const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const kPhoneHost = "127.0.0.47";

// tests/fakes/phone_fake.py on its own loopback address; resolves once it
// prints its port.
async function startPhone() {
  const child = spawn("/usr/bin/python3", [join(repo, "tests", "fakes", "phone_fake.py"), "--host", kPhoneHost], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const port = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", (line) => resolve(Number(line.trim())));
    child.once("exit", () => reject(new Error("the phone fake exited")));
  });
  const base = `http://${kPhoneHost}:${port}`;
  return {
    port,
    async route(answer) {
      const response = await fetch(`${base}/_control/route`, { method: "POST", body: JSON.stringify(answer) });
      if (!response.ok) throw new Error(`phone fake route answered ${response.status}`);
    },
    stop: () => child.kill("SIGKILL"),
  };
}

describe("quick look of phone files", () => {
  let fixture;
  let phone;
  let bridge;
  let browser;
  let page;
  const quicklook = () => page.getByTestId("quicklook");
  const shot = (name) => page.screenshot({ path: join(kArtifacts, `phone-quicklook-${name}.png`) });

  const openOn = (id, kind) => quickLookOn(page, `mirtal://file/${id}`, kind, kTimeoutMs);

  before(async () => {
    fixture = await makeFixture({ "vacia/": "" }, { privateHome: true });
    execFileSync("/usr/bin/python3", [
      "-c",
      "import sys\nfrom PIL import Image\nImage.linear_gradient('L').resize((120, 80)).convert('RGB').save(sys.argv[1])\n",
      join(fixture.root, "foto.jpg"),
    ]);
    const photo = await readFile(join(fixture.root, "foto.jpg"));
    phone = await startPhone();
    const files = [
      { id: "p1", name: "playa.jpg", path: "/sdcard/DCIM/playa.jpg", sizeBytes: photo.length, mimeType: "image/jpeg", category: "Fotos" },
      { id: "n1", name: "notas.txt", path: "/sdcard/Documents/notas.txt", sizeBytes: 23, mimeType: "text/plain", category: "Documentos" },
    ];
    await phone.route({ path: "/api/manifest", body: JSON.stringify({ files }) });
    await phone.route({ path: "/api/download", query: "id=p1", file: join(fixture.root, "foto.jpg") });
    await phone.route({ path: "/api/download", query: "id=n1", body: "hola desde el teléfono" });
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([], fixture.drives);
    await bridge.invoke("mirtal_connect", { request: { mode: "wifi", host: kPhoneHost, port: phone.port, pin: "123456" } });
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    // Connected before the page loaded: the sidebar names the phone.
    await page.getByTestId("phone").getByText("Fake Phone", { exact: true }).click();
    await page.locator('[data-testid="pane-left"] [data-path="mirtal://all"]').dblclick({ timeout: kTimeoutMs });
    await page.locator('[data-testid="pane-left"] [data-path="mirtal://file/p1"]').waitFor({ timeout: kTimeoutMs });
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    phone?.stop();
    await fixture?.remove();
  });

  test("a phone picture shows from the in-memory copy", async () => {
    await openOn("p1", "image");
    const image = page.getByTestId("quicklook-image");
    await page.waitForFunction(() => document.querySelector('[data-testid="quicklook-image"]')?.naturalWidth === 120, null, {
      timeout: kTimeoutMs,
    });
    assert.match(await image.getAttribute("src"), /\/scheme\/olvane-mirtal\/ram\?key=[0-9a-f-]{36}$/);
    await shot("image");
    await page.keyboard.press("Escape");
    await quicklook().waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("a phone text file shows its content", async () => {
    await openOn("n1", "text");
    await page.getByTestId("quicklook-code").getByText("hola desde el teléfono").waitFor({ timeout: kTimeoutMs });
    await shot("text");
    await page.keyboard.press("Escape");
  });
});
