// The name-entry and delete dialogs and the toast stack; the dialogs' views
// come later, the toasts are shown now.
import { useAppStore } from "../../store";

export function DialogHost() {
  const toasts = useAppStore((s) => s.toasts);
  const dismissToast = useAppStore((s) => s.dismissToast);
  return (
    <div className="pointer-events-none fixed right-[1rem] bottom-[2.25rem] z-50 flex flex-col gap-[0.5rem]">
      {toasts.map((toast) => (
        <div
          key={toast.id}
          data-testid="toast"
          data-tone={toast.tone}
          className="pointer-events-auto flex max-w-[24rem] items-start gap-2 rounded-lg border border-white/10 bg-zinc-900 px-3 py-2 text-xs shadow-lg"
        >
          <span className="flex-1">{toast.message}</span>
          <button aria-label="Cerrar" onClick={() => dismissToast(toast.id)}>
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
