// "Renombrado Masivo": the rule on the left, the live preview on the right,
// and the footer that applies the rule or undoes the last batch.
import { TriangleAlert, Undo2, WandSparkles } from "lucide-react";
import { useMemo, useState } from "react";

import { api } from "../../bridge/api";
import { useAppStore } from "../../store";
import { kCancelButton } from "../panels/DialogFrame";
import { ModalCard } from "../panels/ModalCard";
import { PreviewTable } from "./PreviewTable";
import { changedCount, hasBlockingRow, kStartForm, ruleToSend, type RuleForm } from "./renameRule";
import { RuleFields } from "./RuleFields";
import { useRenamePreview } from "./useRenamePreview";

const kNoPaths: string[] = [];

export default function BulkRenameModal() {
  const paths = useAppStore((s) => s.bulkRenamePaths) ?? kNoPaths;
  const lastBatchId = useAppStore((s) => s.lastRenameBatchId);
  const [form, setForm] = useState<RuleForm>(kStartForm);
  // When the input behind the latest rule change came; null for a new list.
  const [changedAt, setChangedAt] = useState<number | null>(null);
  const [shownFor, setShownFor] = useState(paths);
  const [error, setError] = useState<string | null>(null);
  // What the dialog waits for: the execution or the undo.
  const [waiting, setWaiting] = useState<"apply" | "undo" | null>(null);
  // A new list of paths starts the rule over.
  if (shownFor !== paths) {
    setShownFor(paths);
    setForm(kStartForm);
    setChangedAt(null);
  }
  const edit = (next: RuleForm, at: number) => {
    setForm(next);
    setChangedAt(at);
  };

  const rule = useMemo(() => ruleToSend(form), [form]);
  const rows = useRenamePreview(paths, rule, changedAt, setError);
  const changes = changedCount(rows);
  const canApply = waiting === null && changes > 0 && !hasBlockingRow(rows);
  const store = useAppStore.getState;
  const close = () => store().setBulkRenamePaths(null);

  const apply = async () => {
    if (!canApply) return;
    setWaiting("apply");
    try {
      const result = await api.executeBulkRename(paths, rule);
      if (result.id) store().setLastRenameBatchId(result.id);
      store().pushToast(`Renombrados ${result.renamed_count} elementos correctamente`, "success");
      close();
      void store().refreshAllPanes();
    } catch (e) {
      setError(String(e));
      setWaiting(null);
    }
  };

  const undo = async () => {
    if (waiting !== null || lastBatchId === null) return;
    setWaiting("undo");
    try {
      const count = await api.undoBulkRename(lastBatchId);
      store().setLastRenameBatchId(null);
      store().pushToast(`Se revirtieron ${count} nombres originales`, "info");
      close();
      void store().refreshAllPanes();
    } catch (e) {
      store().pushToast(`Error al deshacer: ${e}`, "error");
      setWaiting(null);
    }
  };

  return (
    <ModalCard
      height="h-[78vh]"
      title={`Renombrado Masivo (${paths.length} elementos)`}
      subtitle="Soporta expresiones regulares, numeración con {n}, detección de conflictos y deshacer"
      icon={<WandSparkles size={18} />}
      busy={waiting !== null}
      onClose={close}
      testId="bulk-rename"
    >
      <div className="flex min-h-0 flex-1 gap-4 p-4">
        <div className="flex w-[17rem] shrink-0 flex-col gap-3 overflow-y-auto pr-1">
          <RuleFields form={form} onChange={edit} />
          {error && (
            <div role="alert" className="flex items-start gap-2 rounded-[8px] border border-red-500/40 bg-red-500/10 px-2.5 py-2 text-[12px] text-[var(--danger)]">
              <TriangleAlert size={14} className="mt-px shrink-0" />
              <span className="min-w-0 break-words">{error}</span>
            </div>
          )}
        </div>
        <PreviewTable rows={rows} />
      </div>
      <footer className="flex shrink-0 items-center gap-2 border-t border-[var(--border-subtle)] px-5 py-3">
        <span className="text-[12.5px] text-[var(--text-secondary)]" data-testid="rename-changes">
          {changes} cambios listos
        </span>
        <span className="flex-1" />
        {lastBatchId !== null && (
          <button type="button" className={`${kCancelButton} flex items-center gap-1.5`} disabled={waiting !== null} onClick={() => void undo()}>
            <Undo2 size={13} />
            Deshacer último lote
          </button>
        )}
        <button type="button" className={kCancelButton} disabled={waiting !== null} onClick={close}>
          Cancelar
        </button>
        <button
          type="button"
          disabled={!canApply}
          className="btn-tactile rounded-[8px] bg-[var(--accent)] px-3.5 py-1.5 text-[13px] font-medium text-white hover:bg-[var(--accent-hover)] disabled:opacity-50"
          onClick={() => void apply()}
        >
          {waiting === "apply" ? "Renombrando..." : `Aplicar (${changes})`}
        </button>
      </footer>
    </ModalCard>
  );
}
