// The one place that knows which host the page runs in.
//
// Native shell: the web view exposes the script message handler "olvane";
// posting {command, args} yields a promise of the reply envelope, and the shell
// delivers events by calling window.__olvaneEmit(name, payload).
//
// Loopback bridge: commands are POST /ipc/<command> with the JSON arguments as
// the body and an envelope as the reply; events arrive over one WebSocket at
// /events as {"event": name, "payload": value}. The first load carries the
// session token as "?t=..."; the bridge answers it with a cookie, so the token
// is taken out of the address bar at once.
//
// Scheme origins (where the page reaches the data schemes): the native shell
// sets window.__olvaneOrigins before the page starts; the loopback bridge
// answers the same table at GET /origins, which is fetched at once and awaited
// before the first command, so nothing is listed before the table is known.
// Either way the page reads it through schemeOrigins().
//
// Every rejection is the back end's failure text as a plain string.

type Envelope = { ok: unknown } | { err: unknown };

type Handler = (payload: unknown) => void;

interface NativeMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { olvane?: NativeMessageHandler } };
    __olvaneEmit?: (event: string, payload: unknown) => void;
    __olvaneOrigins?: Readonly<Record<string, string>>;
  }
}

interface Host {
  call(command: string, args: Record<string, unknown>): Promise<unknown>;
  startEvents(): void;
}

const kReconnectFirstMs = 250;
const kReconnectMaxMs = 2000;

const listeners = new Map<string, Set<Handler>>();
let host: Host | null = null;
let eventsStarted = false;

function dispatch(event: string, payload: unknown): void {
  const handlers = listeners.get(event);
  if (!handlers) return;
  for (const handler of [...handlers]) handler(payload);
}

function openEnvelope(reply: unknown): unknown {
  const envelope = (typeof reply === "string" ? JSON.parse(reply) : reply) as Envelope | null;
  if (envelope !== null && typeof envelope === "object") {
    if ("err" in envelope) throw String(envelope.err);
    if ("ok" in envelope) return envelope.ok;
  }
  throw "Respuesta no válida del puente: " + String(reply);
}

function asText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

let origins: Readonly<Record<string, string>> = {};

function publishOrigins(table: Readonly<Record<string, string>>): void {
  origins = table;
}

// The host's table of scheme origins; empty until the host has given it.
export function schemeOrigins(): Readonly<Record<string, string>> {
  return origins;
}

async function fetchOrigins(): Promise<void> {
  try {
    const response = await fetch("/origins", { credentials: "same-origin" });
    if (!response.ok) return;
    const table: unknown = await response.json();
    if (table !== null && typeof table === "object")
      publishOrigins(Object.freeze({ ...(table as Record<string, string>) }));
  } catch {
    // Without the table the page simply shows no thumbnails.
  }
}

function nativeHost(handler: NativeMessageHandler): Host {
  if (window.__olvaneOrigins) publishOrigins(window.__olvaneOrigins);
  return {
    call: async (command, args) => openEnvelope(await handler.postMessage({ command, args })),
    startEvents: () => {
      window.__olvaneEmit = dispatch;
    },
  };
}

function forgetToken(): void {
  const url = new URL(window.location.href);
  if (!url.searchParams.has("t")) return;
  url.searchParams.delete("t");
  window.history.replaceState(window.history.state, "", url.pathname + url.search + url.hash);
}

function connectEvents(delayMs: number): void {
  const scheme = window.location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(`${scheme}//${window.location.host}/events`);
  let nextDelayMs = delayMs;
  socket.onopen = () => {
    nextDelayMs = kReconnectFirstMs;
  };
  socket.onmessage = (message: MessageEvent) => {
    if (typeof message.data !== "string") return;
    let parsed: { event?: unknown; payload?: unknown };
    try {
      parsed = JSON.parse(message.data);
    } catch {
      return;
    }
    if (typeof parsed?.event === "string") dispatch(parsed.event, parsed.payload ?? null);
  };
  socket.onclose = () => {
    setTimeout(() => connectEvents(Math.min(nextDelayMs * 2, kReconnectMaxMs)), nextDelayMs);
  };
}

function loopbackHost(): Host {
  forgetToken();
  const originsKnown = fetchOrigins();
  return {
    call: async (command, args) => {
      await originsKnown;
      const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        credentials: "same-origin",
        body: JSON.stringify(args),
      });
      if (!response.ok) throw `HTTP ${response.status}`;
      return openEnvelope(await response.text());
    },
    startEvents: () => connectEvents(kReconnectFirstMs),
  };
}

function currentHost(): Host {
  if (!host) {
    const native = window.webkit?.messageHandlers?.olvane;
    host = native ? nativeHost(native) : loopbackHost();
  }
  return host;
}

/** Calls a back-end command; rejects with the back end's failure text (a string). */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await currentHost().call(command, args)) as T;
  } catch (error) {
    throw asText(error);
  }
}

/** Subscribes to a back-end event; returns the function that ends the subscription. */
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  const wrapped: Handler = (payload) => handler(payload as T);
  let handlers = listeners.get(event);
  if (!handlers) {
    handlers = new Set();
    listeners.set(event, handlers);
  }
  handlers.add(wrapped);
  if (!eventsStarted) {
    eventsStarted = true;
    currentHost().startEvents();
  }
  return () => {
    handlers.delete(wrapped);
    if (handlers.size === 0 && listeners.get(event) === handlers) listeners.delete(event);
  };
}

// Loopback: drop the token from the address bar as soon as the page loads.
currentHost();
