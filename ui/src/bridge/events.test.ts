import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { answer, callsOf, dirListing, resetFakeApi } from "../test/fakeApi";

vi.mock("./api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));
vi.mock("./transport", () => {
  const handlers = new Map<string, (payload: unknown) => void>();
  (globalThis as Record<string, unknown>).__olvaneHandlers = handlers;
  return {
    invoke: vi.fn(),
    listen: vi.fn((event: string, handler: (payload: unknown) => void) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    }),
  };
});

type Store = typeof import("../store").useAppStore;
let store: Store;
let stop: () => void;
const handlers = () => (globalThis as Record<string, unknown>).__olvaneHandlers as Map<string, (p: unknown) => void>;
const emit = (event: string, payload: unknown) => handlers().get(event)!(payload);
const tabOf = () => {
  const p = store.getState().panes.left;
  return p.tabs.find((t) => t.id === p.activeTabId)!;
};

beforeEach(async () => {
  // Fake timers: a save timer left by an earlier store never fires into this test.
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  answer("listDirectory", async (path: string) => dirListing(path, ["a.txt"]));
  vi.resetModules();
  store = (await import("../store")).useAppStore;
  // As after initApp: the panes are set, so handed-over paths open at once.
  store.setState({ panesReady: true });
  const { subscribeEvents } = await import("./events");
  stop = subscribeEvents(store.getState);
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

describe("events", () => {
  it("subscribes to the nine events and ends them all", async () => {
    const { kEventNames } = await import("./events");
    expect([...handlers().keys()].sort()).toEqual([...kEventNames].sort());
    stop();
    expect(handlers().size).toBe(0);
  });

  it("fs-changed reloads the pane showing the folder, bypassing the cache", async () => {
    await store.getState().navigate("left", "T:\\Datos");
    emit("fs-changed", { pane_id: "left", path: "t:\\datos" });
    await vi.waitFor(() => expect(callsOf("listDirectory")).toHaveLength(2));
  });

  it("fs-changed for a folder no pane shows only drops its cached listing", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    await store.getState().navigate("left", "T:\\a");
    await store.getState().navigate("left", "T:\\b");
    emit("fs-changed", { pane_id: "left", path: "T:\\A\\" });
    emit("fs-changed", { pane_id: "nowhere", path: "T:\\zzz" });
    expect(callsOf("listDirectory")).toHaveLength(2);
    await store.getState().navigate("left", "T:\\a");
    expect(callsOf("listDirectory")).toHaveLength(3);
  });

  it("operation-progress and the queue's answer give one entry, and completion refreshes", async () => {
    answer("enqueueOperation", async () => ({ id: "op", kind: "copy", status: "queued" }));
    emit("operation-progress", { id: "op", kind: "copy", status: "running" });
    emit("operation-progress", { id: "op", kind: "copy", status: "running", done: 1 });
    await store.getState().enqueueTransfer("copy", ["T:\\a.txt"], "T:\\b");
    // The events overtook the reply: their newer record stays.
    expect(store.getState().operations).toEqual([{ id: "op", kind: "copy", status: "running", done: 1 }]);
    emit("operation-progress", { id: "op", kind: "copy", status: "completed" });
    expect(callsOf("getSystemInfo")).toHaveLength(1);
  });

  it("status events replace their records whole", () => {
    const mcp = { running: true, tool_count: 14 };
    emit("mcp-status-changed", mcp);
    emit("cloud-status-changed", []);
    emit("index-status", { indexing: true });
    const s = store.getState();
    expect(s.mcpStatus).toBe(mcp);
    expect(s.cloudAccounts).toEqual([]);
    expect(s.indexStatus).toEqual({ indexing: true });
  });

  it("folder-size-update fills the sizes of the pane running that scan only", () => {
    store.setState((s) => ({ panes: { ...s.panes, left: { ...s.panes.left, folderScanId: "s1" } } }));
    emit("folder-size-update", { scan_id: "s1", root: "T:\\", path: "T:\\Sub", size: 5, file_count: 2, dir_count: 1, done: false });
    emit("folder-size-update", { scan_id: "s2", root: "T:\\", path: "T:\\Otro", size: 9, file_count: 9, dir_count: 9, done: true });
    emit("folder-size-update", { scan_id: "s1", root: "T:\\", path: "", size: 0, file_count: 0, dir_count: 0, done: true });
    const left = store.getState().panes.left;
    expect(left.folderSizes).toEqual({ "t:\\sub": { size: 5, files: 2, dirs: 1 } });
    expect(left.folderScanDone).toBe(true);
    expect(store.getState().panes.right.folderSizes).toEqual({});
  });

  it("open-external-path opens a new tab, or reloads the tab already there", async () => {
    await store.getState().navigate("left", "T:\\Datos");
    emit("open-external-path", { path: "T:\\datos\\", select_path: "T:\\Datos\\A.TXT" });
    await vi.waitFor(() => expect(store.getState().panes.left.selectedPaths).toEqual(["T:\\datos\\a.txt"]));
    expect(store.getState().panes.left.tabs).toHaveLength(1);
    expect(callsOf("listDirectory")).toHaveLength(2);
    emit("open-external-path", { path: "T:\\Otra", select_path: null });
    await vi.waitFor(() => expect(tabOf().path).toBe("T:\\Otra"));
    expect(store.getState().panes.left.tabs).toHaveLength(2);
    expect(tabOf().history).toEqual(["T:\\Otra"]);
  });
});
