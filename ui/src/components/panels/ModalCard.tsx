// The frame of the large tool and connection dialogs: a dimmed backdrop and a
// centred card of a given share of the window's height, at most 56 rem wide
// unless told otherwise, laid out as a column (header, body, footer). A
// backdrop press or Escape closes it, never while it is busy. The focus goes
// into the card as it opens and stays there, so no key reaches the panes.
import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useRef, type ReactNode } from "react";

interface ModalCardProps {
  /** Tailwind height class, e.g. "h-[78vh]". */
  height: string;
  /** Tailwind max-width class; 56 rem when not given. */
  width?: string;
  title: string;
  subtitle?: ReactNode;
  icon: ReactNode;
  busy: boolean;
  closeTitle?: string;
  onClose: () => void;
  testId: string;
  /** Buttons at the right of the header, before the close button. */
  headerActions?: ReactNode;
  children: ReactNode;
}

// The quick look opens above these dialogs (from a duplicate's row): a press
// or the focus in it is not outside the dialog.
function isInQuickLook(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("[data-quicklook]") !== null;
}

export function ModalCard(props: ModalCardProps) {
  const card = useRef<HTMLDivElement>(null);
  const close = () => {
    if (!props.busy) props.onClose();
  };
  return (
    <Dialog.Root open onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/65" />
        <Dialog.Content
          ref={card}
          data-testid={props.testId}
          aria-describedby={undefined}
          className={`pop-in fixed top-1/2 left-1/2 z-50 flex w-[calc(100%-2rem)] ${props.width ?? "max-w-[56rem]"} -translate-x-1/2 -translate-y-1/2 flex-col overflow-hidden rounded-[1rem] border border-[var(--border-strong)] bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow-2xl outline-none ${props.height}`}
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            card.current?.focus();
          }}
          onEscapeKeyDown={(event) => {
            if (props.busy) event.preventDefault();
          }}
          onInteractOutside={(event) => {
            if (props.busy || isInQuickLook(event.target)) event.preventDefault();
          }}
        >
          <header className="flex shrink-0 items-center gap-3 border-b border-[var(--border-subtle)] px-5 py-3.5">
            <span className="flex size-[36px] shrink-0 items-center justify-center rounded-[10px] bg-[var(--accent-soft)] text-[var(--accent)]">
              {props.icon}
            </span>
            <div className="min-w-0 flex-1">
              <Dialog.Title className="text-[15px] leading-tight font-semibold">{props.title}</Dialog.Title>
              {props.subtitle && <div className="truncate text-[12px] text-[var(--text-muted)]">{props.subtitle}</div>}
            </div>
            {props.headerActions}
            <button
              type="button"
              title={props.closeTitle ?? "Cerrar"}
              aria-label={props.closeTitle ?? "Cerrar"}
              disabled={props.busy}
              className="btn-tactile flex size-[30px] items-center justify-center rounded-[8px] text-[var(--text-muted)] hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)] disabled:opacity-50"
              onClick={close}
            >
              <X size={16} />
            </button>
          </header>
          {props.children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/** A labelled figure of the dialogs' summary rows. */
export function Figure({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="min-w-0 rounded-[10px] border border-[var(--border-subtle)] bg-[var(--surface-card)] px-3 py-2">
      <div className="truncate text-[11px] text-[var(--text-muted)]">{label}</div>
      <div className="truncate text-[15px] font-semibold tabular-nums">{value}</div>
    </div>
  );
}
