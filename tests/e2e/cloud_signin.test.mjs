// Signing in to the cloud drives from the connection dialog, against the
// loopback cloud fake: a pasted token for Google Drive, and the browser
// sign-in for OneDrive, whose browser side the test plays (the address the
// program would open, the provider's redirect, the callback). Each account
// then shows in the sidebar and its root folder opens in the pane.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createServer } from "node:net";
import { join } from "node:path";
import { tmpdir } from "node:os";
import { after, afterEach, before, describe, test } from "node:test";

import { closeWhatIsLeftOpen, eventually, makeFixture, openBrowser, startBridge, toastWith } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

// This run's session of the cloud fake that the ctest fixture started.
async function cloudFakeBase() {
  const state = process.env.OLVANE_CLOUD_FAKE_STATE;
  if (!state) throw new Error("OLVANE_CLOUD_FAKE_STATE must name the cloud fake's state folder");
  const port = (await readFile(join(state, "port"), "utf8")).trim();
  return `http://127.0.0.1:${port}/s/e2e-signin-${process.pid}`;
}

// Another test's connection may hold the sign-in port as its local end, and
// keeps it through its TIME_WAIT (a minute) after closing.
const portIsFree = (port) =>
  new Promise((resolve) => {
    const server = createServer();
    server.once("error", () => resolve(false));
    server.listen({ port, host: "127.0.0.1" }, () => server.close(() => resolve(true)));
  });

describe("cloud sign-in", () => {
  let fixture;
  let bridge;
  let browser;
  let page;
  let base;
  let openedFile;

  const shot = (name) => page.screenshot({ path: join(kArtifacts, `cloud-signin-${name}.png`) });
  const control = async (what, data) => {
    const response = await fetch(`${base}/_control/${what}`, { method: "POST", body: JSON.stringify(data) });
    assert.equal(response.status, 200);
  };
  const opened = async () => {
    let lines = [];
    await eventually(async () => {
      lines = (await readFile(openedFile, "utf8").catch(() => "")).split("\n").filter(Boolean);
      return lines.length > 0;
    }, "the sign-in address handed to the browser");
    return lines.at(-1);
  };

  before(async () => {
    fixture = await makeFixture({ "carpeta/": "" }, { privateHome: true });
    base = await cloudFakeBase();
    openedFile = join(fixture.root, "opened.txt");
    await control("drive", [
      { id: "d1", name: "Informes", mimeType: "application/vnd.google-apps.folder", parents: ["root"] },
      { id: "f1", name: "presupuesto.xlsx", size: "2048", parents: ["root"] },
    ]);
    await control("graph", [
      { id: "o1", name: "Fotos de viaje", folder: { childCount: 0 }, parentReference: { id: "root" } },
      { id: "o2", name: "notas.txt", size: 12, file: { mimeType: "text/plain" }, parentReference: { id: "root" } },
    ]);
    bridge = await startBridge([], {
      ...fixture.drives,
      OLVANE_TEST_CLOUD_BASE: base,
      OLVANE_TEST_OPENED_FILE: openedFile,
    });
    browser = await openBrowser();
    page = browser.page;
    await page.goto(bridge.url);
    await page.getByTestId("pane-left").waitFor({ timeout: kTimeoutMs });
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("a pasted token connects Google Drive, which shows in the sidebar and opens in the pane", async () => {
    await page.getByTestId("sidebar").getByText("Google Drive", { exact: true }).click();
    const dialog = page.getByTestId("cloud-modal");
    await dialog.getByText("Conectar Google Drive").first().waitFor({ timeout: kTimeoutMs });
    await dialog.getByRole("radio", { name: "Token Directo (Rápido)" }).click();
    await dialog.getByPlaceholder("Pega aquí tu Bearer Access Token...").fill("  Bearer token-pegado ");
    await dialog.getByRole("button", { name: "Conectar Google Drive" }).click();
    await toastWith(page, "Conectado a Google Drive (solo en memoria RAM)");
    await dialog.waitFor({ state: "detached" });

    const pane = page.getByTestId("pane-left");
    await pane.getByText("presupuesto.xlsx").waitFor({ timeout: kTimeoutMs });
    await pane.getByText("Informes").waitFor();
    const log = await (await fetch(`${base}/_control/log`)).json();
    const about = log.find((entry) => entry.path === "/drive/v3/about");
    assert.deepEqual(about.headers.find(([name]) => name === "Authorization"), ["Authorization", "Bearer token-pegado"]);
    await page.getByTestId("cloud-gdrive").waitFor();
    const status = (await bridge.invoke("cloud_get_accounts", {})).find((a) => a.provider === "gdrive");
    assert.equal(status.connected, true);
    assert.equal(status.can_refresh, false);
    await shot("token-connected");
  });

  test("the browser sign-in connects OneDrive while the dialog waits, then lists its root", async () => {
    await eventually(() => portIsFree(43821), "the OneDrive sign-in port free", 75_000);
    await page.getByTestId("sidebar").getByText("OneDrive", { exact: true }).click();
    const dialog = page.getByTestId("cloud-modal");
    await dialog.getByText("Conectar OneDrive").first().waitFor({ timeout: kTimeoutMs });
    await dialog.getByPlaceholder("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").fill("cliente-de-prueba");
    await dialog.getByPlaceholder("common").fill(" contoso ");
    await dialog.getByRole("button", { name: "Conectar OneDrive" }).click();
    await dialog.getByText("Esperando inicio de sesión...").waitFor({ timeout: kTimeoutMs });
    await shot("oauth-waiting");

    // The browser: the provider's page answers with a redirect to our listener.
    const address = await opened();
    assert.ok(address.startsWith(`${base}/contoso/oauth2/v2.0/authorize?client_id=cliente-de-prueba&`), address);
    const consent = await fetch(address, { redirect: "manual" });
    assert.equal(consent.status, 302);
    const callback = new URL(consent.headers.get("location"));
    assert.equal(`${callback.origin}${callback.pathname}`, "http://localhost:43821/callback");
    callback.hostname = "127.0.0.1";
    const answer = await fetch(callback);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers.get("content-length"), "603");
    assert.match(await answer.text(), /Conexi&oacute;n completada/);

    await toastWith(page, "Conectado a OneDrive (sin descarga local)");
    await dialog.waitFor({ state: "detached" });
    const pane = page.getByTestId("pane-left");
    await pane.getByText("Fotos de viaje").waitFor({ timeout: kTimeoutMs });
    await pane.getByText("notas.txt").waitFor();
    await page.getByTestId("cloud-onedrive").waitFor();
    const status = (await bridge.invoke("cloud_get_accounts", {})).find((a) => a.provider === "onedrive");
    assert.equal(status.connected, true);
    assert.equal(status.can_refresh, true);
    assert.equal(status.client_id_saved, "cliente-de-prueba");
    assert.equal(await page.evaluate(() => localStorage.getItem("olvane_cloud_cid_onedrive")), "cliente-de-prueba");
    await eventually(async () => {
      const stored = JSON.stringify(await page.evaluate(() => ({ ...localStorage })));
      return !stored.includes("oauth-token") && !stored.includes("oauth-refresh");
    }, "no token in the page's storage");

    // The account's own view in the dialog.
    // The row's settings action shows on hover; the click reaches it as the
    // pointer's would.
    await page.getByTitle("Configurar o desconectar OneDrive").dispatchEvent("click");
    await dialog.getByTestId("cloud-account").getByText("ana@example.com").waitFor({ timeout: kTimeoutMs });
    await shot("oauth-account");
    await dialog.getByRole("button", { name: "Abrir OneDrive" }).click();
    await dialog.waitFor({ state: "detached" });
  });
});
