// Load state of one thumbnail image; back to "not loaded" when its address changes.
import { useState } from "react";

export type ThumbState = "loading" | "loaded" | "failed";

export function useThumbnailLoad(url: string | null) {
  const [state, setState] = useState<{ url: string | null; load: ThumbState }>({ url, load: "loading" });
  const load = state.url === url ? state.load : "loading";
  return {
    load,
    handleLoad: () => setState({ url, load: "loaded" }),
    handleError: () => setState({ url, load: "failed" }),
  };
}
