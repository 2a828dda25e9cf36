// The bulk rename rule as the dialog edits it, and what it sends: the
// numbering fields are kept as typed and read only when the rule goes out.
import type { BulkRenamePreviewRow, BulkRenameRule } from "../../bridge/types";

export const kStartRule: BulkRenameRule = {
  find: "",
  replace: "",
  use_regex: false,
  case_sensitive: false,
  prefix: "",
  suffix: "",
  case_mode: "none",
  numbering_start: null,
  numbering_pad: 3,
  include_extension: false,
};

/** What the rule fields hold besides the rule itself. */
export interface RuleForm {
  rule: BulkRenameRule;
  numbering: boolean;
  startText: string;
  padText: string;
}

export const kStartForm: RuleForm = { rule: kStartRule, numbering: false, startText: "1", padText: "3" };

function typedInteger(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? Math.trunc(value) : null;
}

/** The first number: empty or unreadable counts as 0. */
export function readStart(text: string): number {
  return typedInteger(text) ?? 0;
}

/** The digits: as typed, except that empty, 0 or unreadable counts as 1. */
export function readPad(text: string): number {
  const value = typedInteger(text);
  return value === null || value === 0 ? 1 : value;
}

/** The rule the preview and the execution send. */
export function ruleToSend(form: RuleForm): BulkRenameRule {
  return {
    ...form.rule,
    numbering_start: form.numbering ? readStart(form.startText) : null,
    numbering_pad: readPad(form.padText),
  };
}

export function changedCount(rows: readonly BulkRenamePreviewRow[]): number {
  return rows.reduce((count, row) => count + (row.changed ? 1 : 0), 0);
}

export function hasBlockingRow(rows: readonly BulkRenamePreviewRow[]): boolean {
  return rows.some((row) => row.conflict || Boolean(row.error));
}
