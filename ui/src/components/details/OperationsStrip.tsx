// The unfinished operations at the inspector's foot: two cards and a way to
// the operations drawer.
import { useAppStore } from "../../store";
import { OperationCard } from "../operations/OperationCard";
import { operationsStrip } from "./detailsRules";

export function OperationsStrip() {
  const operations = useAppStore((s) => s.operations);
  const { shown, more } = operationsStrip(operations);
  if (shown.length === 0) return null;
  return (
    <div data-testid="inspector-operations" className="flex shrink-0 flex-col gap-1.5 border-t border-[var(--border-subtle)] p-2.5">
      {shown.map((operation) => (
        <OperationCard key={operation.id} operation={operation} variant="compact" />
      ))}
      <button
        type="button"
        onClick={() => useAppStore.getState().setOperationsDrawerOpen(true)}
        className="btn-tactile w-full rounded-md py-1 text-[11px] text-[var(--text-muted)] hover:text-[var(--accent)]"
      >
        {more > 0 ? `+${more} más · ` : ""}Ver todas las operaciones
      </button>
    </div>
  );
}
