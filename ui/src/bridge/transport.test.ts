import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Transport = typeof import("./transport");

interface FetchCall {
  url: string;
  init: RequestInit;
}

class FakeSocket {
  static opened: FakeSocket[] = [];
  onopen: (() => void) | null = null;
  onmessage: ((message: { data: unknown }) => void) | null = null;
  onclose: (() => void) | null = null;

  constructor(readonly url: string) {
    FakeSocket.opened.push(this);
  }

  open(): void {
    this.onopen?.();
  }

  deliver(event: string, payload: unknown): void {
    this.onmessage?.({ data: JSON.stringify({ event, payload }) });
  }

  drop(): void {
    this.onclose?.();
  }
}

const kOrigins = { "olvane-thumb": "http://127.0.0.1:4100/scheme/olvane-thumb" };

let calls: FetchCall[];
let replies: Array<{ status: number; body: string }>;

function reply(body: unknown, status = 200): void {
  replies.push({ status, body: JSON.stringify(body) });
}

// Each test gets a fresh module: the host and the listeners live at module level.
async function loadTransport(): Promise<Transport> {
  vi.resetModules();
  return import("./transport");
}

beforeEach(() => {
  calls = [];
  replies = [];
  FakeSocket.opened = [];
  window.history.replaceState(null, "", "/");
  vi.stubGlobal("WebSocket", FakeSocket);
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    if (url === "/origins") return new Response(JSON.stringify(kOrigins), { status: 200 });
    calls.push({ url, init });
    const next = replies.shift() ?? { status: 200, body: '{"ok":null}' };
    return new Response(next.body, { status: next.status });
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  delete window.webkit;
  delete window.__olvaneEmit;
  delete window.__olvaneOrigins;
});

describe("loopback invoke", () => {
  it("posts the arguments as JSON to /ipc/<command> and resolves with ok", async () => {
    const { invoke } = await loadTransport();
    reply({ ok: { path: "C:\\x", select_path: null } });

    await expect(invoke("list_directory", { path: "C:\\x", showHidden: false })).resolves.toEqual({
      path: "C:\\x",
      select_path: null,
    });
    expect(calls).toHaveLength(1);
    expect(calls[0].url).toBe("/ipc/list_directory");
    expect(calls[0].init.method).toBe("POST");
    expect(calls[0].init.credentials).toBe("same-origin");
    expect(new Headers(calls[0].init.headers).get("Content-Type")).toBe("application/json");
    expect(calls[0].init.body).toBe('{"path":"C:\\\\x","showHidden":false}');
  });

  it("sends an empty object without arguments and resolves null for commands without result", async () => {
    const { invoke } = await loadTransport();
    reply({ ok: null });

    await expect(invoke("take_startup_path")).resolves.toBeNull();
    expect(calls[0].init.body).toBe("{}");
  });

  it("rejects with plain strings, never Error objects", async () => {
    const { invoke } = await loadTransport();
    const cases: Array<{ name: string; arrange: () => void; text: string }> = [
      {
        name: "back-end failure text",
        arrange: () => reply({ err: "Falta el argumento 'path'" }),
        text: "Falta el argumento 'path'",
      },
      { name: "refused request", arrange: () => reply("", 401), text: "HTTP 401" },
      {
        name: "network failure",
        arrange: () =>
          vi.stubGlobal("fetch", async () => {
            throw new TypeError("Failed to fetch");
          }),
        text: "Failed to fetch",
      },
    ];
    for (const c of cases) {
      c.arrange();
      const outcome = await invoke("rename_entry").then(
        () => "resolved",
        (reason: unknown) => reason,
      );
      expect(typeof outcome, c.name).toBe("string");
      expect(outcome, c.name).toBe(c.text);
    }
  });

  it("publishes the scheme origins of GET /origins before the first reply", async () => {
    const { invoke, schemeOrigins } = await loadTransport();
    reply({ ok: null });

    await invoke("take_startup_path");
    expect(schemeOrigins()).toEqual(kOrigins);
  });

  it("removes the token from the address bar and keeps the rest", async () => {
    window.history.replaceState(null, "", "/?t=secret&x=1#frag");
    await loadTransport();
    expect(window.location.search).toBe("?x=1");
    expect(window.location.hash).toBe("#frag");
  });
});

describe("loopback events", () => {
  it("opens one socket on /events and gives each listener only its event, in order", async () => {
    const { listen } = await loadTransport();
    const seen: string[] = [];
    listen<{ path: string }>("open-external-path", (p) => seen.push("a:" + p.path));
    listen<{ path: string }>("open-external-path", (p) => seen.push("b:" + p.path));
    listen<string>("fs-changed", (p) => seen.push("fs:" + p));

    expect(FakeSocket.opened).toHaveLength(1);
    expect(FakeSocket.opened[0].url).toBe(`ws://${window.location.host}/events`);
    const socket = FakeSocket.opened[0];
    socket.open();
    socket.deliver("open-external-path", { path: "C:\\1" });
    socket.deliver("other-event", { path: "C:\\ignored" });
    socket.deliver("fs-changed", "C:\\2");
    socket.deliver("open-external-path", { path: "C:\\3" });

    expect(seen).toEqual(["a:C:\\1", "b:C:\\1", "fs:C:\\2", "a:C:\\3", "b:C:\\3"]);
  });

  it("stops calling a listener once it is unlistened", async () => {
    const { listen } = await loadTransport();
    const seen: unknown[] = [];
    const unlisten = listen("operation-progress", (p) => seen.push(p));
    const socket = FakeSocket.opened[0];
    socket.deliver("operation-progress", 1);
    unlisten();
    socket.deliver("operation-progress", 2);
    listen("operation-progress", (p) => seen.push("again:" + p));
    socket.deliver("operation-progress", 3);

    expect(seen).toEqual([1, "again:3"]);
    expect(FakeSocket.opened).toHaveLength(1);
  });

  it("ignores frames that are not event messages", async () => {
    const { listen } = await loadTransport();
    const seen: unknown[] = [];
    listen("fs-changed", (p) => seen.push(p));
    const socket = FakeSocket.opened[0];
    socket.onmessage?.({ data: "not json" });
    socket.onmessage?.({ data: "null" });
    socket.onmessage?.({ data: '{"payload":1}' });
    socket.deliver("fs-changed", 4);

    expect(seen).toEqual([4]);
  });

  it("reconnects after the socket closes and keeps the listeners", async () => {
    vi.useFakeTimers();
    const { listen } = await loadTransport();
    const seen: unknown[] = [];
    listen("fs-changed", (p) => seen.push(p));
    FakeSocket.opened[0].open();
    FakeSocket.opened[0].drop();
    expect(FakeSocket.opened).toHaveLength(1);

    vi.advanceTimersByTime(1000);
    expect(FakeSocket.opened).toHaveLength(2);
    FakeSocket.opened[1].deliver("fs-changed", "after");
    expect(seen).toEqual(["after"]);
  });
});

describe("native host", () => {
  it("posts {command, args} to the message handler and opens its envelope", async () => {
    const posted: unknown[] = [];
    const answers: unknown[] = [{ ok: 7 }, '{"err":"sin acceso"}'];
    window.webkit = {
      messageHandlers: {
        olvane: {
          postMessage: async (message: unknown) => {
            posted.push(message);
            return answers.shift();
          },
        },
      },
    };
    const { invoke, listen } = await loadTransport();

    await expect(invoke("undo_bulk_rename", { batchId: "b" })).resolves.toBe(7);
    await expect(invoke("open_entry", { path: "C:\\a" })).rejects.toBe("sin acceso");
    expect(posted).toEqual([
      { command: "undo_bulk_rename", args: { batchId: "b" } },
      { command: "open_entry", args: { path: "C:\\a" } },
    ]);
    expect(calls).toHaveLength(0);

    const seen: unknown[] = [];
    listen("fs-changed", (p) => seen.push(p));
    window.__olvaneEmit?.("fs-changed", "C:\\a");
    expect(seen).toEqual(["C:\\a"]);
    expect(FakeSocket.opened).toHaveLength(0);
  });

  it("publishes the origins the shell set before the page started", async () => {
    window.webkit = { messageHandlers: { olvane: { postMessage: async () => ({ ok: null }) } } };
    const shellOrigins = { "olvane-thumb": "olvane-thumb://localhost" };
    window.__olvaneOrigins = shellOrigins;
    const { schemeOrigins } = await loadTransport();
    expect(schemeOrigins()).toEqual(shellOrigins);
  });
});
