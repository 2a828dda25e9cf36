// Pause, resume and cancel of one operation. The calls do not wait: the new
// state arrives with the next "operation-progress" event, and a failed call
// leaves the card as the events left it.
import { Pause, Play, X } from "lucide-react";

import { api } from "../../bridge/api";
import type { Operation } from "../../bridge/types";
import { ignoreFailure } from "../../store/patch";
import { isUnfinished } from "./operationModel";

const kButton =
  "btn-tactile flex items-center justify-center text-[var(--text-muted)] hover:bg-[var(--surface-active)] hover:text-[var(--text-primary)]";

interface ControlButtonProps {
  title: string;
  onClick: () => void;
  small: boolean;
  children: React.ReactNode;
}

function ControlButton({ title, onClick, small, children }: ControlButtonProps) {
  const size = small ? "size-[20px] rounded-[6px]" : "size-[24px] rounded-md";
  return (
    <button type="button" title={title} aria-label={title} className={`${kButton} ${size}`} onClick={onClick}>
      {children}
    </button>
  );
}

/** The buttons of a card: 24 px in the drawer, 20 px (`small`) in the inspector. */
export function OperationControls({ operation, small = false }: { operation: Operation; small?: boolean }) {
  const { id, status } = operation;
  return (
    <div className="flex shrink-0 items-center gap-0.5">
      {status === "running" && (
        <ControlButton title="Pausar" small={small} onClick={() => ignoreFailure(api.pauseOperation(id))}>
          <Pause size={small ? 12 : 13} />
        </ControlButton>
      )}
      {status === "paused" && (
        <ControlButton title="Reanudar" small={small} onClick={() => ignoreFailure(api.resumeOperation(id))}>
          <Play size={small ? 12 : 13} />
        </ControlButton>
      )}
      {isUnfinished(status) && (
        <ControlButton title="Cancelar" small={small} onClick={() => ignoreFailure(api.cancelOperation(id))}>
          <X size={small ? 12 : 13} />
        </ControlButton>
      )}
    </div>
  );
}
