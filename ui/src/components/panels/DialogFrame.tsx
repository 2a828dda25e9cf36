// The shared frame of the dialogs: a dimmed backdrop over the whole window and
// a centred panel. It closes on a backdrop press (and Escape where allowed),
// never while busy.
import * as Dialog from "@radix-ui/react-dialog";
import type { ReactNode } from "react";

interface DialogFrameProps {
  title: ReactNode;
  busy: boolean;
  onCancel: () => void;
  escapeCloses: boolean;
  testId: string;
  children: ReactNode;
}

export function DialogFrame({ title, busy, onCancel, escapeCloses, testId, children }: DialogFrameProps) {
  return (
    <Dialog.Root open onOpenChange={(open) => !open && !busy && onCancel()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/65" />
        <Dialog.Content
          data-testid={testId}
          aria-describedby={undefined}
          className="pop-in fixed top-1/2 left-1/2 z-50 w-[calc(100%-2rem)] max-w-[28rem] -translate-x-1/2 -translate-y-1/2 rounded-[1rem] border border-[var(--border-strong)] bg-[var(--surface-elevated)] p-[1.25rem] text-[var(--text-primary)] shadow-2xl outline-none"
          onOpenAutoFocus={(event) => event.preventDefault()}
          onEscapeKeyDown={(event) => {
            if (!escapeCloses) event.preventDefault();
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
