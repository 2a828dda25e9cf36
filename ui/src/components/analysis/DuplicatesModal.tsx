// "Buscador de archivos duplicados (BLAKE3)": scans a folder for identical
// files, shows them by group and moves the marked copies to the Trash.
import { CopyCheck, FolderSearch, LoaderCircle, RefreshCw, Trash2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";

import { api } from "../../bridge/api";
import { formatBytes, formatCount } from "../../lib/format";
import { useAppStore } from "../../store";
import { kCancelButton } from "../panels/DialogFrame";
import { Figure, ModalCard } from "../panels/ModalCard";
import { DuplicateGroups } from "./DuplicateGroups";
import { kMinSizes, kStartMinSize, marksKeepingNewest } from "./duplicateRules";
import { QuickRoots } from "./QuickRoots";
import { useLatestAnswer, useToggledSet } from "./useLatestAnswer";

const kSmallButton =
  "btn-tactile flex items-center gap-1.5 rounded-[8px] border border-[var(--border-strong)] px-2.5 py-1 text-[12px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] disabled:opacity-50";

export default function DuplicatesModal() {
  const root = useAppStore((s) => s.duplicatesModalRoot) ?? "";
  const [minSize, setMinSize] = useState(kStartMinSize);
  // Bumped by "Re-escanear" and after a deletion: the same scan again.
  const [scanRound, setScanRound] = useState(0);
  const { answer: report, waiting: scanning, error } = useLatestAnswer(
    () => api.findDuplicateFiles(root, minSize, 0),
    [root, minSize, scanRound],
    true,
  );
  const [marks, toggleMark, setMarks] = useToggledSet();
  const [deleting, setDeleting] = useState(false);
  const store = useAppStore.getState;

  useEffect(() => setMarks(new Set()), [root, minSize, scanRound, setMarks]);

  const close = () => store().setDuplicatesModalRoot(null);
  const pickFolder = async () => {
    try {
      const picked = await api.pickFolder();
      if (picked !== null) store().setDuplicatesModalRoot(picked);
    } catch (e) {
      store().pushToast(`No se pudo seleccionar carpeta: ${e}`, "error");
    }
  };
  const moveToTrash = async () => {
    if (marks.size === 0 || deleting) return;
    setDeleting(true);
    try {
      await api.deleteEntries([...marks], false);
      store().pushToast(`Movidos ${marks.size} duplicado(s) a la Papelera`, "success");
      void store().refreshAllPanes();
      setScanRound((round) => round + 1);
    } catch (e) {
      store().pushToast(`Error eliminando duplicados: ${e}`, "error");
    } finally {
      setDeleting(false);
    }
  };

  const actions = useMemo(
    () => ({
      onToggle: toggleMark,
      onPreview: (path: string) => useAppStore.getState().setQuickLookPath(path),
      onOpenFolder: (parent: string) => {
        const s = useAppStore.getState();
        s.setDuplicatesModalRoot(null);
        void s.navigate(s.activePane, parent);
      },
    }),
    [toggleMark],
  );

  const groups = report?.duplicate_groups ?? [];
  const busy = scanning || deleting;
  return (
    <ModalCard
      height="h-[84vh]"
      title="Buscador de archivos duplicados (BLAKE3)"
      subtitle={<span title={root}>{root}</span>}
      icon={<CopyCheck size={18} />}
      busy={deleting}
      closeTitle="Cerrar (Esc)"
      onClose={close}
      testId="duplicates"
      headerActions={
        <>
          <button type="button" title="Elegir otra carpeta para analizar" className={kSmallButton} disabled={busy} onClick={() => void pickFolder()}>
            <FolderSearch size={13} />
            Elegir carpeta...
          </button>
          <select
            aria-label="Tamaño mínimo"
            className="select-field rounded-[8px] border border-[var(--border-strong)] bg-[var(--surface-card)] px-2 py-1 text-[12px] outline-none"
            value={minSize}
            disabled={deleting}
            onChange={(event) => setMinSize(Number(event.target.value))}
          >
            {kMinSizes.map(([bytes, label]) => (
              <option key={bytes} value={bytes}>
                {label}
              </option>
            ))}
          </select>
          <button type="button" className={kSmallButton} disabled={busy} onClick={() => setScanRound((round) => round + 1)}>
            <RefreshCw size={13} className={scanning ? "animate-spin" : ""} />
            Re-escanear
          </button>
        </>
      }
    >
      <QuickRoots root={root} disabled={busy} />
      {report && !scanning && (
        <div className="grid shrink-0 grid-cols-4 gap-2 px-5 pt-3" data-testid="duplicate-figures">
          <Figure label="Grupos duplicados" value={formatCount(groups.length)} />
          <Figure label="Espacio recuperable" value={formatBytes(report.total_wasted_bytes)} />
          <Figure label="Archivos analizados" value={formatCount(report.scanned_files)} />
          <Figure label="Tiempo BLAKE3" value={`${report.elapsed_ms} ms`} />
        </div>
      )}
      {scanning ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-3 text-[13px] text-[var(--text-secondary)]">
          <LoaderCircle size={26} className="animate-spin text-[var(--accent)]" />
          Comparando tamaños y huellas BLAKE3 en paralelo...
        </div>
      ) : error !== null ? (
        <div role="alert" className="m-5 rounded-[10px] border border-red-500/40 bg-red-500/10 p-3 text-[13px] text-[var(--danger)]">
          {error}
        </div>
      ) : report && groups.length === 0 ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-1 text-center">
          <span className="text-[13.5px] font-medium">No se encontraron archivos duplicados en esta carpeta</span>
          <span className="text-[12px] text-[var(--text-muted)]">Prueba bajar el tamaño mínimo o escanear una carpeta superior.</span>
        </div>
      ) : (
        <DuplicateGroups groups={groups} marks={marks} actions={actions} />
      )}
      {groups.length > 0 && (
        <footer className="flex shrink-0 items-center gap-2 border-t border-[var(--border-subtle)] px-5 py-3">
          <button type="button" className={kCancelButton} disabled={busy} onClick={() => report && setMarks(marksKeepingNewest(report))}>
            Seleccionar duplicados (conservar más reciente)
          </button>
          <span className="flex-1" />
          <button
            type="button"
            disabled={marks.size === 0 || deleting}
            className="btn-tactile flex items-center gap-1.5 rounded-[8px] bg-[#c42b1c] px-3.5 py-1.5 text-[13px] font-medium text-white hover:bg-[#d63626] disabled:opacity-50"
            onClick={() => void moveToTrash()}
          >
            <Trash2 size={13} />
            {deleting ? "Eliminando..." : `Mover ${marks.size} a Papelera`}
          </button>
        </footer>
      )}
    </ModalCard>
  );
}
