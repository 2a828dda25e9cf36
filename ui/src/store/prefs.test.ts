import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { resetFakeApi } from "../test/fakeApi";
import { kDefaultPrefs, kPrefsKey, parsePrefs } from "./prefs";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

async function freshStore() {
  vi.resetModules();
  return (await import("./index")).useAppStore;
}

beforeEach(() => {
  resetFakeApi();
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("parsePrefs", () => {
  it.each([
    ["nothing stored", null, {}],
    ["not JSON", "{oops", {}],
    ["a JSON array", "[1,2]", {}],
    ["nulls and wrong list types", '{"dark":null,"recentPaths":"C:\\\\","fileTags":[],"workspaces":{}}', {}],
    ["stored values", '{"dark":false,"accent":"teal","recentPaths":["C:\\\\a"]}', { dark: false, accent: "teal", recentPaths: ["C:\\a"] }],
    ["any truthy homeCustomized", '{"homeCustomized":1}', { homeCustomized: true }],
    ["a tag map", '{"fileTags":{"c:\\\\a":["red"]}}', { fileTags: { "c:\\a": ["red"] } }],
    ["tagged paths", '{"fileTagPaths":{"c:\\\\a":"C:\\\\A"}}', { fileTagPaths: { "c:\\a": "C:\\A" } }],
    ["tagged paths of a wrong type", '{"fileTagPaths":["C:\\\\A"]}', {}],
  ])("%s", (_name, text, changed) => {
    expect(parsePrefs(text)).toEqual({ ...kDefaultPrefs, ...changed });
  });
});

describe("saving", () => {
  it("writes the seventeen keys 300 ms after the last change", async () => {
    vi.useFakeTimers();
    const store = await freshStore();
    const s = store.getState();
    s.toggleSidebar();
    vi.advanceTimersByTime(200);
    s.setConflictStrategy("skip");
    vi.advanceTimersByTime(299);
    expect(localStorage.getItem(kPrefsKey)).toBeNull();
    s.toggleAutoFolderSizes();
    vi.advanceTimersByTime(300);
    const saved = JSON.parse(localStorage.getItem(kPrefsKey)!);
    expect(Object.keys(saved)).toEqual(Object.keys(kDefaultPrefs));
    expect(saved).toMatchObject({ sidebarOpen: false, conflictStrategy: "skip", autoFolderSizesOptIn: true });
  });

  it("leaves storage alone for changes that are not preferences", async () => {
    vi.useFakeTimers();
    const store = await freshStore();
    store.getState().setCommandPaletteOpen(true);
    store.getState().pushToast("hola");
    vi.advanceTimersByTime(1000);
    expect(localStorage.getItem(kPrefsKey)).toBeNull();
  });

  it("restores saved preferences in a new page", async () => {
    vi.useFakeTimers();
    const first = await freshStore();
    first.getState().toggleInspector();
    first.getState().toggleFileTag(["C:\\a.txt"], "red");
    vi.advanceTimersByTime(300);
    const second = await freshStore();
    expect(second.getState().inspectorOpen).toBe(true);
    expect(second.getState().fileTags).toEqual({ "c:\\a.txt": ["red"] });
  });
});
