// Pieces shared by the connection dialogs' forms: a two-way mode switch, a
// labelled field and the error box.
import type { ReactNode } from "react";

export const kFieldClass =
  "w-full rounded-[8px] border border-[var(--border-strong)] bg-[var(--surface-card)] px-2.5 py-1.5 text-[13px] outline-none focus:border-[var(--accent)]";
export const kPrimaryButton =
  "btn-tactile flex items-center gap-1.5 rounded-[8px] bg-[var(--accent)] px-3.5 py-1.5 text-[13px] font-medium text-white hover:opacity-90 disabled:opacity-50";
export const kSecondaryButton =
  "btn-tactile flex items-center gap-1.5 rounded-[8px] border border-[var(--border-strong)] px-3 py-1.5 text-[12px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] disabled:opacity-50";

interface ModeSwitchProps<T extends string> {
  value: T;
  options: Array<[T, string]>;
  disabled?: boolean;
  onChange: (value: T) => void;
}

export function ModeSwitch<T extends string>({ value, options, disabled, onChange }: ModeSwitchProps<T>) {
  return (
    <div className="grid grid-cols-2 gap-1 rounded-[10px] bg-[var(--surface-hover)] p-1" role="radiogroup">
      {options.map(([option, label]) => (
        <button
          key={option}
          type="button"
          role="radio"
          aria-checked={value === option}
          disabled={disabled}
          onClick={() => onChange(option)}
          className={`rounded-[8px] px-2 py-1.5 text-[12px] font-medium disabled:opacity-50 ${
            value === option ? "bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow" : "text-[var(--text-muted)]"
          }`}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export function Field({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <label className="block space-y-1">
      <span className="block text-[12px] font-medium text-[var(--text-secondary)]">{label}</span>
      {children}
    </label>
  );
}

export function ErrorBox({ error }: { error: string | null }) {
  if (error === null) return null;
  return (
    <div
      role="alert"
      data-testid="connect-error"
      className="rounded-[8px] border border-[var(--danger)]/40 bg-[var(--danger)]/10 px-3 py-2 text-[12px] break-words text-[var(--danger)]"
    >
      {error}
    </div>
  );
}

/** A used/total bar with its colour chosen by the caller. */
export function UsageBar({ percent, colour }: { percent: number; colour: string }) {
  return (
    <div className="h-[6px] overflow-hidden rounded-full bg-[var(--surface-hover)]">
      <div className={`h-full rounded-full ${colour}`} style={{ width: `${percent}%` }} />
    </div>
  );
}

export function usedPercent(used: number, total: number): number {
  return total > 0 ? Math.min(100, Math.round((used / total) * 100)) : 0;
}
