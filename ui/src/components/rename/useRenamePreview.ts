// The live preview of a bulk rename: every change of the paths or the rule
// restarts an 80 ms timer, and only the newest request's answer is kept. The
// 80 ms count from the input that made the change (its event time), not from
// the end of the render that follows it, and the answer's rows are rendered as
// it comes rather than after a turn of React's scheduler: the keystroke waits
// for them.
import { useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

import { api } from "../../bridge/api";
import type { BulkRenamePreviewRow, BulkRenameRule } from "../../bridge/types";

export const kPreviewDelayMs = 80;

// How long the timer still has to run after an input at `changedAt` (a page
// clock time, or null when no input is known): a time in the future or longer
// ago than the whole delay is not the input behind this change, which then
// counts from now.
function remainingDelay(changedAt: number | null): number {
  const elapsed = changedAt === null ? 0 : performance.now() - changedAt;
  return elapsed >= 0 && elapsed < kPreviewDelayMs ? kPreviewDelayMs - elapsed : kPreviewDelayMs;
}

export function useRenamePreview(
  paths: string[],
  rule: BulkRenameRule,
  changedAt: number | null,
  onError: (text: string | null) => void,
) {
  const [rows, setRows] = useState<BulkRenamePreviewRow[]>([]);
  const latest = useRef(0);
  const reportError = useRef(onError);
  reportError.current = onError;
  const inputTime = useRef(changedAt);
  inputTime.current = changedAt;

  useLayoutEffect(() => {
    if (paths.length === 0) return;
    const ticket = ++latest.current;
    const timer = setTimeout(() => {
      api.previewBulkRename(paths, rule).then(
        (answer) => {
          if (ticket !== latest.current) return;
          flushSync(() => {
            setRows(answer);
            reportError.current(null);
          });
        },
        (error) => {
          if (ticket === latest.current) reportError.current(String(error));
        },
      );
    }, remainingDelay(inputTime.current));
    return () => clearTimeout(timer);
  }, [paths, rule]);

  return rows;
}
