// One file operation as a card: the full card of the operations drawer, or
// the compact one of the inspector's strip. Both read the same record and
// share the controls and the progress bar.
import { Archive, ArrowRight, Check, Copy, Trash2 } from "lucide-react";
import { memo } from "react";

import type { Operation } from "../../bridge/types";
import { formatBytes, formatRemaining, formatSpeed } from "../../lib/format";
import { OperationControls } from "./OperationControls";
import {
  barTone,
  compactTitle,
  drawerCardHeight,
  drawerTitle,
  isUnfinished,
  operationFigures,
  operationPercent,
  type BarTone,
} from "./operationModel";

const kBarColours: Record<BarTone, string> = {
  danger: "bg-[var(--danger)]",
  success: "bg-[var(--success)]",
  paused: "bg-[var(--warning)]",
  accent: "bg-[var(--accent)]",
};

function ProgressBar({ percent, tone }: { percent: number; tone: BarTone }) {
  return (
    <div className="h-[5px] overflow-hidden rounded-full bg-[var(--surface-active)]">
      <div
        data-testid="operation-bar"
        data-tone={tone}
        className={`h-full rounded-full ${kBarColours[tone]}`}
        style={{ width: `${percent}%` }}
      />
    </div>
  );
}

// The inspector's track: 4 px on the strong border colour, a quiet fill that
// darkens while paused and eases to each new width.
function InspectorBar({ percent, paused }: { percent: number; paused: boolean }) {
  return (
    <div className="h-[4px] overflow-hidden rounded-[3px] bg-[var(--border-strong)]">
      <div
        data-testid="operation-bar"
        data-tone={paused ? "paused" : "running"}
        className={`h-full rounded-[3px] transition-[width] duration-300 ${paused ? "bg-[#55555e]" : "bg-[#a3b0c2]"}`}
        style={{ width: `${percent}%` }}
      />
    </div>
  );
}

function KindIcon({ kind }: { kind: string }) {
  if (kind === "move") return <ArrowRight size={15} />;
  if (kind === "delete") return <Trash2 size={15} />;
  if (kind === "compress_zip" || kind === "extract_zip") return <Archive size={15} />;
  return <Copy size={15} />;
}

const kStatusTexts: Record<string, string> = {
  paused: "Pausado",
  completed: "Completado",
  cancelled: "Cancelado",
  queued: "En cola...",
  error: "Error",
};

function DrawerCard({ operation }: { operation: Operation }) {
  const f = operationFigures(operation);
  const percent = operationPercent(operation, "status");
  const status = operation.status;
  const state =
    status === "running" ? `${formatSpeed(f.speedBps)} · ETA ${formatRemaining(f.etaSecs)}` : kStatusTexts[status];
  return (
    <div className="flex flex-col gap-[5px] p-[10px]">
      <div className="flex items-start gap-2">
        <span className="mt-0.5 flex text-[var(--accent)]">
          <KindIcon kind={operation.kind} />
        </span>
        <div className="min-w-0 flex-1">
          <div className="truncate text-[13px] leading-[20px] font-semibold">{drawerTitle(operation)}</div>
          {f.destination !== "" && (
            <div className="truncate text-[11px] leading-[17px] text-[var(--text-muted)]" title={f.destination}>
              → {f.destination}
            </div>
          )}
        </div>
        {status === "completed" ? <Check size={15} className="text-[var(--success)]" /> : <OperationControls operation={operation} />}
      </div>
      {isUnfinished(status) && f.currentFile !== "" && (
        <div className="truncate text-[11px] leading-[17px] text-[var(--text-secondary)]" title={f.currentFile}>
          {f.currentFile}
        </div>
      )}
      <ProgressBar percent={percent} tone={barTone(status)} />
      <div className="flex justify-between gap-2 text-[11px] leading-[17px] whitespace-nowrap text-[var(--text-muted)]">
        <span>
          {formatBytes(f.bytesDone)} / {formatBytes(f.bytesTotal)} ({percent}%)
        </span>
        <span>{state}</span>
      </div>
      {f.error && <div className="text-[11px] text-[var(--danger)]">{f.error}</div>}
    </div>
  );
}

function CompactCard({ operation }: { operation: Operation }) {
  const f = operationFigures(operation);
  const percent = operationPercent(operation, "files");
  const status = operation.status;
  const running = status === "running";
  const state = status === "queued" ? "en cola" : status === "paused" ? "pausado" : formatSpeed(f.speedBps);
  const currentName = f.currentFile.slice(Math.max(f.currentFile.lastIndexOf("\\"), f.currentFile.lastIndexOf("/")) + 1);
  return (
    <div className="flex flex-col gap-[5px] px-[10px] py-[9px]">
      <div className="flex items-center justify-between gap-2 text-[12px]">
        <span className="truncate font-medium">{compactTitle(operation)}</span>
        <span className="shrink-0 text-[11px] text-[var(--text-muted)]">{state}</span>
      </div>
      <InspectorBar percent={percent} paused={status === "paused"} />
      <div className="flex items-center justify-between gap-2 text-[11px] text-[var(--text-muted)]">
        <span className="truncate">
          {percent}% · {formatBytes(f.bytesDone)} / {formatBytes(f.bytesTotal)}
          {running && f.etaSecs > 0 && ` · ${formatRemaining(f.etaSecs)}`}
        </span>
        <OperationControls operation={operation} small />
      </div>
      {running && currentName !== "" && (
        <div className="truncate text-[11px] text-[var(--text-secondary)]" title={f.currentFile}>
          {currentName}
        </div>
      )}
    </div>
  );
}

export interface OperationCardProps {
  operation: Operation;
  /** "drawer": the full card of the operations drawer; "compact": the inspector's strip. */
  variant: "drawer" | "compact";
}

function OperationCardView({ operation, variant }: OperationCardProps) {
  // Contained: a progress event lays out and repaints this card alone. A
  // drawer card of fixed height contains its size too.
  const height = variant === "drawer" ? drawerCardHeight(operation) : null;
  return (
    <div
      data-testid="operation-card"
      data-status={operation.status}
      data-operation={operation.id}
      className={`rounded-[10px] border border-[var(--border-subtle)] bg-[var(--surface-card)] ${
        height === null ? "[contain:content]" : "[contain:strict]"
      }`}
      style={height === null ? undefined : { height }}
    >
      {variant === "drawer" ? <DrawerCard operation={operation} /> : <CompactCard operation={operation} />}
    </div>
  );
}

export const OperationCard = memo(OperationCardView);
