import { beforeEach, describe, expect, it, vi } from "vitest";

import type { PcShareStatus } from "../bridge/types";
import { answer, callsOf, resetFakeApi } from "../test/fakeApi";
import { kStartPcShareStatus } from "./slices/status";

vi.mock("../bridge/api", async () => ({ api: (await import("../test/fakeApi")).fakeApi }));

type Store = typeof import("./index").useAppStore;
let store: Store;

function share(writeEnabled: boolean, folders: string[] = []): PcShareStatus {
  return {
    ...kStartPcShareStatus,
    config: { ...kStartPcShareStatus.config, write_enabled: writeEnabled, allowed_folders: folders },
  };
}

// Answers of one command, held until the test lets each one go.
function heldAnswers(command: string) {
  const pending: Array<(value: unknown) => void> = [];
  answer(command, () => new Promise((resolve) => pending.push(resolve)));
  return (index: number, value: unknown) => pending[index](value);
}

beforeEach(async () => {
  resetFakeApi();
  localStorage.clear();
  vi.resetModules();
  store = (await import("./index")).useAppStore;
});

describe("status records", () => {
  it.each([
    ["an event", () => store.getState().setPcShareStatus(share(true))],
    ["a change's answer", () => store.getState().updatePcShareConfig(share(true).config)],
  ])("a refresh asked before %s does not bring back the older record", async (_name, newer) => {
    const refresh = heldAnswers("pcShareGetStatus");
    answer("pcShareUpdateConfig", async () => share(true));
    const refreshed = store.getState().refreshPcShareStatus();
    await newer();
    refresh(0, share(false));
    await refreshed;
    expect(store.getState().pcShareStatus.config.write_enabled).toBe(true);

    // The next change is built from the record, and keeps the first one.
    await store.getState().updatePcShareConfig({ ...store.getState().pcShareStatus.config, allowed_folders: ["T:\\a"] });
    expect(callsOf("pcShareUpdateConfig").at(-1)).toEqual([share(true, ["T:\\a"]).config]);
  });

  it("of two refreshes, the one asked last stays whatever order they answer in", async () => {
    const refresh = heldAnswers("pcShareGetStatus");
    const first = store.getState().refreshPcShareStatus();
    const second = store.getState().refreshPcShareStatus();
    refresh(1, share(true));
    await second;
    refresh(0, share(false));
    await first;
    expect(store.getState().pcShareStatus.config.write_enabled).toBe(true);
  });

  it("a status fetched at start-up does not replace the one an event brought meanwhile", async () => {
    answer("getSystemInfo", async () => ({ drives: [], quick_access: [], is_elevated: false, home_dir: "" }));
    answer("listOperations", async () => []);
    const fetched = heldAnswers("pcShareGetStatus");
    const started = store.getState().initApp();
    await vi.waitFor(() => expect(callsOf("pcShareGetStatus")).toHaveLength(1));
    store.getState().setPcShareStatus(share(true));
    fetched(0, share(false));
    await started;
    expect(store.getState().toasts).toEqual([]);
    expect(store.getState().pcShareStatus.config.write_enabled).toBe(true);
  });
});
