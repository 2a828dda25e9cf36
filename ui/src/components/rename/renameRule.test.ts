import { describe, expect, it } from "vitest";

import type { BulkRenamePreviewRow } from "../../bridge/types";
import { hasBlockingRow, kStartForm, ruleToSend, type RuleForm } from "./renameRule";

describe("ruleToSend", () => {
  const cases: Array<[string, Partial<RuleForm>, number | null, number]> = [
    ["numbering off keeps the start out and the digits as typed", { numbering: false, startText: "7", padText: "5" }, null, 5],
    ["numbering off with the start values", {}, null, 3],
    ["numbering on", { numbering: true, startText: "7", padText: "2" }, 7, 2],
    ["an empty start counts as 0", { numbering: true, startText: "" }, 0, 3],
    ["an unreadable start counts as 0", { numbering: true, startText: "x" }, 0, 3],
    ["a negative start stays", { numbering: true, startText: "-4" }, -4, 3],
    ["empty digits count as 1", { numbering: true, padText: "" }, 1, 1],
    ["zero digits count as 1", { numbering: true, padText: "0" }, 1, 1],
    ["unreadable digits count as 1", { numbering: true, padText: "e" }, 1, 1],
    ["digits beyond the spinner go as typed", { numbering: true, padText: "9" }, 1, 9],
  ];
  for (const [name, patch, start, pad] of cases) {
    it(name, () => {
      const rule = ruleToSend({ ...kStartForm, ...patch });
      expect([rule.numbering_start, rule.numbering_pad]).toEqual([start, pad]);
    });
  }
});

describe("hasBlockingRow", () => {
  const row = (patch: Partial<BulkRenamePreviewRow>): BulkRenamePreviewRow => ({
    original_path: "C:\\a",
    original_name: "a",
    new_name: "b",
    changed: true,
    conflict: false,
    error: null,
    ...patch,
  });
  it.each([
    ["all rows clean", [row({}), row({ changed: false })], false],
    ["one conflict among changes", [row({}), row({ conflict: true })], true],
    ["one row with an error", [row({}), row({ error: "Nombre vacío" })], true],
  ])("%s", (_name, rows, blocked) => {
    expect(hasBlockingRow(rows)).toBe(blocked);
  });
});
