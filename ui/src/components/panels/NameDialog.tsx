// The name-entry dialog: new folder, new file, rename, group the selection,
// save the workspace.
import { useEffect, useRef, useState } from "react";

import { useAppStore } from "../../store";
import type { InputModalRequest } from "../../store/slices/ui";
import { confirmName, initialSelection, nameDialogTitle } from "./dialogActions";
import { DialogFrame, kCancelButton } from "./DialogFrame";

const kFocusDelayMs = 15;

interface NameDialogProps {
  request: InputModalRequest;
  busy: boolean;
  guard: (work: () => Promise<unknown>) => Promise<void>;
}

export function NameDialog({ request, busy, guard }: NameDialogProps) {
  const [text, setText] = useState(request.defaultValue);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    setText(request.defaultValue);
    const timer = setTimeout(() => {
      field.current?.focus();
      field.current?.setSelectionRange(...initialSelection(request));
    }, kFocusDelayMs);
    return () => clearTimeout(timer);
  }, [request]);

  const cancel = () => useAppStore.getState().setInputModal(null);
  const empty = text.trim() === "";
  const confirm = () => {
    if (busy || empty) return;
    void guard(async () => {
      // A name the folder already holds stays selected, ready to be typed over.
      if ((await confirmName(request, text)) !== "taken") return;
      field.current?.focus();
      field.current?.select();
    });
  };

  return (
    <DialogFrame
      title={<h2 className="mb-3 text-[15px] font-semibold">{nameDialogTitle(request)}</h2>}
      busy={busy}
      onCancel={cancel}
      testId="name-dialog"
    >
      <input
        ref={field}
        aria-label="Nombre"
        spellCheck={false}
        className="w-full rounded-[8px] border border-[var(--border-strong)] bg-[var(--surface-card)] px-3 py-2 text-[13.5px] outline-none select-text focus:border-[var(--accent)]"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            confirm();
          }
        }}
      />
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={kCancelButton} disabled={busy} onClick={cancel}>
          Cancelar
        </button>
        <button
          type="button"
          disabled={busy || empty}
          className="btn-tactile rounded-[8px] bg-[var(--accent)] px-3.5 py-1.5 text-[13px] font-medium text-white hover:bg-[var(--accent-hover)] disabled:opacity-50"
          onClick={confirm}
        >
          {busy ? "Guardando..." : "Confirmar"}
        </button>
      </div>
    </DialogFrame>
  );
}
