// The home page fed by a real home folder: the download folder named in
// user-dirs.dirs and the system's recently-used list, both pointing into
// drive T:, read back through the bridge.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, test } from "node:test";

import { eventually, makeFixture, openBrowser, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");
const kHour = 3600_000;

// Downloads, newest first. A download counts from the later of its change and
// its creation, so the fixture creates them oldest first, a moment apart.
const kDownloads = ["factura-marzo.pdf", "fotos viaje.zip", "instalador.deb", "canción.mp3", "plano-casa.dwg"];
// Recently used files, with the age the list records for them.
const kRecent = [
  ["obra/presupuesto.xlsx", 10 * 60_000],
  ["obra/acta reunión.docx", 2 * kHour],
];

// A recently-used.xbel as desktop programs write it.
function recentList(root) {
  const bookmarks = kRecent.map(([relative, age]) => {
    const when = new Date(Date.now() - age).toISOString();
    const href = pathToFileURL(join(root, relative)).href;
    return `  <bookmark href="${href}" added="${when}" modified="${when}" visited="${when}">
    <info><metadata owner="http://freedesktop.org">
      <mime:mime-type type="application/octet-stream"/>
      <bookmark:applications><bookmark:application name="editor" exec="'editor %u'" modified="${when}" count="1"/></bookmark:applications>
    </metadata></info>
  </bookmark>`;
  });
  return `<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
${bookmarks.join("\n")}
</xbel>
`;
}

describe("home page over a fixture home folder", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  before(async () => {
    const files = { "obra/": "" };
    files["Descargas/"] = "";
    for (const [relative] of kRecent) files[relative] = "contenido";
    fixture = await makeFixture(files, { privateHome: true });
    for (const name of [...kDownloads].reverse()) {
      await writeFile(join(fixture.root, "Descargas", name), "datos");
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    const config = join(fixture.home, ".config");
    const data = join(fixture.home, ".local", "share");
    await mkdir(config, { recursive: true });
    await mkdir(data, { recursive: true });
    await writeFile(join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${join(fixture.root, "Descargas")}"\n`);
    await writeFile(join(data, "recently-used.xbel"), recentList(fixture.root));

    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 860 });
    await page.goto(bridge.url);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("downloads and recent items come from the home folder and the filter narrows them", async () => {
    const home = page.getByTestId("home-left");
    const downloads = () =>
      home.locator("[data-download]:visible").evaluateAll((cards) => cards.map((c) => c.getAttribute("data-download")));
    const recents = () => home.locator("[data-recent]:visible").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-recent")));
    const download = (name) => `T:\\Descargas\\${name}`;
    const recent = (relative) => `T:\\${relative.replace(/\//g, "\\")}`;

    await eventually(async () => (await downloads()).length > 0, "downloads shown", kTimeoutMs);
    assert.deepEqual(await downloads(), kDownloads.slice(0, 3).map(download));
    await home.getByRole("button", { name: "Ver más" }).click();
    await eventually(async () => (await downloads()).length === kDownloads.length, "every download after Ver más");
    assert.deepEqual(await downloads(), kDownloads.map(download));

    await eventually(async () => (await recents()).length === kRecent.length, "recent items shown");
    assert.deepEqual(await recents(), kRecent.map(([relative]) => recent(relative)));
    const firstRow = await home.locator("[data-recent]:visible").first().textContent();
    assert.match(firstRow, /presupuesto\.xlsx.*Hace 10 min/);
    await page.screenshot({ path: join(kArtifacts, "home-activity.png") });

    const field = page.getByTestId("toolbar-left").getByRole("textbox");
    const cases = [
      { words: "CANCION", downloads: [download("canción.mp3")], recents: [] },
      { words: "reunion obra", downloads: [], recents: [recent("obra/acta reunión.docx")] },
      { words: "descargas pdf", downloads: [download("factura-marzo.pdf")], recents: [] },
      { words: "", downloads: kDownloads.map(download), recents: kRecent.map(([r]) => recent(r)) },
    ];
    for (const c of cases) {
      await field.fill(c.words);
      await eventually(
        async () =>
          JSON.stringify(await downloads()) === JSON.stringify(c.downloads) &&
          JSON.stringify(await recents()) === JSON.stringify(c.recents),
        `filter "${c.words}"`,
      );
    }
    await field.fill("nada parecido");
    await home.getByText("Sin descargas recientes para ese filtro").waitFor({ timeout: kTimeoutMs });
    await home.getByText("Sin archivos ni carpetas recientes para ese filtro").waitFor({ timeout: kTimeoutMs });
  });
});
