// What an operation card shows of an operation record: its progress, labels
// and the controls that apply to its state.
import type { Operation, OperationStatus } from "../../bridge/types";

/** The progress fields of an operation record, read as numbers. */
export interface OperationFigures {
  bytesDone: number;
  bytesTotal: number;
  filesDone: number;
  filesTotal: number;
  speedBps: number;
  etaSecs: number;
  destination: string;
  currentFile: string;
  error: string | null;
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const text = (value: unknown) => (typeof value === "string" ? value : "");

export function operationFigures(op: Operation): OperationFigures {
  return {
    bytesDone: num(op.bytes_done),
    bytesTotal: num(op.bytes_total),
    filesDone: num(op.files_done),
    filesTotal: num(op.files_total),
    speedBps: num(op.speed_bps),
    etaSecs: num(op.eta_secs),
    destination: text(op.destination),
    currentFile: text(op.current_file),
    error: typeof op.error === "string" && op.error !== "" ? op.error : null,
  };
}

export function isUnfinished(status: OperationStatus): boolean {
  return status === "queued" || status === "running" || status === "paused";
}

// The drawer card's line boxes, padding, gaps and border, in whole pixels as
// its markup draws them (an engine may round a fraction of a line box): each
// line is one line high, long texts are cut short.
export const kDrawerCardPx = { border: 1, padding: 10, gap: 5, title: 20, line: 17, controls: 24, bar: 5 };

/**
 * The height of an unfinished operation's drawer card, from the lines it
 * shows; null for a finished or failed one, whose height follows its texts.
 * A card of fixed height lays out on its own: a progress event then leaves
 * the rest of the drawer, and the layers it is drawn in, as they are.
 */
export function drawerCardHeight(op: Operation): number | null {
  const f = operationFigures(op);
  if (!isUnfinished(op.status) || f.error !== null) return null;
  const k = kDrawerCardPx;
  const heading = Math.max(k.title + (f.destination !== "" ? k.line : 0), k.controls);
  const currentFile = f.currentFile !== "" ? k.line + k.gap : 0;
  return 2 * (k.border + k.padding) + heading + k.gap + currentFile + k.bar + k.gap + k.line;
}

const ratioPercent = (done: number, total: number) => Math.min(100, Math.round((done * 100) / total));

/**
 * Bytes done over bytes total, rounded and capped at 100. Without a byte
 * total the drawer shows 100 for a completed operation and 0 otherwise, while
 * the compact card falls back to the file counts.
 */
export function operationPercent(op: Operation, fallback: "status" | "files"): number {
  const f = operationFigures(op);
  if (f.bytesTotal > 0) return ratioPercent(f.bytesDone, f.bytesTotal);
  if (fallback === "files") return f.filesTotal > 0 ? ratioPercent(f.filesDone, f.filesTotal) : 0;
  return op.status === "completed" ? 100 : 0;
}

const kDrawerTitles: Record<string, string> = {
  copy: "Copiando",
  move: "Moviendo",
  delete: "Eliminando",
  compress_zip: "Comprimiendo ZIP",
  extract_zip: "Extrayendo ZIP",
};

const kCompactTitles: Record<string, string> = {
  copy: "Copiando",
  move: "Moviendo",
  delete: "Eliminando",
  compress_zip: "Comprimiendo",
  extract_zip: "Extrayendo",
};

/** "Copiando (3/10)". */
export function drawerTitle(op: Operation): string {
  const f = operationFigures(op);
  return `${kDrawerTitles[op.kind] ?? op.kind} (${f.filesDone}/${f.filesTotal})`;
}

/** The last component of a destination; the whole text when nothing follows the last backslash. */
export function destinationName(destination: string): string {
  const trimmed = destination.replace(/\\+$/, "");
  const cut = trimmed.lastIndexOf("\\");
  const last = trimmed.slice(cut + 1);
  return last === "" ? destination : last;
}

/** "Copiando a fotos", or the label alone without a destination. */
export function compactTitle(op: Operation): string {
  const label = kCompactTitles[op.kind] ?? op.kind;
  const destination = operationFigures(op).destination;
  return destination === "" ? label : `${label} a ${destinationName(destination)}`;
}

export type BarTone = "danger" | "success" | "paused" | "accent";

export function barTone(status: OperationStatus): BarTone {
  if (status === "error" || status === "cancelled") return "danger";
  if (status === "completed") return "success";
  if (status === "paused") return "paused";
  return "accent";
}
