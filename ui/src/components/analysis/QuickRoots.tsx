// "Rápido:": one chip per quick root of the duplicates dialog.
import { Folder, HardDrive } from "lucide-react";
import { useMemo } from "react";

import { samePath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { quickRoots } from "./duplicateRules";

export function QuickRoots({ root, disabled }: { root: string; disabled: boolean }) {
  const info = useAppStore((s) => s.systemInfo);
  const roots = useMemo(() => quickRoots(info), [info]);
  if (roots.length === 0) return null;
  return (
    <div className="flex shrink-0 flex-wrap items-center gap-1.5 px-5 pt-3 text-[12px]">
      <span className="text-[var(--text-muted)]">Rápido:</span>
      {roots.map((quick) => {
        const current = samePath(quick.path, root);
        return (
          <button
            key={quick.path}
            type="button"
            title={quick.path}
            disabled={disabled}
            aria-pressed={current}
            className={`btn-tactile flex items-center gap-1 rounded-full border px-2.5 py-0.5 disabled:opacity-50 ${
              current
                ? "border-[var(--accent)] bg-[var(--accent-soft)] text-[var(--accent)]"
                : "border-[var(--border-strong)] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]"
            }`}
            onClick={() => useAppStore.getState().setDuplicatesModalRoot(quick.path)}
          >
            {quick.isDrive ? <HardDrive size={12} /> : <Folder size={12} />}
            {quick.label}
          </button>
        );
      })}
    </div>
  );
}
