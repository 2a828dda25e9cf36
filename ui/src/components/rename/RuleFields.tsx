// The left column of the bulk rename dialog: every field of the rule.
import type { ReactNode } from "react";

import type { BulkRenameRule, CaseMode } from "../../bridge/types";
import type { RuleForm } from "./renameRule";

const kCaseModes: Array<[CaseMode, string]> = [
  ["none", "Sin cambios"],
  ["lower", "todo minúsculas"],
  ["upper", "TODO MAYÚSCULAS"],
  ["title", "Estilo Título"],
];

const kField =
  "w-full rounded-[8px] border border-[var(--border-strong)] bg-[var(--surface-card)] px-2.5 py-1.5 text-[13px] outline-none select-text focus:border-[var(--accent)]";

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-[12px] text-[var(--text-secondary)]">
      {label}
      {children}
    </label>
  );
}

function Check({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean, changedAt: number) => void }) {
  return (
    <label className="flex items-center gap-1.5 text-[12px] text-[var(--text-secondary)]">
      <input type="checkbox" className="check-field" checked={checked} onChange={(e) => onChange(e.target.checked, e.timeStamp)} />
      {label}
    </label>
  );
}

// `onChange` receives the new form and the time of the input that changed it.
export function RuleFields({ form, onChange }: { form: RuleForm; onChange: (form: RuleForm, changedAt: number) => void }) {
  const { rule } = form;
  const setRule = (patch: Partial<BulkRenameRule>, changedAt: number) => onChange({ ...form, rule: { ...rule, ...patch } }, changedAt);
  const text = (key: "find" | "replace" | "prefix" | "suffix") => ({
    value: rule[key],
    spellCheck: false,
    className: kField,
    onChange: (e: { target: { value: string }; timeStamp: number }) => setRule({ [key]: e.target.value }, e.timeStamp),
  });
  return (
    <div className="flex flex-col gap-3" data-testid="rename-rule">
      <Labelled label="Buscar">
        <input {...text("find")} placeholder={rule.use_regex ? "Ej: IMG_(\\d+)" : "Texto a buscar"} />
      </Labelled>
      <Labelled label="Reemplazar por">
        <input {...text("replace")} placeholder={rule.use_regex ? "Ej: Foto_$1" : "Nuevo texto"} />
      </Labelled>
      <div className="flex flex-wrap gap-x-4 gap-y-1.5">
        <Check label="Regex" checked={rule.use_regex} onChange={(use_regex, at) => setRule({ use_regex }, at)} />
        <Check label="Mayús/Minús" checked={rule.case_sensitive} onChange={(case_sensitive, at) => setRule({ case_sensitive }, at)} />
        <Check label="Incluir ext." checked={rule.include_extension} onChange={(include_extension, at) => setRule({ include_extension }, at)} />
      </div>
      <div className="grid grid-cols-2 gap-2">
        <Labelled label="Prefijo">
          <input {...text("prefix")} placeholder="Ej: {n}_" />
        </Labelled>
        <Labelled label="Sufijo">
          <input {...text("suffix")} placeholder="Ej: _v2" />
        </Labelled>
      </div>
      <Labelled label="Transformar letras">
        <select className={`${kField} select-field`} value={rule.case_mode} onChange={(e) => setRule({ case_mode: e.target.value as CaseMode }, e.timeStamp)}>
          {kCaseModes.map(([mode, label]) => (
            <option key={mode} value={mode}>
              {label}
            </option>
          ))}
        </select>
      </Labelled>
      <Check label="Numeración secuencial" checked={form.numbering} onChange={(numbering, at) => onChange({ ...form, numbering }, at)} />
      {form.numbering && (
        <div className="grid grid-cols-2 gap-2">
          <Labelled label="Inicio">
            <input type="number" className={kField} value={form.startText} onChange={(e) => onChange({ ...form, startText: e.target.value }, e.timeStamp)} />
          </Labelled>
          <Labelled label="Dígitos">
            <input
              type="number"
              min={1}
              max={6}
              className={kField}
              value={form.padText}
              onChange={(e) => onChange({ ...form, padText: e.target.value }, e.timeStamp)}
            />
          </Labelled>
        </div>
      )}
    </div>
  );
}
