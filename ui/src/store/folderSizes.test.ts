import { beforeEach, describe, expect, it, vi } from "vitest";

import type { FolderSizeUpdate } from "../bridge/types";
import { answer, deferred, dirListing, resetFakeApi } from "../test/fakeApi";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

type Store = typeof import("./index").useAppStore;
let store: Store;

const update = (scan_id: string, path: string, size: number, done = false): FolderSizeUpdate => ({
  scan_id,
  root: "C:\\obra",
  path,
  size,
  file_count: 1,
  dir_count: 0,
  done,
});

beforeEach(async () => {
  resetFakeApi();
  localStorage.clear();
  answer("listDirectory", async (path: string) => dirListing(path, ["Fotos", "a.txt"]));
  vi.resetModules();
  store = (await import("./index")).useAppStore;
  await store.getState().navigate("left", "C:\\obra");
});

describe("folder-size updates", () => {
  it("keeps the updates that arrive before the scan id and applies them once it is known", async () => {
    const reply = deferred<string>();
    answer("calculateFolderSizes", () => reply.promise);
    const started = store.getState().triggerFolderSizeScan("left");
    store.getState().applyFolderSizeUpdate(update("scan-1", "C:\\obra\\Fotos", 2048));
    store.getState().applyFolderSizeUpdate(update("scan-1", "", 0, true));
    reply.resolve("scan-1");
    await started;
    const pane = store.getState().panes.left;
    expect(pane.folderScanId).toBe("scan-1");
    expect(pane.folderSizes["c:\\obra\\fotos"]).toEqual({ size: 2048, files: 1, dirs: 0 });
    expect(pane.folderScanDone).toBe(true);
  });

  it("ignores the updates of another scan", async () => {
    answer("calculateFolderSizes", async () => "scan-2");
    await store.getState().triggerFolderSizeScan("left");
    store.getState().applyFolderSizeUpdate(update("other", "C:\\obra\\Fotos", 5));
    store.getState().applyFolderSizeUpdate(update("scan-2", "C:\\obra\\Fotos", 7));
    expect(store.getState().panes.left.folderSizes).toEqual({ "c:\\obra\\fotos": { size: 7, files: 1, dirs: 0 } });
    expect(store.getState().panes.left.folderScanDone).toBe(false);
  });
});
