// Quick look over a fixture folder on drive T:: every preview kind, stepping
// with the arrows, hashes against b3sum and sha256sum, extraction of a ZIP
// through the queue, and a folder's summary.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmod, mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";

import { closeWhatIsLeftOpen, eventually, exists, makeFixture, openBrowser, png, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

const kMarkdown = [
  "# Informe",
  "",
  "Texto con **negrita**.",
  "",
  "<script>window.__hacked = 'script'</script>",
  '<img src="nada.png" onerror="window.__hacked = \'onerror\'">',
  "",
].join("\n");

const kCode = "// suma\nfunction suma(a, b) {\n  return a + b;\n}\nconst total = suma(1, 2);\n";

describe("quick look over a fixture folder", () => {
  let fixture;
  let bridge;
  let browser;
  let page;
  const dir = "T:\\ql";
  const quicklook = () => page.getByTestId("quicklook");
  const shot = (name) => page.screenshot({ path: join(kArtifacts, `quicklook-${name}.png`) });

  async function showing(path, kind) {
    await page.waitForFunction(
      ([p, k]) => {
        const card = document.querySelector('[data-testid="quicklook"]');
        return card?.getAttribute("data-path") === p && card.getAttribute("data-kind") === k;
      },
      [path, kind],
      { timeout: kTimeoutMs },
    );
  }

  async function openOn(name, kind) {
    await page.locator(`[data-testid="pane-left"] [data-path="${`${dir}\\${name}`.replace(/\\/g, "\\\\")}"]`).click();
    await page.keyboard.press("Space");
    await showing(`${dir}\\${name}`, kind);
  }

  before(async () => {
    fixture = await makeFixture({
      "ql/a-nota.md": kMarkdown,
      "ql/b-codigo.js": kCode,
      "ql/c-foto.png": png(),
      "ql/e-grande.log": "línea de registro con texto\n".repeat(12_000),
      "ql/f-sub/uno.txt": "x".repeat(3000),
      "ql/f-sub/dos/tres.txt": "y".repeat(1000),
      "ql/g-datos.bin": Buffer.from([0, 1, 2, 3, 255, 254]),
      "pdf/bueno.pdf": "%PDF-1.4\n%%EOF\n",
      "pdf/pagina-web.pdf": "<!DOCTYPE html><html><body>no es un PDF</body></html>",
      "pdf/vacio.pdf": "",
      "pdf/cerrado.pdf": "%PDF-1.4\n%%EOF\n",
    });
    execFileSync("mkfifo", [join(fixture.root, "pdf", "tuberia.pdf")]);
    await chmod(join(fixture.root, "pdf", "cerrado.pdf"), 0);
    execFileSync("python3", [
      "-c",
      "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n" +
        "  z.writestr('carpeta/', '')\n  z.writestr('carpeta/hola.txt', 'hola ' * 200)\n",
      join(fixture.root, "ql", "d-paquete.zip"),
    ]);
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([dir], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await page.locator(`[data-testid="pane-left"] [data-path="T:\\\\ql\\\\a-nota.md"]`).waitFor({ timeout: kTimeoutMs });
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("Markdown opens rendered without its script or onerror image, and shows its source on demand", async () => {
    await openOn("a-nota.md", "markdown");
    const article = page.getByTestId("quicklook-markdown");
    await article.locator("h1", { hasText: "Informe" }).waitFor({ timeout: kTimeoutMs });
    assert.equal(await article.locator("script").count(), 0);
    assert.equal(await article.locator("[onerror]").count(), 0);
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => window.__hacked), undefined);
    await shot("markdown");

    await quicklook().getByRole("button", { name: "Código" }).click();
    const code = page.getByTestId("quicklook-code");
    await code.getByText("window.__hacked = 'script'", { exact: false }).waitFor({ timeout: kTimeoutMs });
    assert.ok((await code.locator("[class^=hljs-]").count()) > 0, "the source is highlighted");
    await quicklook().getByRole("button", { name: "Renderizado" }).click();
    await article.waitFor({ timeout: kTimeoutMs });
  });

  test("the arrows step through the pane with wrap-around, and the selection follows", async () => {
    await showing(`${dir}\\a-nota.md`, "markdown");
    await page.keyboard.press("ArrowRight");
    await showing(`${dir}\\b-codigo.js`, "text");
    const keyword = page.getByTestId("quicklook-code").locator(".hljs-keyword", { hasText: "function" });
    await keyword.waitFor({ timeout: kTimeoutMs });
    assert.equal(await keyword.evaluate((el) => getComputedStyle(el).color), "rgb(255, 107, 97)");
    await shot("code");
    const selected = () =>
      page.locator('[data-testid="pane-left"] [data-selected="true"]').evaluateAll((rows) => rows.map((r) => r.getAttribute("data-path")));
    assert.deepEqual(await selected(), [`${dir}\\b-codigo.js`]);

    // Folders come first: the folder, then the files by name.
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await showing(`${dir}\\f-sub`, "folder");
    await page.keyboard.press("ArrowLeft");
    await showing(`${dir}\\g-datos.bin`, "binary");
    await quicklook().getByTestId("quicklook-card").getByText("application/octet-stream").waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("ArrowRight");
    await showing(`${dir}\\f-sub`, "folder");
    assert.deepEqual(await selected(), [`${dir}\\f-sub`]);
  });

  test("a folder shows its size, counts and largest items", async () => {
    await showing(`${dir}\\f-sub`, "folder");
    const figures = page.getByTestId("quicklook-figures");
    await figures.getByText("3.9 KB").waitFor({ timeout: kTimeoutMs });
    assert.match(await figures.textContent(), /Archivos2.*Subcarpetas1/);
    const items = await page.getByTestId("quicklook-folder-item").allTextContents();
    assert.equal(items.length, 2);
    assert.match(items[0], /uno\.txt.*2\.9 KB \(75%\)/);
    await shot("folder");
  });

  test("Escape and Space close", async () => {
    await page.keyboard.press("Escape");
    await quicklook().waitFor({ state: "detached", timeout: kTimeoutMs });
    await openOn("b-codigo.js", "text");
    await page.keyboard.press("Space");
    await quicklook().waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("an image shows at its size facts and zooms", async () => {
    await openOn("c-foto.png", "image");
    const image = page.getByTestId("quicklook-image");
    await page.waitForFunction(() => document.querySelector('[data-testid="quicklook-image"]')?.naturalWidth === 4, null, {
      timeout: kTimeoutMs,
    });
    assert.match(await quicklook().locator("header").textContent(), /Archivo PNG · .* · 4 × 3 px/);
    await quicklook().getByRole("button", { name: "Zoom" }).click();
    assert.match(await image.getAttribute("class"), /max-w-none/);
    await quicklook().getByRole("button", { name: "Ajustar" }).waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Escape");
  });

  test("a large text shows the 256 KB banner with the file's size", async () => {
    await openOn("e-grande.log", "text");
    const banner = page.getByTestId("quicklook-truncated");
    await banner.waitFor({ timeout: kTimeoutMs });
    assert.equal(await banner.textContent(), "Archivo grande (339.8 KB) — Mostrando de forma segura los primeros 256 KB.");
    await page.keyboard.press("Escape");
  });

  test("hashes equal those of b3sum and sha256sum", async () => {
    await openOn("b-codigo.js", "text");
    await quicklook().getByRole("button", { name: "Hashes" }).click();
    const strip = page.getByTestId("quicklook-hashes");
    await strip.waitFor({ timeout: kTimeoutMs });
    const file = join(fixture.root, "ql", "b-codigo.js");
    const b3 = execFileSync("b3sum", ["--no-names", file], { encoding: "utf8" }).trim();
    const sha = execFileSync("sha256sum", [file], { encoding: "utf8" }).split(" ")[0];
    assert.equal(await page.getByTestId("hash-blake3").textContent(), b3);
    assert.equal(await page.getByTestId("hash-sha256").textContent(), sha);
    assert.match(await strip.textContent(), /^BLAKE3: .* ms.*SHA256: /);
    await page.keyboard.press("Escape");
  });

  test("a PDF that is not one, or that cannot be read, shows an error instead of the viewer", async () => {
    await page.getByTestId("address-left").click();
    const address = page.getByRole("textbox", { name: "Ruta" });
    await address.fill("T:\\pdf");
    await address.press("Enter");
    const cases = [
      { name: "bueno.pdf", opens: true },
      { name: "pagina-web.pdf", opens: false },
      { name: "vacio.pdf", opens: false },
      { name: "tuberia.pdf", opens: false },
      // Root reads a file whatever its permissions say.
      { name: "cerrado.pdf", opens: process.getuid() === 0 },
    ];
    for (const { name, opens } of cases) {
      const path = `T:\\pdf\\${name}`;
      await page.locator(`[data-testid="pane-left"] [data-path="${path.replace(/\\/g, "\\\\")}"]`).click();
      await page.keyboard.press("Space");
      await showing(path, "pdf");
      const body = opens ? page.getByTestId("quicklook-pdf") : page.getByTestId("quicklook-error");
      await body.waitFor({ timeout: kTimeoutMs });
      if (!opens) {
        assert.equal(await body.textContent(), "No se puede mostrar el PDF: el archivo está dañado o no se puede leer.", name);
        assert.equal(await page.getByTestId("quicklook-pdf").count(), 0, name);
        assert.match(await quicklook().locator("header").textContent(), /Archivo PDF/, name);
        if (name === "pagina-web.pdf") await shot("pdf-error");
      }
      await page.keyboard.press("Escape");
      await quicklook().waitFor({ state: "detached", timeout: kTimeoutMs });
    }
    await page.getByTestId("address-left").click();
    await address.fill(dir);
    await address.press("Enter");
  });

  test("a ZIP lists its members and extracts beside itself through the queue", async () => {
    await openOn("d-paquete.zip", "archive");
    const members = await page.getByTestId("archive-member").allTextContents();
    assert.equal(members.length, 2);
    assert.match(members[0], /carpeta\/Carpeta/);
    assert.match(members[1], /carpeta\/hola\.txt1000 B → \d+ B/);
    assert.match(await quicklook().textContent(), /2 elementos dentro del ZIP/);
    await shot("zip");
    await quicklook().getByRole("button", { name: "Extraer aquí" }).click();
    await quicklook().waitFor({ state: "detached", timeout: kTimeoutMs });
    const extracted = join(fixture.root, "ql", "d-paquete", "carpeta", "hola.txt");
    await eventually(() => exists(extracted), "the archive extracted into d-paquete");
  });
});
