import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";

import type { Operation, OperationStatus } from "../../bridge/types";
import { OperationCard } from "./OperationCard";

const op = (status: OperationStatus): Operation => ({
  id: "op-1",
  kind: "copy",
  status,
  destination: "C:\\destino",
  bytes_done: 512,
  bytes_total: 1024,
  files_done: 1,
  files_total: 2,
  current_file: "C:\\origen\\a.bin",
  speed_bps: 2048,
  eta_secs: 30,
  error: status === "error" ? "Disco lleno" : null,
});

const titles = (markup: string) => [...markup.matchAll(/<button[^>]*title="([^"]+)"/g)].map((m) => m[1]);

describe("OperationCard", () => {
  test.each([
    { status: "queued", buttons: ["Cancelar"], drawer: "En cola..." },
    { status: "running", buttons: ["Pausar", "Cancelar"], drawer: "2.0 KB/s · ETA 30s" },
    { status: "paused", buttons: ["Reanudar", "Cancelar"], drawer: "Pausado" },
    { status: "completed", buttons: [], drawer: "Completado" },
    { status: "cancelled", buttons: [], drawer: "Cancelado" },
    { status: "error", buttons: [], drawer: "Disco lleno" },
  ] as const)("drawer card while $status", ({ status, buttons, drawer }) => {
    const markup = renderToStaticMarkup(<OperationCard operation={op(status)} variant="drawer" />);
    expect(titles(markup)).toEqual(buttons);
    expect(markup).toContain(drawer);
    expect(markup).toContain("Copiando (1/2)");
    expect(markup).toContain("512 B / 1.0 KB (50%)");
  });

  test.each([
    { status: "queued", state: "en cola", remaining: false, current: false },
    { status: "running", state: "2.0 KB/s", remaining: true, current: true },
    { status: "paused", state: "pausado", remaining: false, current: false },
  ] as const)("compact card while $status", ({ status, state, remaining, current }) => {
    const markup = renderToStaticMarkup(<OperationCard operation={op(status)} variant="compact" />);
    expect(markup).toContain("Copiando a destino");
    expect(markup).toContain(`>${state}<`);
    expect(markup.includes(" · 30s")).toBe(remaining);
    expect(markup.includes('title="C:\\origen\\a.bin"')).toBe(current);
  });
});
