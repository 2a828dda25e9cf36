// The delete confirmation: to the Recycle Bin (or the cloud's trash) or for
// good. It opens with the confirm button focused, so Enter confirms and Tab
// reaches "Cancelar"; Escape closes it without deleting.
import { Trash2, TriangleAlert } from "lucide-react";
import { useRef } from "react";

import { useAppStore } from "../../store";
import type { ConfirmDeleteRequest } from "../../store/slices/ui";
import { confirmDeletion } from "./dialogActions";
import { DialogFrame, kCancelButton } from "./DialogFrame";

interface DeleteDialogProps {
  request: ConfirmDeleteRequest;
  busy: boolean;
  guard: (work: () => Promise<unknown>) => Promise<void>;
}

export function DeleteDialog({ request, busy, guard }: DeleteDialogProps) {
  const { paths, permanent } = request;
  const confirm = useRef<HTMLButtonElement>(null);
  const cancel = () => useAppStore.getState().setConfirmDelete(null);
  const action = permanent ? "eliminarán definitivamente" : "moverán a la papelera";
  return (
    <DialogFrame
      title={
        <div className="flex items-center gap-3">
          <span
            className={`flex size-[38px] shrink-0 items-center justify-center rounded-[10px] ${
              permanent ? "bg-red-500/15 text-red-500" : "bg-amber-500/15 text-amber-500"
            }`}
          >
            {permanent ? <TriangleAlert size={20} /> : <Trash2 size={20} />}
          </span>
          <h2 className="text-[15px] font-semibold">
            {permanent ? "¿Eliminar permanentemente?" : "¿Mover a la Papelera de reciclaje?"}
          </h2>
        </div>
      }
      busy={busy}
      onCancel={cancel}
      initialFocus={confirm}
      testId="delete-dialog"
    >
      <p className="mt-3 text-[13px] break-all text-[var(--text-secondary)]">
        {paths.length === 1 ? paths[0] : `Se ${action} ${paths.length} elementos seleccionados.`}
      </p>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className={kCancelButton} disabled={busy} onClick={cancel}>
          Cancelar
        </button>
        <button
          ref={confirm}
          type="button"
          disabled={busy}
          className="btn-tactile rounded-[8px] bg-[#c42b1c] px-3.5 py-1.5 text-[13px] font-medium text-white hover:bg-[#d63626] disabled:opacity-60"
          onClick={() => void guard(() => confirmDeletion(request))}
        >
          {busy ? "Procesando..." : permanent ? "Eliminar definitivamente" : "Mover a Papelera"}
        </button>
      </div>
    </DialogFrame>
  );
}
