// The 268 px inspector beside the panes. It follows the active pane's
// selection: one entry, several, or (while operations run) none; the
// unfinished operations sit at its foot.
import { X } from "lucide-react";

import { useAppStore } from "../../store";
import { selectedEntries } from "./detailsRules";
import { MultiSelection } from "./MultiSelection";
import { NothingSelected } from "./NothingSelected";
import { OperationsStrip } from "./OperationsStrip";
import { SingleSelection } from "./SingleSelection";

export default function InspectorPanel() {
  const entries = useAppStore((s) => s.panes[s.activePane].entries);
  const selectedPaths = useAppStore((s) => s.panes[s.activePane].selectedPaths);
  const selection = selectedEntries(entries, selectedPaths);
  return (
    <aside data-testid="inspector" className="flex w-[268px] shrink-0 flex-col border-l border-[var(--border-subtle)] bg-[var(--surface-sidebar)]">
      <header className="flex shrink-0 items-center justify-between px-3 py-2">
        <span className="text-[13px] font-semibold">Inspector</span>
        <button
          type="button"
          title="Cerrar Inspector (Alt+P)"
          aria-label="Cerrar Inspector (Alt+P)"
          onClick={() => useAppStore.getState().toggleInspector()}
          className="btn-tactile flex size-6 items-center justify-center rounded-md text-[var(--text-muted)] hover:bg-[var(--surface-active)]"
        >
          <X size={14} />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-3 pb-3">
        {selection.length === 0 ? (
          <NothingSelected />
        ) : selection.length === 1 ? (
          <SingleSelection key={selection[0].path} entry={selection[0]} />
        ) : (
          <MultiSelection entries={selection} />
        )}
      </div>
      <OperationsStrip />
    </aside>
  );
}
