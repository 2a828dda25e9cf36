// A card floating over a dimmed window, for the search and the palette: it
// closes on Escape and on a press outside it, and leaves the focus to its field.
import * as Dialog from "@radix-ui/react-dialog";
import type { ReactNode } from "react";

interface OverlayCardProps {
  title: string;
  testId: string;
  /** Position and size of the card. */
  className: string;
  onClose: () => void;
  /** True while a press outside the card must leave it open (a panel shown over it). */
  keepOpen?: () => boolean;
  children: ReactNode;
}

export function OverlayCard({ title, testId, className, onClose, keepOpen, children }: OverlayCardProps) {
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <Dialog.Content
          data-testid={testId}
          aria-describedby={undefined}
          onOpenAutoFocus={(event) => event.preventDefault()}
          onInteractOutside={(event) => {
            if (keepOpen?.()) event.preventDefault();
          }}
          className={`pop-in fixed left-1/2 z-50 w-[calc(100%-2rem)] -translate-x-1/2 overflow-hidden rounded-[14px] border border-[var(--border-strong)] bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow-2xl outline-none ${className}`}
        >
          <Dialog.Title className="sr-only">{title}</Dialog.Title>
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
