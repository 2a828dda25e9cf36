// Pause, resume and cancel of one operation. The calls do not wait: the new
// state arrives with the next "operation-progress" event, and a failed call
// leaves the card as the events left it.
import { Pause, Play, X } from "lucide-react";

import { api } from "../../bridge/api";
import type { Operation } from "../../bridge/types";
import { ignoreFailure } from "../../store/patch";
import { isUnfinished } from "./operationModel";

const kButton =
  "btn-tactile flex size-[24px] items-center justify-center rounded-md text-[var(--text-muted)] hover:bg-[var(--surface-active)] hover:text-[var(--text-primary)]";

function ControlButton({ title, onClick, children }: { title: string; onClick: () => void; children: React.ReactNode }) {
  return (
    <button type="button" title={title} aria-label={title} className={kButton} onClick={onClick}>
      {children}
    </button>
  );
}

export function OperationControls({ operation }: { operation: Operation }) {
  const { id, status } = operation;
  return (
    <div className="flex shrink-0 items-center gap-0.5">
      {status === "running" && (
        <ControlButton title="Pausar" onClick={() => ignoreFailure(api.pauseOperation(id))}>
          <Pause size={13} />
        </ControlButton>
      )}
      {status === "paused" && (
        <ControlButton title="Reanudar" onClick={() => ignoreFailure(api.resumeOperation(id))}>
          <Play size={13} />
        </ControlButton>
      )}
      {isUnfinished(status) && (
        <ControlButton title="Cancelar" onClick={() => ignoreFailure(api.cancelOperation(id))}>
          <X size={13} />
        </ControlButton>
      )}
    </div>
  );
}
