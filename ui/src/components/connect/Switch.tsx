// A labelled on/off switch row of the connection dialogs: a title, an
// explanation under it and the switch at the right.
import type { ReactNode } from "react";

interface SwitchRowProps {
  title: ReactNode;
  explanation: ReactNode;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
  testId: string;
}

export function SwitchRow({ title, explanation, checked, disabled, onChange, testId }: SwitchRowProps) {
  return (
    <label className="flex items-start gap-3 rounded-[10px] border border-[var(--border-subtle)] bg-[var(--surface-card)] px-3 py-2.5">
      <div className="min-w-0 flex-1">
        <div className="text-[13px] font-medium">{title}</div>
        <div className="text-[12px] text-[var(--text-muted)]">{explanation}</div>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        data-testid={testId}
        disabled={disabled}
        onClick={() => onChange(!checked)}
        className={`relative mt-0.5 h-[20px] w-[36px] shrink-0 rounded-full transition-colors disabled:opacity-50 ${
          checked ? "bg-[var(--accent)]" : "bg-[var(--border-strong)]"
        }`}
      >
        <span
          className={`absolute top-[2px] left-[2px] size-[16px] rounded-full bg-white shadow transition-transform ${
            checked ? "translate-x-[16px]" : ""
          }`}
        />
      </button>
    </label>
  );
}
