// The preview of the inspector's single selected file: asked 120 ms after the
// selection settles, so stepping through a pane with the arrows asks nothing.
// A newer selection cancels the wait and drops a late answer; a failure only
// ends the loading.
import { useEffect, useState } from "react";

import { api } from "../../bridge/api";
import type { FileEntry, FilePreview } from "../../bridge/types";

export const kPreviewDelayMs = 120;

export function useDetailsPreview(entry: FileEntry | null) {
  const [state, setState] = useState<{ path: string | null; preview: FilePreview | null; loading: boolean }>({
    path: null,
    preview: null,
    loading: false,
  });
  const path = entry && !entry.is_dir ? entry.path : null;
  useEffect(() => {
    setState({ path, preview: null, loading: path !== null });
    if (path === null) return;
    let current = true;
    const timer = setTimeout(() => {
      api.getFilePreview(path).then(
        (preview) => current && setState({ path, preview, loading: false }),
        () => current && setState({ path, preview: null, loading: false }),
      );
    }, kPreviewDelayMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [path]);
  return state.path === path ? state : { path, preview: null, loading: path !== null };
}
