import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { answer, callsOf, fileEntry, resetFakeApi } from "../test/fakeApi";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

type Store = typeof import("./index").useAppStore;
let store: Store;

beforeEach(async () => {
  // Fake timers: a save timer left by an earlier store never fires into this test.
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  vi.resetModules();
  store = (await import("./index")).useAppStore;
});

const messages = () => store.getState().toasts.map((t) => t.message);

afterEach(() => {
  vi.useRealTimers();
});

describe("quick access", () => {
  it("refuses a folder already pinned under another spelling", () => {
    const s = store.getState();
    s.pinFolderToHome("C:\\Users\\Ana\\Proyectos");
    s.pinFolderToHome("c:\\users\\ana\\PROYECTOS\\", "Otro");
    expect(store.getState().pinnedHomeItems).toHaveLength(1);
    expect(store.getState().pinnedHomeItems[0]).toMatchObject({ name: "Proyectos", icon: "folder" });
    expect(store.getState().pinnedHomeItems[0].id).toMatch(/^pin-[0-9a-z]+-[0-9a-z]{3}$/);
    expect(messages()).toEqual(["Anclada en Inicio: Proyectos", "Esta carpeta ya está anclada en Inicio"]);
  });

  it("moves within the list only, and marks every edit as customised", () => {
    store.setState({
      pinnedHomeItems: ["a", "b", "c"].map((id) => ({ id, name: id, path: `C:\\${id}`, icon: "folder" })),
      homeCustomized: false,
    });
    const s = store.getState();
    s.moveHomeItem("a", "up");
    s.moveHomeItem("c", "down");
    s.moveHomeItem("zz", "down");
    expect(store.getState().homeCustomized).toBe(false);
    s.moveHomeItem("a", "down");
    expect(store.getState().pinnedHomeItems.map((i) => i.id)).toEqual(["b", "a", "c"]);
    store.setState({ homeCustomized: false });
    s.removeHomeItem("nada");
    expect(store.getState().homeCustomized).toBe(true);
  });
});

describe("tags", () => {
  it("adds a colour to the paths lacking it, then removes it from all", () => {
    const s = store.getState();
    s.toggleFileTag(["C:\\a.txt"], "red");
    s.toggleFileTag(["C:\\b.txt\\"], "blue");
    s.toggleFileTag(["C:\\A.txt", "C:\\b.txt"], "red");
    expect(store.getState().fileTags).toEqual({ "c:\\a.txt": ["red"], "c:\\b.txt": ["blue", "red"] });
    s.toggleFileTag(["C:\\a.txt", "C:\\b.txt"], "red");
    expect(store.getState().fileTags).toEqual({ "c:\\b.txt": ["blue"] });
    s.clearFileTags(["C:\\B.TXT"]);
    expect(store.getState().fileTags).toEqual({});
  });

  it("keeps each tagged path as first tagged beside its key, as long as the key lasts", () => {
    const s = store.getState();
    s.toggleFileTag(["C:\\Docs\\Informe final.pdf", "C:\\Fotos\\"], "red");
    s.toggleFileTag(["c:\\docs\\INFORME FINAL.pdf"], "blue");
    expect(store.getState().fileTagPaths).toEqual({
      "c:\\docs\\informe final.pdf": "C:\\Docs\\Informe final.pdf",
      "c:\\fotos": "C:\\Fotos",
    });
    s.toggleFileTag(["C:\\Docs\\Informe final.pdf", "C:\\Fotos"], "red");
    expect(Object.keys(store.getState().fileTagPaths)).toEqual(["c:\\docs\\informe final.pdf"]);
    s.clearFileTags(["C:\\Docs\\Informe final.pdf"]);
    expect(store.getState().fileTagPaths).toEqual({});
  });

  it("a tag view asks for the paths as tagged, and for the key itself of a tag stored without one", async () => {
    answer("getEntriesByPaths", async (paths: string[]) => paths.map((path) => fileEntry(path)));
    store.setState({
      fileTags: { "c:\\docs\\informe final.pdf": ["red"], "c:\\notas.txt": ["red"], "c:\\otro.txt": ["blue"] },
      fileTagPaths: { "c:\\docs\\informe final.pdf": "C:\\Docs\\Informe final.pdf" },
    });
    await store.getState().navigate("left", "tag://red");
    expect(callsOf("getEntriesByPaths")).toEqual([[["C:\\Docs\\Informe final.pdf", "c:\\notas.txt"]]]);
    expect(store.getState().panes.left.entries.map((entry) => entry.name)).toEqual(["Informe final.pdf", "notas.txt"]);
  });
});

describe("workspaces", () => {
  it("replaces a name in other letter case and keeps twelve", () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const s = store.getState();
    for (let i = 1; i <= 13; i += 1) {
      vi.advanceTimersByTime(1);
      s.saveCurrentWorkspace(`  ws${i} `);
    }
    vi.advanceTimersByTime(1);
    s.saveCurrentWorkspace("WS13");
    s.saveCurrentWorkspace("   ");
    const names = store.getState().workspaces.map((w) => w.name);
    vi.useRealTimers();
    expect(names).toHaveLength(12);
    expect(names[0]).toBe("WS13");
    expect(names).not.toContain("ws13");
    expect(names).not.toContain("ws1");
    expect(names).toContain("ws2");
  });
});

describe("recent items", () => {
  it("keeps one item per path, newest first, at most 30", () => {
    const s = store.getState();
    for (let i = 0; i < 31; i += 1) s.recordRecentUsed({ path: `C:\\r\\f${i}.txt`, is_dir: false });
    s.recordRecentUsed({ path: "c:\\r\\F5.TXT", is_dir: false });
    const items = store.getState().recentUsedItems;
    expect(items).toHaveLength(30);
    expect(items[0].entry.path).toBe("c:\\r\\F5.TXT");
    expect(items.filter((i) => i.entry.path.toLowerCase() === "c:\\r\\f5.txt")).toHaveLength(1);
  });

  it.each([
    ["gdrive://abc", "gdrive://root", "Google Drive"],
    ["onedrive://abc", "onedrive://root", "OneDrive"],
    ["mirtal://root/DCIM/a.jpg", "mirtal://root", "Móvil"],
    ["C:\\Users\\ana\\foto.PNG", "C:\\Users\\ana", "ana"],
  ])("%s gets the parent %s labelled %s", (path, parent, label) => {
    store.getState().recordRecentUsed({ path, name: "x.png", is_dir: false });
    const [item] = store.getState().recentUsedItems;
    expect(item).toMatchObject({ parent_dir: parent, folder_label: label, source: "olvane-recent" });
    expect(item.entry).toMatchObject({ extension: "png", category: "image", created_ms: 0 });
  });

  it("records nothing for the home page", () => {
    store.getState().recordRecentUsed({ path: "OLVANE://HOME", is_dir: true });
    expect(store.getState().recentUsedItems).toEqual([]);
  });
});

describe("home activity", () => {
  it("sends at most 20 distinct local roots", async () => {
    const { callsOf } = await import("../test/fakeApi");
    store.setState({
      pinnedHomeItems: [{ id: "p", name: "p", path: "C:\\p", icon: "folder" }],
      recentPaths: ["gdrive://x", "C:\\p", ...Array.from({ length: 25 }, (_, i) => `C:\\r${i}`)],
    });
    await store.getState().refreshHomeActivity(true);
    const [[roots, limit, force]] = callsOf("getHomeActivity") as [[string[], number, boolean]];
    expect(roots).toHaveLength(20);
    expect(roots.slice(0, 2)).toEqual(["C:\\p", "C:\\r0"]);
    expect([limit, force]).toEqual([24, true]);
    expect(store.getState().homeActivityLoading).toBe(false);
  });
});
