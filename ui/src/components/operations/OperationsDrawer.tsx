// "Cola de Operaciones": the side drawer with every queued file operation
// (newest first), the conflict choice for later operations and "Limpiar".
// It has no backdrop and closes only by its close button.
import { Activity, Eraser, X } from "lucide-react";

import { api } from "../../bridge/api";
import type { ConflictStrategy } from "../../bridge/types";
import { useAppStore } from "../../store";
import { OperationCard } from "./OperationCard";

const kStrategies: Array<[ConflictStrategy, string]> = [
  ["rename", "Conservar ambos (renombrar)"],
  ["overwrite", "Sobrescribir"],
  ["skip", "Omitir existentes"],
];

/** Drops the finished operations and shows what the queue still holds. */
async function clearFinished(): Promise<void> {
  try {
    await api.clearFinishedOperations();
    useAppStore.getState().setOperations(await api.listOperations());
  } catch {
    // The list stays as the last events left it.
  }
}

function ConflictRow() {
  const strategy = useAppStore((s) => s.conflictStrategy);
  return (
    <label className="flex shrink-0 flex-col gap-1 border-b border-[var(--border-subtle)] px-4 py-2.5 text-[12px] text-[var(--text-secondary)]">
      Si existe conflicto:
      <select
        className="select-field w-full rounded-[7px] border border-[var(--border-strong)] bg-[var(--surface-card)] px-2 py-1 text-[12px] text-[var(--text-primary)] outline-none"
        value={strategy}
        onChange={(event) => useAppStore.getState().setConflictStrategy(event.target.value as ConflictStrategy)}
      >
        {kStrategies.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
    </label>
  );
}

function OperationList() {
  const operations = useAppStore((s) => s.operations);
  if (operations.length === 0) {
    return (
      <div className="flex flex-1 flex-col items-center justify-center gap-1 px-6 text-center">
        <span className="text-[13px] font-medium text-[var(--text-secondary)]">Sin operaciones en cola.</span>
        <span className="text-[12px] text-[var(--text-muted)]">Copia, mueve o comprime archivos para monitorearlos aquí.</span>
      </div>
    );
  }
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto p-3">
      {operations.map((operation) => (
        <OperationCard key={operation.id} operation={operation} variant="drawer" />
      ))}
    </div>
  );
}

export default function OperationsDrawer() {
  const kIcon =
    "btn-tactile flex h-[28px] items-center gap-1 rounded-[7px] px-2 text-[12px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)]";
  return (
    <aside
      data-testid="operations-drawer"
      className="drawer-in fixed top-[2.5rem] right-0 bottom-0 z-40 flex w-[24rem] max-w-full flex-col border-l border-[var(--border-strong)] bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow-2xl"
    >
      <header className="flex shrink-0 items-start gap-2 border-b border-[var(--border-subtle)] px-4 py-3">
        <Activity size={17} className="mt-0.5 shrink-0 text-[var(--accent)]" />
        <div className="min-w-0 flex-1">
          <h2 className="text-[14px] font-semibold">Cola de Operaciones</h2>
          <p className="text-[11.5px] text-[var(--text-muted)]">Motor asíncrono con pausa, reanudación y control de velocidad</p>
        </div>
        <button type="button" className={kIcon} onClick={() => void clearFinished()}>
          <Eraser size={13} />
          Limpiar
        </button>
        <button
          type="button"
          title="Cerrar"
          aria-label="Cerrar"
          className={kIcon}
          onClick={() => useAppStore.getState().setOperationsDrawerOpen(false)}
        >
          <X size={15} />
        </button>
      </header>
      <ConflictRow />
      <OperationList />
    </aside>
  );
}
