import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { callsOf, resetFakeApi } from "../test/fakeApi";

vi.mock("./api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

type Store = typeof import("../store").useAppStore;
let store: Store;
let stop: () => void;

beforeEach(async () => {
  vi.useFakeTimers();
  resetFakeApi();
  localStorage.clear();
  vi.resetModules();
  store = (await import("../store")).useAppStore;
  const { startMcpContextPush } = await import("./mcpContext");
  stop = startMcpContextPush(store);
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

const running = (on: boolean) => ({ running: on }) as never;

describe("MCP context push", () => {
  it("sends nothing while the server is stopped", () => {
    store.getState().setSelection("left", ["C:\\a"]);
    vi.advanceTimersByTime(1000);
    expect(callsOf("mcpUpdateUiContext")).toEqual([]);
  });

  it("sends the five values 250 ms after the last change while it runs", () => {
    store.getState().setMcpStatus(running(true));
    vi.advanceTimersByTime(250);
    expect(callsOf("mcpUpdateUiContext")).toHaveLength(1);
    store.getState().setSelection("left", ["C:\\a"]);
    vi.advanceTimersByTime(100);
    store.getState().setSelection("left", ["C:\\a", "C:\\b"]);
    store.getState().pushToast("sin efecto en el contexto");
    vi.advanceTimersByTime(249);
    expect(callsOf("mcpUpdateUiContext")).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(callsOf("mcpUpdateUiContext").at(-1)).toEqual([
      {
        active_pane: "left",
        left_path: "olvane://home",
        right_path: "C:\\",
        split_view: false,
        selected_paths: ["C:\\a", "C:\\b"],
      },
    ]);
  });

  it("drops the pending push when stopped", () => {
    store.getState().setMcpStatus(running(true));
    stop();
    vi.advanceTimersByTime(1000);
    expect(callsOf("mcpUpdateUiContext")).toEqual([]);
  });
});
