import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { BulkRenamePreviewRow } from "../../bridge/types";
import { answer, callsOf, resetFakeApi } from "../../test/fakeApi";
import { PreviewTable } from "./PreviewTable";

vi.mock("../../bridge/api", async () => ({ api: (await import("../../test/fakeApi")).fakeApi }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Store = typeof import("../../store").useAppStore;
let store: Store;
let root: Root;
let host: HTMLDivElement;

const row = (name: string, patch: Partial<BulkRenamePreviewRow> = {}): BulkRenamePreviewRow => ({
  original_path: `C:\\obra\\${name}`,
  original_name: name,
  new_name: `x_${name}`,
  changed: true,
  conflict: false,
  error: null,
  ...patch,
});

async function open(paths: string[]) {
  const { default: BulkRenameModal } = await import("./BulkRenameModal");
  store.getState().setBulkRenamePaths(paths);
  await act(async () => root.render(<BulkRenameModal />));
}

async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

// Types into a field; the input event is stamped `agoMs` before now by the page's clock.
function type(label: string, value: string, agoMs?: number) {
  const field = [...document.querySelectorAll("label")].find((l) => l.textContent?.startsWith(label))?.querySelector("input");
  if (!field) throw new Error(`no field ${label}`);
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(field, value);
    const input = new Event("input", { bubbles: true });
    if (agoMs !== undefined) Object.defineProperty(input, "timeStamp", { value: performance.now() - agoMs });
    field.dispatchEvent(input);
  });
}

const text = () => document.body.textContent ?? "";
const applyButton = () => [...document.querySelectorAll("button")].find((b) => b.textContent?.startsWith("Aplicar"))!;

beforeEach(async () => {
  vi.useFakeTimers();
  resetFakeApi();
  vi.resetModules();
  store = (await import("../../store")).useAppStore;
  host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
});

// Loading the store and the dialog afresh for each case is slow on a busy machine.
describe("bulk rename dialog", { timeout: 30_000 }, () => {
  it("on an empty list sends no preview, counts no change and cannot apply", async () => {
    await open([]);
    await wait(500);
    expect(callsOf("previewBulkRename")).toEqual([]);
    expect(text()).toContain("Renombrado Masivo (0 elementos)");
    expect(text()).toContain("0 cambios listos");
    expect(applyButton().disabled).toBe(true);
  });

  it("sends one preview per pause in typing, without numbering by default", async () => {
    answer("previewBulkRename", async () => [row("a.txt")]);
    await open(["C:\\obra\\a.txt"]);
    await wait(100);
    type("Buscar", "a");
    await wait(40);
    type("Buscar", "ab");
    await wait(40);
    type("Buscar", "abc");
    await wait(79);
    expect(callsOf("previewBulkRename")).toHaveLength(1);
    await wait(1);
    const sent = callsOf("previewBulkRename");
    expect(sent).toHaveLength(2);
    expect(sent[1][1]).toMatchObject({ find: "abc", numbering_start: null, numbering_pad: 3 });
    expect(applyButton().textContent).toBe("Aplicar (1)");
    expect(applyButton().disabled).toBe(false);
  });

  it.each([
    ["an input just now", 0, 80],
    ["an input 30 ms ago", 30, 50],
    ["an input longer ago than the pause", 200, 80],
    ["an input stamped in the future", -50, 80],
  ])("counts the pause from %s", async (_name, agoMs, firesAfterMs) => {
    answer("previewBulkRename", async () => [row("a.txt")]);
    await open(["C:\\obra\\a.txt"]);
    await wait(100);
    type("Prefijo", "x", agoMs);
    await wait(firesAfterMs - 1);
    expect(callsOf("previewBulkRename")).toHaveLength(1);
    await wait(1);
    expect(callsOf("previewBulkRename")).toHaveLength(2);
  });

  it.each([
    ["a conflict among changes", [row("a.txt"), row("b.txt", { conflict: true })]],
    ["a row with an error", [row("a.txt"), row("b.txt", { error: "Nombre no válido" })]],
  ])("%s blocks Aplicar", async (_name, rows) => {
    answer("previewBulkRename", async () => rows);
    await open(["C:\\obra\\a.txt", "C:\\obra\\b.txt"]);
    await wait(100);
    expect(applyButton().textContent).toBe("Aplicar (2)");
    expect(applyButton().disabled).toBe(true);
  });

  it("shows a failed preview under the fields and keeps the rows it had", async () => {
    answer("previewBulkRename", async () => [row("a.txt")]);
    await open(["C:\\obra\\a.txt"]);
    await wait(100);
    answer("previewBulkRename", async () => {
      throw "Expresión regular no válida";
    });
    type("Buscar", "(");
    await wait(100);
    expect(document.querySelector('[role="alert"]')?.textContent).toBe("Expresión regular no válida");
    // The rows are virtualised (not laid out here); their count still shows.
    expect(text()).toContain("1 cambios listos");
  });

  it("keeps the dialog open with the text of a failed execution", async () => {
    answer("previewBulkRename", async () => [row("a.txt")]);
    answer("executeBulkRename", async () => {
      throw "No se pudo renombrar";
    });
    await open(["C:\\obra\\a.txt"]);
    await wait(100);
    await act(async () => applyButton().click());
    expect(document.querySelector('[role="alert"]')?.textContent).toBe("No se pudo renombrar");
    expect(store.getState().bulkRenamePaths).toEqual(["C:\\obra\\a.txt"]);
    expect(store.getState().lastRenameBatchId).toBeNull();
  });
});

describe("preview table", () => {
  beforeEach(() => {
    // jsdom lays nothing out: the list sees a scroller tall enough for every row.
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(500);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(500);
  });
  afterEach(() => vi.restoreAllMocks());

  const withErrors = (errors: Array<string | null>) => errors.map((error, i) => row(`${i}.txt`, { error }));
  // Where each shown row sits and how tall it is, in pixels.
  const layout = () =>
    [...host.querySelectorAll<HTMLElement>('[data-testid="rename-row"]')].map((shown) => {
      const box = shown.parentElement!.style;
      return [parseFloat(box.top), parseFloat(box.height)];
    });

  // A new answer of the same length whose error lines moved must lay the rows
  // out again, or they overlap and leave gaps.
  it.each([
    ["an error line appears", [null, null, null], [null, "Nombre vacío", null], [[0, 30], [30, 46], [76, 30]]],
    ["an error line goes", ["Nombre vacío", null, null], [null, null, null], [[0, 30], [30, 30], [60, 30]]],
    ["an error line moves", ["Nombre vacío", null, null], [null, null, "Nombre vacío"], [[0, 30], [30, 30], [60, 46]]],
  ])("lays the rows out again when %s", (_name, before, after, expected) => {
    act(() => root.render(<PreviewTable rows={withErrors(before)} />));
    act(() => root.render(<PreviewTable rows={withErrors(after)} />));
    expect(layout()).toEqual(expected);
  });
});
