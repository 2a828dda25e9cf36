// The shared frame of the dialogs: a dimmed backdrop over the whole window and
// a centred panel. It closes on a backdrop press or Escape, never while busy.
// The focus goes into the panel as it opens and stays there (Tab cycles
// through its controls), so no key reaches the panes behind it.
import * as Dialog from "@radix-ui/react-dialog";
import { useRef, type ReactNode, type RefObject } from "react";

interface DialogFrameProps {
  title: ReactNode;
  busy: boolean;
  onCancel: () => void;
  /** The control focused as the dialog opens; the panel itself when not given. */
  initialFocus?: RefObject<HTMLElement | null>;
  testId: string;
  children: ReactNode;
}

export function DialogFrame({ title, busy, onCancel, initialFocus, testId, children }: DialogFrameProps) {
  const panel = useRef<HTMLDivElement>(null);
  return (
    <Dialog.Root open onOpenChange={(open) => !open && !busy && onCancel()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/65" />
        <Dialog.Content
          ref={panel}
          data-testid={testId}
          aria-describedby={undefined}
          className="pop-in fixed top-1/2 left-1/2 z-50 w-[calc(100%-2rem)] max-w-[28rem] -translate-x-1/2 -translate-y-1/2 rounded-[1rem] border border-[var(--border-strong)] bg-[var(--surface-elevated)] p-[1.25rem] text-[var(--text-primary)] shadow-2xl outline-none"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            (initialFocus?.current ?? panel.current)?.focus();
          }}
        >
          <Dialog.Title asChild>{title}</Dialog.Title>
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

export const kCancelButton =
  "btn-tactile rounded-[8px] border border-[var(--border-strong)] px-3.5 py-1.5 text-[13px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] disabled:opacity-50";
