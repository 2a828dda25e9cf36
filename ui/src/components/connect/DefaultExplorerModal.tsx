// "Explorador predeterminado de Windows 11": makes this program the per-user
// folder opener or gives the role back, redrawn from the status each call returns.
import { FolderCog, LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";

import { useAppStore } from "../../store";
import { kCancelButton } from "../panels/DialogFrame";
import { ModalCard } from "../panels/ModalCard";

const kPoints = [
  "Doble clic en carpetas del Escritorio, Mostrar en carpeta (Chrome, Edge, VS Code) y Win + E se abrirán directamente en Olvane.",
  "Instancia única: si Olvane ya está abierto, las nuevas carpetas se abren en una nueva pestaña y seleccionan el archivo exacto.",
  "No reemplaza explorer.exe: tu barra de tareas, menú Inicio, Papelera de reciclaje y Panel de Control siguen funcionando igual.",
  "Reversible en 1 clic con Restaurar Explorador de Windows (solo usa claves de tu usuario HKCU).",
];

const kPrimaryButton =
  "btn-tactile flex items-center gap-1.5 rounded-[8px] bg-[var(--accent)] px-3.5 py-1.5 text-[13px] font-medium text-white hover:opacity-90 disabled:opacity-50";

export default function DefaultExplorerModal() {
  const status = useAppStore((s) => s.defaultExplorerStatus);
  const [busy, setBusy] = useState(false);
  const store = useAppStore.getState;

  useEffect(() => {
    void store().refreshDefaultExplorerStatus();
  }, [store]);

  const isDefault = status?.is_default ?? false;
  const close = () => store().setDefaultExplorerModalOpen(false);
  const toggle = async (enable: boolean) => {
    setBusy(true);
    try {
      await store().toggleDefaultFileExplorer(enable);
    } finally {
      setBusy(false);
    }
  };
  const spinner = busy && <LoaderCircle size={14} className="animate-spin" />;

  return (
    <ModalCard
      height=""
      width="max-w-[32rem]"
      title="Explorador predeterminado de Windows 11"
      subtitle="Configuración por usuario (HKCU) · Sin permisos de administrador"
      icon={<FolderCog size={18} />}
      busy={busy}
      onClose={close}
      testId="default-explorer-modal"
    >
      <div className="space-y-4 px-5 py-4 text-[13px]">
        <div
          className="space-y-1 rounded-[12px] border border-[var(--border-subtle)] bg-[var(--surface-card)] p-3.5"
          data-testid="default-explorer-state"
        >
          <div className="flex items-center gap-2 font-medium">
            {isDefault ? "Olvane es tu explorador predeterminado" : "Explorador de Windows activo actualmente"}
            <span
              className={`rounded-full px-2 py-px text-[11px] ${
                isDefault ? "bg-emerald-500/15 text-emerald-500" : "bg-[var(--surface-hover)] text-[var(--text-muted)]"
              }`}
            >
              {isDefault ? "Activo" : "Estándar"}
            </span>
          </div>
          {status?.current_exe && (
            <div className="text-[12px] break-all text-[var(--text-muted)]">Ejecutable: {status.current_exe}</div>
          )}
        </div>
        {status !== null && !status.is_installed_copy && (
          <p
            className="rounded-[10px] border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-[12px] text-amber-600 dark:text-amber-400"
            data-testid="default-explorer-portable"
          >
            Estás ejecutando la versión portable. Para mejores resultados al establecerlo como predeterminado, instala
            primero Olvane-Setup-x64.exe para que la ruta fija de instalación nunca cambie.
          </p>
        )}
        <div>
          <div className="mb-1.5 font-medium">Qué incluye y por qué es 100% seguro:</div>
          <ul className="list-disc space-y-1 pl-5 text-[12px] text-[var(--text-secondary)]">
            {kPoints.map((point) => (
              <li key={point}>{point}</li>
            ))}
          </ul>
        </div>
      </div>
      <footer className="flex justify-end gap-2 border-t border-[var(--border-subtle)] px-5 py-3">
        {isDefault ? (
          <>
            <button type="button" className={kCancelButton} disabled={busy} onClick={() => void toggle(false)}>
              Restaurar Explorador de Windows
            </button>
            <button
              type="button"
              className={kPrimaryButton}
              disabled={busy}
              title="Re-registrar la ruta actual de Olvane si moviste o actualizaste el ejecutable"
              onClick={() => void toggle(true)}
            >
              {spinner}
              Actualizar ruta registrada
            </button>
          </>
        ) : (
          <>
            <button type="button" className={kCancelButton} disabled={busy} onClick={close}>
              Cerrar
            </button>
            <button type="button" className={kPrimaryButton} disabled={busy} onClick={() => void toggle(true)}>
              {spinner}
              Establecer como predeterminado
            </button>
          </>
        )}
      </footer>
    </ModalCard>
  );
}
