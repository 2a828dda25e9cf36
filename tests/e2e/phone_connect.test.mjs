// The phone dialog against the fake phone through the loopback bridge: a
// wrong PIN is refused with the phone's answer, the right one connects, the
// phone's folders are browsed and a file is copied to a local folder.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFile } from "node:fs/promises";
import { createInterface } from "node:readline";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { eventually, makeFixture, openBrowser, openFolder, startBridge, toastWith } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");
const kFake = join(dirname(fileURLToPath(import.meta.url)), "..", "fakes", "phone_fake.py");
const kPhoto = "bytes of a photo taken on the phone";

const row = (page, path) => page.locator(`[data-path="${path.replace(/\\/g, "\\\\")}"]`);

// The fake phone on 127.0.0.44 asking for PIN 4321; resolves once it listens.
async function startPhone() {
  const child = spawn("python3", [kFake, "--host", "127.0.0.44", "--pin", "4321"], { stdio: ["ignore", "pipe", "inherit"] });
  const [line] = await createInterface({ input: child.stdout })[Symbol.asyncIterator]().next().then((r) => [r.value]);
  const base = `http://127.0.0.44:${line.trim()}`;
  const control = (path, body) =>
    fetch(`${base}/_control/${path}`, { method: "POST", body: JSON.stringify(body) }).then((r) => r.text());
  return { child, port: Number(line.trim()), control, stop: () => child.kill("SIGKILL") };
}

describe("phone dialog", () => {
  let fixture;
  let bridge;
  let browser;
  let page;
  let phone;

  before(async () => {
    fixture = await makeFixture({ "destino/": "" }, { privateHome: true });
    phone = await startPhone();
    await phone.control("route", {
      path: "/api/manifest",
      body: JSON.stringify({
        files: [{ id: "f1", name: "foto.jpg", category: "Fotos", mimeType: "image/jpeg", sizeBytes: kPhoto.length }],
      }),
    });
    await phone.control("route", { path: "/api/download", body: kPhoto });
    bridge = await startBridge([], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.goto(bridge.url);
    await page.getByTestId("pane-left").waitFor({ timeout: kTimeoutMs });
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    phone?.stop();
    await fixture?.remove();
  });

  test("a wrong PIN is refused, the right one connects, and a phone file is copied to a local folder", async () => {
    await openFolder(page, "T:\\destino");
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").click({ position: { x: 40, y: 200 } });

    await page.getByTestId("sidebar").getByText("Móvil", { exact: true }).click();
    const dialog = page.getByTestId("mirtal-modal");
    await dialog.getByRole("radio", { name: "Wi-Fi Direct / Red" }).click();
    await dialog.getByPlaceholder("192.168.49.1").fill("127.0.0.44");
    await dialog.getByLabel("Puerto").fill(String(phone.port));
    const pin = dialog.getByTestId("mirtal-pin");
    await pin.fill("1234");
    await dialog.getByRole("button", { name: "Conectar con PIN" }).click();
    await dialog.getByTestId("connect-error").getByText("Mirtal devolvió error HTTP 401 Unauthorized").waitFor({ timeout: kTimeoutMs });
    await page.screenshot({ path: join(kArtifacts, "phone-pin-refused.png") });

    await pin.fill("4321");
    await dialog.getByRole("button", { name: "Conectar con PIN" }).click();
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    await toastWith(page, "Móvil Mirtal conectado");
    assert.equal((await bridge.invoke("mirtal_get_status", { scanUsb: false })).device, "Fake Phone");

    await row(page, "mirtal://all").dblclick({ timeout: kTimeoutMs });
    await row(page, "mirtal://file/f1").click({ timeout: kTimeoutMs });
    await page.screenshot({ path: join(kArtifacts, "phone-browsed.png") });
    await page.keyboard.press("F5");
    await toastWith(page, "Copiados 1 archivo(s) desde el móvil (SHA-256 OK)");
    await eventually(
      async () => (await readFile(join(fixture.root, "destino", "foto.jpg"), "utf8").catch(() => "")) === kPhoto,
      "the photo in the local folder",
    );
  });
});
