// The bodies a pane shows instead of its list: the error and the empty folder.
import { FolderOpen, TriangleAlert } from "lucide-react";

import type { PaneId } from "../../bridge/types";
import { cloudProviderOf, HOME_PATH } from "../../lib/paths";
import { useAppStore } from "../../store";

const kProviderLabels = { gdrive: "Google Drive", onedrive: "OneDrive" } as const;

export function PaneError({ pane, path, error }: { pane: PaneId; path: string; error: string }) {
  const navigate = useAppStore((s) => s.navigate);
  const reconnect = useAppStore((s) => s.setCloudConnectModalProvider);
  const provider = cloudProviderOf(path);
  return (
    <div
      className="flex min-w-0 flex-1 flex-col items-center justify-center gap-2 p-6 text-center text-red-400"
      data-testid={`pane-error-${pane}`}
    >
      <TriangleAlert size={30} />
      <p className="text-sm font-medium">No se pudo acceder a esta ubicación</p>
      <p className="max-w-full text-[10.5px] [overflow-wrap:anywhere] text-[var(--text-secondary)]">{error}</p>
      <div className="mt-2 flex gap-2 text-xs">
        {provider && (
          <button type="button" className="rounded-md bg-[var(--surface-hover)] px-3 py-1" onClick={() => reconnect(provider)}>
            Reconectar {kProviderLabels[provider]}
          </button>
        )}
        <button type="button" className="rounded-md bg-[var(--surface-hover)] px-3 py-1" onClick={() => void navigate(pane, HOME_PATH)}>
          Ir a Inicio
        </button>
      </div>
    </div>
  );
}

export function PaneEmpty({ pane, filterText, deepRunning }: { pane: PaneId; filterText: string; deepRunning: boolean }) {
  let line = "Esta carpeta está vacía";
  if (filterText !== "") {
    line = deepRunning
      ? `Buscando "${filterText}" en subcarpetas...`
      : `Sin resultados para "${filterText}" en esta carpeta ni subcarpetas`;
  }
  return (
    <div
      className="flex flex-1 flex-col items-center justify-center gap-2 text-sm text-[var(--text-secondary)]"
      data-testid={`pane-empty-${pane}`}
    >
      <FolderOpen size={32} className="opacity-40" />
      <p>{line}</p>
    </div>
  );
}
