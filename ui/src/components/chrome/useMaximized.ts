// Whether the window is maximized: read when first shown and again after
// every window-resized event.
import { useEffect, useState } from "react";

import { windowOps } from "../../bridge/windowOps";

export function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let live = true;
    const read = () => void windowOps.isMaximized().then((value) => live && setMaximized(value));
    read();
    const stop = windowOps.onResized(read);
    return () => {
      live = false;
      stop();
    };
  }, []);
  return maximized;
}
