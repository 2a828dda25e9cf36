import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { answer, callsOf, deferred, dirListing, resetFakeApi } from "../test/fakeApi";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

type Store = typeof import("./index").useAppStore;
let store: Store;

async function freshStore(): Promise<Store> {
  vi.resetModules();
  return (await import("./index")).useAppStore;
}

const tabOf = (pane: "left" | "right" = "left") => {
  const p = store.getState().panes[pane];
  return p.tabs.find((t) => t.id === p.activeTabId)!;
};

beforeEach(async () => {
  // Fake timers: a save timer left by an earlier store never fires into this test.
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  answer("listDirectory", async (path: string) => dirListing(path, ["sub", "a.txt"]));
  store = await freshStore();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("history", () => {
  it("keeps the last 50 of 60 navigations", async () => {
    for (let i = 0; i < 60; i += 1) await store.getState().navigate("left", `C:\\d${i}`);
    const tab = tabOf();
    expect(tab.history).toHaveLength(50);
    expect(tab.history[0]).toBe("C:\\d10");
    expect(tab.historyIndex).toBe(49);
  });

  it("drops the forward steps when navigating after going back", async () => {
    const s = store.getState();
    await s.navigate("left", "C:\\a");
    await s.navigate("left", "C:\\b");
    await s.navigate("left", "C:\\c");
    s.goBack("left");
    s.goBack("left");
    await vi.waitFor(() => expect(tabOf().path).toBe("C:\\a"));
    await s.navigate("left", "C:\\z");
    expect(tabOf().history).toEqual(["olvane://home", "C:\\a", "C:\\z"]);
  });

  it("adds no step for a reload, a tab switch or the same folder in other letter case", async () => {
    const s = store.getState();
    await s.navigate("left", "C:\\Datos");
    await s.refreshPane("left");
    await s.navigate("left", "c:\\DATOS");
    const first = tabOf().id;
    await s.addTab("left", "C:\\otra");
    s.selectTab("left", first);
    await vi.waitFor(() => expect(tabOf().id).toBe(first));
    expect(tabOf().history).toEqual(["olvane://home", "C:\\Datos"]);
  });
});

describe("tabs", () => {
  it("never closes the only tab or a pinned one", () => {
    const s = store.getState();
    const only = tabOf().id;
    s.closeTab("left", only);
    expect(store.getState().panes.left.tabs).toHaveLength(1);
    void s.addTab("left", "C:\\x");
    s.togglePinTab("left", only);
    s.closeTab("left", only);
    expect(store.getState().panes.left.tabs.map((t) => t.id)).toContain(only);
    expect(store.getState().closedTabs).toEqual([]);
  });

  it("keeps 20 closed tabs, newest first", async () => {
    const s = store.getState();
    for (let i = 0; i < 21; i += 1) {
      await s.addTab("left", `C:\\t${i}`);
      s.closeTab("left", tabOf().id);
    }
    const closed = store.getState().closedTabs;
    expect(closed).toHaveLength(20);
    expect(closed[0].path).toBe("C:\\t20");
    expect(closed[19].path).toBe("C:\\t1");
  });

  it("reopens a right-pane tab in the left pane while split view is off", async () => {
    const s = store.getState();
    await s.addTab("right", "C:\\derecha");
    s.closeTab("right", tabOf("right").id);
    s.reopenClosedTab();
    await vi.waitFor(() => expect(tabOf("left").path).toBe("C:\\derecha"));
    expect(store.getState().closedTabs).toEqual([]);
  });

  it("orders pinned tabs first, keeping the order within each group", async () => {
    const s = store.getState();
    await s.addTab("left", "C:\\b");
    await s.addTab("left", "C:\\c");
    const [a, , c] = store.getState().panes.left.tabs;
    s.togglePinTab("left", c.id);
    expect(store.getState().panes.left.tabs.map((t) => t.path)).toEqual(["C:\\c", a.path, "C:\\b"]);
  });
});

describe("loading", () => {
  it("shows only the newest of two overlapping loads", async () => {
    const slow = deferred<ReturnType<typeof dirListing>>();
    answer("listDirectory", (path: string) => (path === "C:\\lento" ? slow.promise : dirListing(path, ["b.txt"])));
    const s = store.getState();
    const first = s.navigate("left", "C:\\lento");
    await s.navigate("left", "C:\\rapido");
    slow.resolve(dirListing("C:\\lento", ["x.txt"]));
    await first;
    expect(tabOf().path).toBe("C:\\rapido");
    expect(store.getState().panes.left.entries.map((e) => e.name)).toEqual(["b.txt"]);
  });

  it("shows a listing failure as the pane's error", async () => {
    answer("listDirectory", async () => {
      throw "Acceso denegado. (os error 13)";
    });
    await store.getState().navigate("left", "C:\\cerrado");
    expect(store.getState().panes.left.error).toBe("Acceso denegado. (os error 13)");
    expect(store.getState().panes.left.loading).toBe(false);
  });

  it("serves a listing younger than 3 s from the cache without a round trip", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const s = store.getState();
    await s.navigate("left", "C:\\a");
    await s.navigate("left", "C:\\b");
    vi.advanceTimersByTime(2900);
    await s.navigate("left", "C:\\A");
    expect(callsOf("listDirectory").map(([path]) => path)).toEqual(["C:\\a", "C:\\b"]);
    expect(tabOf().path).toBe("C:\\a");
    expect(callsOf("watchDirectory").at(-1)).toEqual(["left", "C:\\a"]);
  });

  it("tells once that a folder cannot be watched and keeps the listing", async () => {
    answer("watchDirectory", async () => {
      throw "Too many open files (os error 24)";
    });
    const s = store.getState();
    await s.navigate("left", "C:\\a");
    await s.navigate("left", "C:\\b");
    await vi.waitFor(() => expect(store.getState().toasts).toHaveLength(1));
    expect(store.getState().toasts[0].message).toContain("Too many open files (os error 24)");
    expect(tabOf().path).toBe("C:\\b");
    expect(store.getState().panes.left.entries.map((e) => e.name)).toEqual(["sub", "a.txt"]);
  });

  it("shows an older cached listing at once and refreshes it, keeping selection and filter", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const s = store.getState();
    await s.navigate("left", "C:\\a");
    await s.navigate("left", "C:\\b");
    vi.advanceTimersByTime(3000);
    const refresh = deferred<ReturnType<typeof dirListing>>();
    answer("listDirectory", () => refresh.promise);
    const load = s.navigate("left", "C:\\a");
    await Promise.resolve();
    expect(store.getState().panes.left.entries.map((e) => e.name)).toEqual(["sub", "a.txt"]);
    expect(store.getState().panes.left.loading).toBe(false);
    s.setSelection("left", ["C:\\a\\a.txt"]);
    s.setFilterText("left", "a");
    refresh.resolve(dirListing("C:\\a", ["sub", "a.txt", "nuevo.txt"]));
    await load;
    const pane = store.getState().panes.left;
    expect(pane.entries).toHaveLength(3);
    expect(pane.selectedPaths).toEqual(["C:\\a\\a.txt"]);
    expect(tabOf().filterText).toBe("a");
  });

  it("refreshes the shown folder in place, keeping selection, anchor and focus on the entries still there", async () => {
    const s = store.getState();
    answer("listDirectory", async (path: string) => dirListing(path, ["b.txt", "c.txt", "d.txt", "e.txt"]));
    await s.navigate("left", "C:\\w");
    const listed = store.getState().panes.left.entries;
    s.handleRowSelect("left", 1, listed[1], listed, { shift: false, ctrl: false });
    s.handleRowSelect("left", 3, listed[3], listed, { shift: false, ctrl: true });
    s.handleRowSelect("left", 2, listed[2], listed, { shift: false, ctrl: true });
    const refresh = deferred<ReturnType<typeof dirListing>>();
    answer("listDirectory", () => refresh.promise);
    const load = s.refreshPane("left");
    expect(store.getState().panes.left.loading).toBe(false);
    // Another program wrote a.txt before the selection and removed e.txt.
    refresh.resolve(dirListing("C:\\w", ["a.txt", "b.txt", "c.txt", "d.txt"]));
    await load;
    const pane = store.getState().panes.left;
    expect(pane.selectedPaths).toEqual(["C:\\w\\c.txt", "C:\\w\\d.txt"]);
    expect([pane.lastSelectedIndex, pane.focusedIndex]).toEqual([3, 3]);

    answer("listDirectory", async () => {
      throw "No se pudo leer 'C:\\w' (os error 2)";
    });
    await s.refreshPane("left");
    expect(store.getState().panes.left.error).toBe("No se pudo leer 'C:\\w' (os error 2)");

    answer("listDirectory", async (path: string) => dirListing(path, ["x.txt"]));
    await s.navigate("left", "C:\\otra");
    const other = store.getState().panes.left;
    expect([other.selectedPaths, other.lastSelectedIndex, other.focusedIndex]).toEqual([[], null, 0]);
  });

  it("keeps a stale cached listing without an error when its refresh fails", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const s = store.getState();
    await s.navigate("left", "C:\\a");
    await s.navigate("left", "C:\\b");
    vi.advanceTimersByTime(5000);
    answer("listDirectory", async () => {
      throw "se fue";
    });
    await s.navigate("left", "C:\\a");
    const pane = store.getState().panes.left;
    expect(pane.error).toBeNull();
    expect(pane.entries).toHaveLength(2);
  });

  it("holds at most 10 listings and drops the first stored", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const s = store.getState();
    for (let i = 0; i < 11; i += 1) await s.navigate("left", `C:\\f${i}`);
    await s.navigate("left", "C:\\f1");
    await s.navigate("left", "C:\\f0");
    expect(callsOf("listDirectory").map(([path]) => path).slice(11)).toEqual(["C:\\f0"]);
  });

  it("reloads both panes from the back end when hidden entries are toggled", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const s = store.getState();
    await s.navigate("left", "C:\\a");
    s.toggleSplitView();
    await vi.waitFor(() => expect(callsOf("listDirectory")).toHaveLength(2));
    s.toggleHidden();
    await vi.waitFor(() => expect(callsOf("listDirectory")).toHaveLength(4));
    expect(callsOf("listDirectory").slice(2)).toEqual([
      ["C:\\a", true, "name", "asc"],
      ["C:\\", true, "name", "asc"],
    ]);
  });

  it("re-sorts on a change of sort order without a reload", async () => {
    const s = store.getState();
    await s.navigate("left", "C:\\a");
    s.setSort("left", "name");
    expect(tabOf().sortDir).toBe("desc");
    expect(store.getState().panes.left.entries.map((e) => e.name)).toEqual(["sub", "a.txt"]);
    s.setSort("left", "size", "asc");
    expect(tabOf()).toMatchObject({ sortBy: "size", sortDir: "asc" });
    expect(callsOf("listDirectory")).toHaveLength(1);
  });
});

describe("name order", () => {
  // The back end's order: folders first, then lowered UTF-8 bytes, which put
  // accented initials after every plain letter.
  const backEndOrder = ["Año nuevo", "zeta", "éclair", "archivo.zip", "Presupuesto 2025.csv", "Árbol genealógico.md"];
  const pageOrder = ["Año nuevo", "éclair", "zeta", "Árbol genealógico.md", "archivo.zip", "Presupuesto 2025.csv"];
  const names = () => store.getState().panes.left.entries.map((entry) => entry.name);

  it("is the page's own for a fresh listing, a cached one and after the header sorts twice", async () => {
    answer("listDirectory", async (path: string) => dirListing(path, backEndOrder));
    const s = store.getState();
    await s.navigate("left", "C:\\Docs");
    expect(names()).toEqual(pageOrder);
    await s.navigate("left", "C:\\");
    await s.navigate("left", "C:\\Docs");
    expect(names()).toEqual(pageOrder);
    s.setSort("left", "name");
    s.setSort("left", "name");
    expect(names()).toEqual(pageOrder);
    await s.refreshPane("left");
    expect(names()).toEqual(pageOrder);
  });
});

describe("selection", () => {
  it.each([
    // anchor click, then the click under test: expected selection
    ["shift without an anchor acts as a plain click", null, { shift: true, ctrl: false }, ["C:\\f\\3"], 3],
    ["shift selects the range from the anchor", 1, { shift: true, ctrl: false }, ["C:\\f\\1", "C:\\f\\2", "C:\\f\\3"], 1],
    ["shift and ctrl add the range", 1, { shift: true, ctrl: true }, ["C:\\f\\0", "C:\\f\\1", "C:\\f\\2", "C:\\f\\3"], 1],
    ["ctrl adds one entry", 1, { shift: false, ctrl: true }, ["C:\\f\\0", "C:\\f\\1", "C:\\f\\3"], 3],
  ] as const)("%s", (_name, anchor, modifiers, selected, newAnchor) => {
    const s = store.getState();
    const visible = [0, 1, 2, 3].map((i) => ({ ...dirListing("C:\\f").entries[0], path: `C:\\f\\${i}` }));
    s.setSelection("left", ["C:\\f\\0"]);
    if (anchor !== null) s.handleRowSelect("left", anchor, visible[anchor], visible, { shift: false, ctrl: true });
    s.handleRowSelect("left", 3, visible[3], visible, modifiers);
    const pane = store.getState().panes.left;
    expect(pane.selectedPaths).toEqual(selected);
    expect(pane.lastSelectedIndex).toBe(newAnchor);
    expect(pane.focusedIndex).toBe(3);
  });
});

describe("toasts", () => {
  it("keeps the last four and dismisses each after 3600 ms", () => {
    vi.useFakeTimers();
    const s = store.getState();
    for (let i = 1; i <= 5; i += 1) {
      s.pushToast(`t${i}`);
      vi.advanceTimersByTime(100);
    }
    expect(store.getState().toasts.map((t) => t.message)).toEqual(["t2", "t3", "t4", "t5"]);
    expect(store.getState().toasts[0]).toMatchObject({ tone: "info" });
    expect(store.getState().toasts[0].id).toMatch(/^toast-\d+-[0-9a-z]{4}$/);
    vi.advanceTimersByTime(3200); // t2 was shown at 100 ms, now it is 3700 ms
    expect(store.getState().toasts.map((t) => t.message)).toEqual(["t3", "t4", "t5"]);
    vi.advanceTimersByTime(400);
    expect(store.getState().toasts).toEqual([]);
  });
});
