// The connection dialogs as a user works them through the loopback bridge:
// the MCP server switched on from its dialog and reached by the SDK client
// with the configuration copied from it; the folder handler set and given
// back, as the desktop's own xdg-mime sees it.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmod, link, mkdtemp, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, afterEach, before, describe, test } from "node:test";

import { closeWhatIsLeftOpen, eventually, makeFixture, openBrowser, startBridge, toastWith } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");
const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const sdk = createRequire(join(repo, "tests", "mcp", "package.json"));
const { Client } = await import(sdk.resolve("@modelcontextprotocol/sdk/client/index.js"));
const { StreamableHTTPClientTransport } = await import(sdk.resolve("@modelcontextprotocol/sdk/client/streamableHttp.js"));
const catalogue = sdk("./tool_catalogue.json");

// A loopback port nothing listens on right now.
async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

describe("connection dialogs", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  const shot = (name) => page.screenshot({ path: join(kArtifacts, `connect-${name}.png`) });
  const openFromMenu = async (label) => {
    await page.getByTitle("Más opciones").click();
    await page.getByTestId("more-menu").getByText(label).click();
  };

  let programs;

  before(async () => {
    fixture = await makeFixture({ "carpeta/": "" }, { privateHome: true });
    // The folder handler registered is the launcher called olvane beside the
    // running program: the bridge runs from a folder that has one.
    const built = process.env.OLVANE_DEVBRIDGE;
    programs = await mkdtemp(join(dirname(built), "..", "olvane-programs-"));
    await link(built, join(programs, "olvane-devbridge"));
    await writeFile(join(programs, "olvane"), "#!/bin/sh\nexit 0\n");
    await chmod(join(programs, "olvane"), 0o755);
    process.env.OLVANE_DEVBRIDGE = join(programs, "olvane-devbridge");
    bridge = await startBridge([], fixture.drives);
    process.env.OLVANE_DEVBRIDGE = built;
    browser = await openBrowser();
    page = browser.page;
    await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: bridge.origin });
    await page.goto(bridge.url);
    await page.getByTestId("pane-left").waitFor({ timeout: kTimeoutMs });
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
    if (programs) await rm(programs, { recursive: true, force: true });
  });

  test("the MCP server is switched on, and the copied configuration lets the SDK client list the tools", async () => {
    // The server listens on a port of the test's own, set while it is off.
    const start = await bridge.invoke("mcp_get_status", {});
    const port = await freePort();
    await bridge.invoke("mcp_update_config", { config: { ...start.config, enabled: false, port } });

    await openFromMenu("Conexión con Antigravity (MCP)");
    const dialog = page.getByTestId("mcp-modal");
    await dialog.getByText("Conector Antigravity MCP").waitFor({ timeout: kTimeoutMs });
    await dialog.getByTestId("mcp-running").filter({ hasText: "Detenido" }).waitFor({ timeout: kTimeoutMs });
    await dialog.getByText(`Servidor MCP local activo (127.0.0.1:${port})`).waitFor();
    assert.equal(await dialog.getByTestId("mcp-tools").locator("li").count(), 14);
    await dialog.getByText("Aún no se han recibido llamadas MCP en esta sesión.").waitFor();

    await dialog.getByTestId("mcp-switch-enabled").click();
    await dialog.getByTestId("mcp-running").filter({ hasText: "Servidor activo" }).waitFor({ timeout: kTimeoutMs });
    const running = await bridge.invoke("mcp_get_status", {});
    assert.equal(running.running, true);
    assert.equal(running.config.allow_write, false);
    await dialog.getByText(`Streamable HTTP · ${running.endpoint_url}`).waitFor();

    await dialog.getByTestId("mcp-switch-write").click();
    await eventually(async () => (await bridge.invoke("mcp_get_status", {})).config.allow_write, "writes allowed");
    // The switch follows the answer to its change, which may reach the page after the back end changed.
    await dialog.locator('[data-testid="mcp-switch-write"][aria-checked="true"]').waitFor({ timeout: kTimeoutMs });

    await dialog.getByRole("button", { name: "Copiar JSON" }).click();
    await dialog.getByRole("button", { name: "Copiado" }).waitFor();
    await toastWith(page, "Configuración MCP copiada al portapapeles");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(copied, /^\{\n {2}"olvane": \{\n {4}"url": /);
    const { url, headers } = JSON.parse(copied).olvane;
    assert.equal(url, running.endpoint_url);
    assert.equal(headers.Authorization, `Bearer ${running.config.token}`);
    await dialog.getByRole("button", { name: "Copiar JSON" }).waitFor({ timeout: 3_000 });

    const client = new Client({ name: "olvane-e2e", version: "1.0.0" });
    await client.connect(new StreamableHTTPClientTransport(new URL(url), { requestInit: { headers } }));
    try {
      const { tools } = await client.listTools();
      assert.deepEqual(tools, catalogue);
      await client.callTool({ name: "olvane_get_app_context", arguments: {} });
    } finally {
      await client.close();
    }
    // The call shows in the dialog's live activity through "mcp-status-changed".
    await dialog.getByTestId("mcp-calls").getByText("olvane_get_app_context").waitFor({ timeout: kTimeoutMs });
    await shot("mcp");

    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });

  test("registering with the outside client while the server is off switches it on first; unlinking keeps it on", async () => {
    const now = await bridge.invoke("mcp_get_status", {});
    await bridge.invoke("mcp_update_config", { config: { ...now.config, enabled: false } });

    await openFromMenu("Conexión con Antigravity (MCP)");
    const dialog = page.getByTestId("mcp-modal");
    await dialog.getByTestId("mcp-running").filter({ hasText: "Detenido" }).waitFor({ timeout: kTimeoutMs });
    await dialog.getByRole("button", { name: "Conectar con Antigravity" }).click();
    await dialog.getByText("Conectado en Antigravity").waitFor({ timeout: kTimeoutMs });
    await dialog.getByTestId("mcp-registered-note").getByText("usar las 14 herramientas").waitFor();
    const registered = await bridge.invoke("mcp_get_status", {});
    assert.equal(registered.running, true);
    assert.equal(registered.registered_in_antigravity, true);
    await shot("mcp-registered");

    await dialog.getByRole("button", { name: "Desvincular" }).click();
    await dialog.getByText("Listo para registrar en Antigravity").waitFor({ timeout: kTimeoutMs });
    const unlinked = await bridge.invoke("mcp_get_status", {});
    assert.equal(unlinked.registered_in_antigravity, false);
    assert.equal(unlinked.config.enabled, true);
    await dialog.getByTitle("Cerrar (Esc)").click();
    await dialog.waitFor({ state: "detached" });
  });

  test("the folder handler is set and given back, as xdg-mime reports it", async () => {
    const xdgDefault = async () =>
      (
        await promisify(execFile)("xdg-mime", ["query", "default", "inode/directory"], {
          env: { ...process.env, ...fixture.drives },
        })
      ).stdout.trim();
    const before = await xdgDefault();

    await openFromMenu("Explorador predeterminado");
    const dialog = page.getByTestId("default-explorer-modal");
    await dialog.getByText("Explorador de Windows activo actualmente").waitFor({ timeout: kTimeoutMs });
    await dialog.getByText("Estándar").waitFor();
    await dialog.getByText(/^Ejecutable: /).waitFor();
    await dialog.getByTestId("default-explorer-portable").waitFor();
    await dialog.locator("footer").getByRole("button", { name: "Cerrar" }).waitFor();
    await shot("default-explorer");

    await dialog.getByRole("button", { name: "Establecer como predeterminado" }).click();
    await dialog.getByText("Olvane es tu explorador predeterminado").waitFor({ timeout: kTimeoutMs });
    await toastWith(page, "Olvane establecido como explorador predeterminado de Windows");
    assert.equal(await xdgDefault(), "olvane.desktop");
    await dialog.getByRole("button", { name: "Actualizar ruta registrada" }).waitFor();
    await shot("default-explorer-set");

    await dialog.getByRole("button", { name: "Restaurar Explorador de Windows" }).click();
    await dialog.getByText("Explorador de Windows activo actualmente").waitFor({ timeout: kTimeoutMs });
    assert.equal(await xdgDefault(), before);
    assert.equal((await bridge.invoke("get_default_explorer_status", {})).is_default, false);
    await dialog.locator("footer").getByRole("button", { name: "Cerrar" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  test("the cloud dialog stops an empty sign-in, keeps the client id typed before and never stores the secret", async () => {
    await page.evaluate(() => localStorage.setItem("olvane_cloud_cid_onedrive", "id-escrito-antes"));
    await page.getByTestId("sidebar").getByText("OneDrive", { exact: true }).click();
    const dialog = page.getByTestId("cloud-modal");
    await dialog.getByText("Conectar OneDrive").first().waitFor({ timeout: kTimeoutMs });
    assert.equal(await dialog.getByPlaceholder("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").inputValue(), "id-escrito-antes");
    assert.equal(await dialog.getByPlaceholder("common").inputValue(), "common");
    await dialog.getByText("http://localhost:43821/callback").waitFor();
    await dialog.getByText("¿Cómo obtener el Client ID gratis en 1 minuto?").click();
    await dialog.getByText("2. Tipos de cuenta: Cualquier directorio + cuentas personales.").waitFor();
    await shot("cloud-oauth");

    await dialog.getByPlaceholder("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").fill("   ");
    await dialog.getByRole("button", { name: "Conectar OneDrive" }).click();
    await dialog.getByTestId("connect-error").getByText("Ingresa el Client ID para iniciar sesión vía OAuth 2.0 PKCE").waitFor();

    await dialog.getByRole("radio", { name: "Token Directo (Rápido)" }).click();
    await dialog.getByText("Access Token temporal (Microsoft Graph Explorer)").waitFor();
    await dialog.getByRole("button", { name: "Conectar OneDrive" }).click();
    await dialog.getByTestId("connect-error").getByText("Pega un Access Token válido").waitFor();
    await shot("cloud-token");
    assert.deepEqual(await bridge.calls("cloud_connect_token"), []);
    assert.deepEqual(await bridge.calls("cloud_connect_oauth"), []);

    await dialog.getByRole("button", { name: "Cancelar" }).click();
    await dialog.waitFor({ state: "detached" });
  });

  test("the phone dialog filters the PIN and refuses a short one; the PC access switches reach the share's settings", async () => {
    await page.getByTestId("sidebar").getByText("Móvil", { exact: true }).click();
    const dialog = page.getByTestId("mirtal-modal");
    await dialog.getByText("Conectar Móvil (Mirtal APK)").waitFor({ timeout: kTimeoutMs });
    await dialog.getByRole("radio", { name: "Wi-Fi Direct / Red" }).click();
    assert.equal(await dialog.getByPlaceholder("192.168.49.1").inputValue(), "192.168.49.1");
    assert.equal(await dialog.getByLabel("Puerto").inputValue(), "8787");

    const pin = dialog.getByTestId("mirtal-pin");
    await pin.fill("12-34 56");
    assert.equal(await pin.inputValue(), "123456");
    await pin.fill("123");
    assert.equal(await dialog.getByRole("button", { name: "Conectar con PIN" }).isDisabled(), true);
    await pin.press("Enter");
    await dialog.getByTestId("connect-error").getByText("Escribe el PIN de 6 dígitos que aparece en tu APK Mirtal Companion").waitFor();
    assert.deepEqual(await bridge.calls("mirtal_connect"), []);

    const section = dialog.getByTestId("pc-access");
    await section.getByRole("radio", { name: "Lectura + subida" }).click();
    await eventually(async () => (await bridge.invoke("pc_share_get_status", {})).config.write_enabled, "uploads allowed");
    await bridge.queuePick("T:\\carpeta");
    await section.getByRole("radio", { name: "Solo carpetas elegidas" }).click();
    await section.getByRole("button", { name: "Elegir carpeta" }).click();
    await eventually(
      async () => (await bridge.invoke("pc_share_get_status", {})).config.allowed_folders.length === 1,
      "one folder allowed",
    );
    const share = await bridge.invoke("pc_share_get_status", {});
    assert.deepEqual(share.config, {
      ...share.config,
      enabled: true,
      write_enabled: true,
      scope_mode: "custom_folders",
      allowed_folders: ["T:\\carpeta"],
    });
    await section.getByText("Carpetas autorizadas (1)").waitFor();
    await shot("phone");
    await dialog.getByRole("button", { name: "Cancelar" }).click();
    await dialog.waitFor({ state: "detached" });
  });
});
