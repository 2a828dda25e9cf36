// The toasts in the bottom-right corner, above every dialog and, while the
// selection bar is shown, above the bar; clicks pass through except on a toast.
import { CircleCheck, Info, TriangleAlert, X } from "lucide-react";
import type { ReactNode } from "react";
import { createPortal } from "react-dom";

import { useAppStore } from "../../store";
import type { ToastTone } from "../../store/slices/ui";
import { isSelectionBarShown } from "../chrome/SelectionBar";

const kToneIcons: Record<ToastTone, ReactNode> = {
  success: <CircleCheck size={15} className="text-emerald-500" />,
  error: <TriangleAlert size={15} className="text-red-500" />,
  warning: <TriangleAlert size={15} className="text-amber-500" />,
  info: <Info size={15} className="text-[var(--accent)]" />,
};

export function ToastStack() {
  const toasts = useAppStore((s) => s.toasts);
  const dismissToast = useAppStore((s) => s.dismissToast);
  const barShown = useAppStore(isSelectionBarShown);
  return createPortal(
    <div
      className={`pointer-events-none fixed right-[1rem] z-[70] flex flex-col gap-[0.5rem] ${
        barShown ? "bottom-[calc(38px+40px+10px)]" : "bottom-[2.25rem]"
      }`}
      data-testid="toast-stack"
    >
      {toasts.map((toast) => (
        <div
          key={toast.id}
          role="status"
          data-testid="toast"
          data-tone={toast.tone}
          className="pop-in pointer-events-auto flex max-w-[24rem] items-start gap-2.5 rounded-[10px] border border-[var(--border-strong)] bg-[var(--surface-elevated)] px-3 py-2.5 text-[12.5px] text-[var(--text-primary)] shadow-xl"
        >
          <span className="mt-px shrink-0">{kToneIcons[toast.tone]}</span>
          <span className="min-w-0 flex-1 break-words">{toast.message}</span>
          <button
            type="button"
            aria-label="Cerrar aviso"
            className="mt-0.5 shrink-0 text-[var(--text-muted)] hover:text-[var(--text-primary)]"
            onClick={() => dismissToast(toast.id)}
          >
            <X size={12} />
          </button>
        </div>
      ))}
    </div>,
    document.body,
  );
}
