// The live preview of a bulk rename: every change of the paths or the rule
// restarts an 80 ms timer, and only the newest request's answer is kept. The
// timer starts as the change is committed, not after the frame that shows the
// typed text has been painted, and the answer's rows are rendered as it comes
// rather than after a turn of React's scheduler: the keystroke waits for them.
import { useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

import { api } from "../../bridge/api";
import type { BulkRenamePreviewRow, BulkRenameRule } from "../../bridge/types";

export const kPreviewDelayMs = 80;

export function useRenamePreview(paths: string[], rule: BulkRenameRule, onError: (text: string | null) => void) {
  const [rows, setRows] = useState<BulkRenamePreviewRow[]>([]);
  const latest = useRef(0);
  const reportError = useRef(onError);
  reportError.current = onError;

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
    }, kPreviewDelayMs);
    return () => clearTimeout(timer);
  }, [paths, rule]);

  return rows;
}
