// Small shared pieces of the inspector: cards, the tag row and the copy button.
import { Check } from "lucide-react";
import type { ReactNode } from "react";

import { COLOR_TAGS, type TagColor } from "../../lib/tags";
import { useCopiedFlag } from "./useCopiedFlag";

export function Card({ children, testId }: { children: ReactNode; testId?: string }) {
  return (
    <div data-testid={testId} className="rounded-[10px] border border-[var(--border-subtle)] bg-[var(--surface-card)] p-2.5">
      {children}
    </div>
  );
}

export function CardTitle({ children }: { children: ReactNode }) {
  return <div className="mb-1.5 flex items-center justify-between text-[11px] font-semibold tracking-wide text-[var(--text-muted)] uppercase">{children}</div>;
}

export function TextButton({ onClick, children, title }: { onClick: () => void; children: ReactNode; title?: string }) {
  return (
    <button type="button" title={title} onClick={onClick} className="btn-tactile rounded-md px-1.5 py-0.5 text-[11px] font-normal tracking-normal text-[var(--accent)] normal-case hover:bg-[var(--surface-hover)]">
      {children}
    </button>
  );
}

/** The six colour tags; `active` lists those set. */
export function TagDots({ active, onToggle }: { active: readonly string[]; onToggle: (color: TagColor) => void }) {
  return (
    <div className="flex gap-1.5">
      {COLOR_TAGS.map((tag) => {
        const on = active.includes(tag.color);
        return (
          <button
            key={tag.color}
            type="button"
            data-tag={tag.color}
            data-active={on ? "true" : undefined}
            title={on ? `${tag.label} (activa)` : tag.label}
            aria-label={tag.label}
            onClick={() => onToggle(tag.color)}
            className={`btn-tactile flex size-[22px] items-center justify-center rounded-full ${tag.dotClass}`}
          >
            {on && <Check size={12} className="text-white" />}
          </button>
        );
      })}
    </div>
  );
}

export function CopyButton({ text }: { text: string }) {
  const { copied, copy } = useCopiedFlag();
  return <TextButton onClick={() => copy(text)}>{copied ? "Copiada" : "Copiar"}</TextButton>;
}
