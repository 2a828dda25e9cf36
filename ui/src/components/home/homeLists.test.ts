import { describe, expect, it } from "vitest";

import type { ActivityItem, HomeActivity } from "../../bridge/types";
import type { HomePinnedEntry } from "../../store/organizeTypes";
import { fileEntry } from "../../test/fakeApi";
import { downloadsList, looksLikeFolder, pinSubtitle, pinnedList, recentList, recentRows } from "./homeLists";

function item(path: string, activity: number, { dir = false, label = "Descargas", parent = "C:\\Users\\me\\Downloads" } = {}): ActivityItem {
  return { entry: fileEntry(path, dir), parent_dir: parent, folder_label: label, activity_ms: activity, source: "test" };
}

const activity = (downloads: ActivityItem[], recent: ActivityItem[] = []): HomeActivity => ({
  downloads,
  recent_items: recent,
  elapsed_ms: 1,
});

describe("word filter", () => {
  const downloads = [
    item("C:\\Users\\me\\Downloads\\Informe final.pdf", 3),
    item("C:\\Users\\me\\Downloads\\Cancion.mp3", 2),
    item("C:\\Users\\me\\Downloads\\otro.zip", 1),
  ];
  it.each([
    ["informe descargas", ["Informe final.pdf"]],
    ["canción", ["Cancion.mp3"]],
    ["  ", ["Informe final.pdf", "Cancion.mp3", "otro.zip"]],
    ["informe zip", []],
  ])("%j", (filter, names) => {
    expect(downloadsList(activity(downloads), filter).map((d) => d.entry.name)).toEqual(names);
  });

  it("matches pins on name and path", () => {
    const pin = (name: string, path: string): HomePinnedEntry => ({
      id: name, name, path, is_dir: true, extension: "", category: "folder", pinned_at: 1,
    });
    const pins = [pin("Obra", "C:\\Proyectos\\Obra"), pin("Fotos", "D:\\Fotos")];
    expect(pinnedList(pins, "proyectos").map((p) => p.name)).toEqual(["Obra"]);
  });
});

describe("recent list", () => {
  it("keeps one item per path with the newer time, newest first", () => {
    const recorded = [item("C:\\a.txt", 100), item("C:\\b.txt", 50)];
    const system = [item("c:\\A.TXT\\", 80), item("C:\\b.txt", 90), item("C:\\c.txt", 70)];
    const merged = recentList(recorded, activity([], system), "all", "");
    expect(merged.map((r) => [r.entry.path, r.activity_ms])).toEqual([
      ["C:\\a.txt", 100],
      ["C:\\b.txt", 90],
      ["C:\\c.txt", 70],
    ]);
  });

  it.each([
    ["files", ["C:\\f.txt"]],
    ["folders", ["C:\\d"]],
    ["all", ["C:\\f.txt", "C:\\d"]],
  ] as const)("kind %s", (kind, paths) => {
    const items = [item("C:\\f.txt", 2), item("C:\\d", 1, { dir: true })];
    expect(recentList(items, null, kind, "").map((r) => r.entry.path)).toEqual(paths);
  });

  it("keeps the newest 24", () => {
    const many = Array.from({ length: 30 }, (_, i) => item(`C:\\f${i}.txt`, i));
    const list = recentList(many.slice(0, 15), activity([], many.slice(15)), "all", "");
    expect(list).toHaveLength(24);
    expect(list[0].entry.path).toBe("C:\\f29.txt");
    expect(list[23].entry.path).toBe("C:\\f6.txt");
  });

  // Rows hidden by the words stay in the page; what is shown is the filtered
  // list, in its order, even where it reaches past the unfiltered 24.
  const many = Array.from({ length: 30 }, (_, i) => item(`C:\\${i % 3 === 0 ? "obra" : "casa"}${i}.txt`, i));
  it.each([
    ["", 24, 24],
    ["obra", 26, 10],
    ["nada", 24, 0],
  ])("rows kept and shown for %j", (filter, kept, shown) => {
    const rows = recentRows(many, null, "all", filter);
    expect(rows).toHaveLength(kept);
    expect(rows.map((row) => row.item.activity_ms)).toEqual([...rows.map((row) => row.item.activity_ms)].sort((a, b) => b - a));
    expect(rows.filter((row) => row.shown).map((row) => row.item)).toEqual(recentList(many, null, "all", filter));
    expect(rows.filter((row) => row.shown)).toHaveLength(shown);
  });
});

describe("pins", () => {
  it.each([
    ["C:\\Users\\me\\Obra", "me"],
    ["C:\\Obra", "C:\\"],
    ["C:\\", "C:\\"],
    ["gdrive://root/abc", "Google Drive"],
    ["onedrive://root/abc", "OneDrive"],
    ["mirtal://root/DCIM", "Móvil"],
  ])("subtitle of %s", (path, subtitle) => {
    expect(pinSubtitle(path)).toBe(subtitle);
  });

  it.each([
    ["C:\\obra\\Planos", true],
    ["C:\\obra\\plano.dwg", false],
    ["C:\\obra.2024\\Planos", true],
  ])("a dropped %s not in the listing is a folder: %s", (path, folder) => {
    expect(looksLikeFolder(path)).toBe(folder);
  });
});

describe("recent items gone from disk", () => {
  it("are left out before the 24 are counted, recorded or reported by the system", () => {
    const recorded = Array.from({ length: 24 }, (_, n) => item(`C:\\r\\uno${n}.txt`, 100 - n));
    const system = [item("C:\\s\\Borrado.txt", 200), item("C:\\s\\vivo.txt", 1)];
    const gone = new Set(["c:\\r\\uno0.txt", "c:\\s\\borrado.txt"]);
    const paths = recentList(recorded, activity([], system), "all", "", gone).map((r) => r.entry.path);
    expect(paths).toHaveLength(24);
    expect(paths).not.toContain("C:\\r\\uno0.txt");
    expect(paths).not.toContain("C:\\s\\Borrado.txt");
    expect(paths.at(-1)).toBe("C:\\s\\vivo.txt");
    const rows = recentRows(recorded, activity([], system), "all", "uno1", gone);
    expect(rows.some((row) => row.item.entry.path === "C:\\r\\uno0.txt")).toBe(false);
  });
});
