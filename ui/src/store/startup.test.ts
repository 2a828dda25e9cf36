import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { DriveInfo, IndexStatus, SystemInfo } from "../bridge/types";
import { answer, calls, callsOf, dirListing, resetFakeApi } from "../test/fakeApi";
import { autoIndexDelay } from "./slices/startup";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

type Store = typeof import("./index").useAppStore;
let store: Store;

function drive(path: string, type: DriveInfo["drive_type"] = "fixed", total = 100): DriveInfo {
  return { path, label: "", fs_type: "ext4", drive_type: type, total_bytes: total, free_bytes: 0, used_bytes: 0 };
}

const kInfo: SystemInfo = {
  drives: [drive("C:\\"), drive("D:\\", "removable", 0), drive("T:\\"), drive("U:\\", "removable")],
  quick_access: [
    { id: "home", name: "Inicio", path: "C:\\home\\ana", icon: "home" },
    { id: "downloads", name: "Descargas", path: "C:\\home\\ana\\Descargas", icon: "downloads" },
  ],
  is_elevated: false,
  home_dir: "C:\\home\\ana",
};

beforeEach(async () => {
  // Fake timers: a save timer left by an earlier store never fires into this test.
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  answer("getSystemInfo", async () => kInfo);
  answer("listDirectory", async (path: string) => dirListing(path, ["sub", "Nota.TXT"]));
  answer("listOperations", async () => []);
  vi.resetModules();
  store = (await import("./index")).useAppStore;
});

afterEach(() => {
  vi.useRealTimers();
});

describe("initApp", () => {
  it("opens the start-up folder in the left pane with the named entry selected", async () => {
    answer("takeStartupPath", async () => ({ path: "T:\\docs", select_path: "t:\\DOCS\\nota.txt" }));
    await store.getState().initApp();
    const names = calls.map(([name]) => name);
    expect(names.slice(0, 5)).toEqual([
      "setWindowAppearance",
      "takeStartupPath",
      "getSystemInfo",
      "listDirectory",
      "watchDirectory",
    ]);
    expect(new Set(names.slice(5))).toEqual(
      new Set([
        "listOperations",
        "loadSearchIndexCache",
        "cloudGetAccounts",
        "mirtalGetStatus",
        "pcShareGetStatus",
        "getDefaultExplorerStatus",
        "mcpGetStatus",
      ]),
    );
    const s = store.getState();
    expect(s.panes.left.selectedPaths).toEqual(["T:\\docs\\Nota.TXT"]);
    expect(s.panes.left.focusedIndex).toBe(1);
    expect(s.panes.right.tabs[0].path).toBe("T:\\");
    expect(s.pinnedHomeItems.map((i) => i.id)).toEqual(["downloads"]);
    expect(document.documentElement.getAttribute("data-accent")).toBe("crimson");
  });

  it("keeps the start values when status fetches fail, and selects nothing unknown", async () => {
    answer("takeStartupPath", async () => ({ path: "T:\\docs", select_path: "T:\\docs\\nada.txt" }));
    for (const name of ["cloudGetAccounts", "mcpGetStatus", "loadSearchIndexCache", "getIndexStatus"]) {
      answer(name, async () => {
        throw `No disponible todavía: ${name}`;
      });
    }
    const before = store.getState();
    await store.getState().initApp();
    const s = store.getState();
    expect(s.panes.left.selectedPaths).toEqual([]);
    expect(s.cloudAccounts).toBe(before.cloudAccounts);
    expect(s.indexStatus).toBe(before.indexStatus);
    expect(s.mirtalStatus).toBe(before.mirtalStatus);
    expect(s.toasts).toEqual([]);
  });

  it.each([
    ["no start-up path", async () => null],
    ["a failed start-up path", async () => Promise.reject("No disponible todavía: take_startup_path")],
  ])("shows the home page for %s and lists only the left pane", async (_name, startup) => {
    answer("takeStartupPath", startup);
    await store.getState().initApp();
    expect(store.getState().panes.left.tabs[0].path).toBe("olvane://home");
    expect(callsOf("listDirectory")).toEqual([]);
    expect(callsOf("getHomeActivity")).toHaveLength(1);
  });

  it("stops with a toast when the system information fails", async () => {
    answer("getSystemInfo", async () => {
      throw "No disponible todavía: get_system_info";
    });
    await store.getState().initApp();
    expect(store.getState().toasts.map((t) => t.message)).toEqual([
      "Error al inicializar sistema: No disponible todavía: get_system_info",
    ]);
    expect(calls.map(([name]) => name)).toEqual(["setWindowAppearance", "takeStartupPath", "getSystemInfo"]);
  });

  it("holds a path handed over while it starts and opens it once the panes are set", async () => {
    let handOver = (): void => {};
    answer(
      "takeStartupPath",
      () =>
        new Promise((resolve) => {
          handOver = () => resolve({ path: "T:\\docs", select_path: null });
        }),
    );
    const started = store.getState().initApp();
    await vi.waitFor(() => expect(callsOf("takeStartupPath")).toHaveLength(1));
    await store.getState().receiveExternalPath({ path: "T:\\otra", select_path: null });
    expect(store.getState().heldExternalPaths).toHaveLength(1);
    handOver();
    await started;
    const left = store.getState().panes.left;
    expect(left.tabs.map((tab) => tab.path)).toEqual(["T:\\docs", "T:\\otra"]);
    expect(left.activeTabId).toBe(left.tabs[1].id);
    expect(store.getState().heldExternalPaths).toEqual([]);
  });

  it.each([
    ["no start-up place", null, ["T:\\obra"]],
    ["a start-up place", { path: "T:\\docs", select_path: null }, ["T:\\obra", "T:\\docs"]],
  ])("keeps a folder the user opened while the page started, with %s", async (_name, startup, tabs) => {
    let systemAnswers = (): void => {};
    answer("getSystemInfo", () => new Promise((resolve) => (systemAnswers = () => resolve(kInfo))));
    answer("takeStartupPath", async () => startup);
    const started = store.getState().initApp();
    await vi.waitFor(() => expect(callsOf("getSystemInfo")).toHaveLength(1));
    await store.getState().navigate("left", "T:\\obra");
    systemAnswers();
    await started;
    const left = store.getState().panes.left;
    expect(left.tabs.map((tab) => tab.path)).toEqual(tabs);
    expect(left.tabs[0].history).toContain("T:\\obra");
    expect(store.getState().panes.right.tabs[0].path).toBe("T:\\");
  });

  it("starts the index after 3 s when none exists, over home and the other fixed drives", async () => {
    vi.useFakeTimers();
    await store.getState().initApp();
    vi.advanceTimersByTime(2999);
    expect(callsOf("startSearchIndex")).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(callsOf("startSearchIndex")).toEqual([[["C:\\home\\ana", "T:\\"], false]]);
  });

  it("does not start the index when a build began meanwhile", async () => {
    vi.useFakeTimers();
    await store.getState().initApp();
    store.getState().setIndexStatus({ ...store.getState().indexStatus!, indexing: true });
    vi.advanceTimersByTime(10_000);
    expect(callsOf("startSearchIndex")).toEqual([]);
  });
});

describe("autoIndexDelay", () => {
  const now = 100 * 3_600_000;
  const status = (count: number, hoursAgo: number | null, indexing = false): IndexStatus => ({
    indexing,
    indexed_count: count,
    roots: [],
    engine: "memory-index",
    last_indexed_ms: hoursAgo === null ? null : now - hoursAgo * 3_600_000,
    mft_available: false,
  });
  it.each([
    ["built 5 hours ago", status(10, 5), null],
    ["built 7 hours ago", status(10, 7), 8000],
    ["entries but no time", status(10, null), 8000],
    ["empty and recent", status(0, 1), 3000],
    ["no status", null, 3000],
    ["a build running", status(0, null, true), null],
  ])("%s", (_name, given, delay) => {
    expect(autoIndexDelay(given, now)).toBe(delay);
  });
});
