import { beforeEach, describe, expect, it, vi } from "vitest";

import { answer, callsOf, dirListing, resetFakeApi } from "../../test/fakeApi";

vi.mock("../../bridge/api", async () => ({ api: (await import("../../test/fakeApi")).fakeApi }));

type Store = typeof import("../../store").useAppStore;
let store: Store;
let dropOnSidebar: typeof import("./sidebarDrop").dropOnSidebar;
let pinDraggedPaths: typeof import("../home/pinDragged").pinDraggedPaths;

beforeEach(async () => {
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  answer("listDirectory", async (path: string) => dirListing(path, ["Planos", "plano.dwg"]));
  vi.resetModules();
  store = (await import("../../store")).useAppStore;
  dropOnSidebar = (await import("./sidebarDrop")).dropOnSidebar;
  pinDraggedPaths = (await import("../home/pinDragged")).pinDraggedPaths;
  await store.getState().navigate("left", "C:\\obra");
});

const drag = (paths: string[]) => store.getState().setInternalDragPaths({ paths, sourcePane: "left" });
const pins = () => store.getState().homePinnedEntries.map((pin) => [pin.path, pin.is_dir]);

describe("drops on the sidebar", () => {
  it.each([
    { ctrl: true, kind: "copy" },
    { ctrl: false, kind: "move" },
  ])("a folder entry with Ctrl $ctrl: $kind", async ({ ctrl, kind }) => {
    drag(["C:\\obra\\plano.dwg"]);
    dropOnSidebar({ kind: "folder", path: "D:\\" }, ctrl);
    await vi.runAllTimersAsync();
    expect(callsOf("enqueueOperation").map((args) => args.slice(0, 3))).toEqual([[kind, ["C:\\obra\\plano.dwg"], "D:\\"]]);
    expect(store.getState().internalDragPaths).toBeNull();
  });

  it("without a drag nothing happens", () => {
    dropOnSidebar({ kind: "folder", path: "D:\\" }, false);
    expect(callsOf("enqueueOperation")).toEqual([]);
  });

  it("pins on Inicio: listed entries as they are, unlisted paths as files", () => {
    drag(["C:\\obra\\Planos", "C:\\otra\\Cortes"]);
    dropOnSidebar({ kind: "home" }, false);
    expect(pins()).toEqual([
      ["C:\\otra\\Cortes", false],
      ["C:\\obra\\Planos", true],
    ]);
    expect(store.getState().internalDragPaths).toBeNull();
  });
});

it("the home page takes an unlisted path for a folder when its name has no dot", () => {
  drag(["C:\\otra\\Cortes", "C:\\otra\\corte.pdf"]);
  pinDraggedPaths((path) => !path.slice(path.lastIndexOf("\\") + 1).includes("."));
  expect(pins()).toEqual([
    ["C:\\otra\\corte.pdf", false],
    ["C:\\otra\\Cortes", true],
  ]);
});
