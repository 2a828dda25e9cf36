// Copies text to the clipboard and says so for 1400 ms.
import { useEffect, useState } from "react";

import { copyText } from "../../lib/clipboard";

export const kCopiedMs = 1400;

export function useCopiedFlag() {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), kCopiedMs);
    return () => clearTimeout(timer);
  }, [copied]);
  return {
    copied,
    copy: (text: string) => void copyText(text).then(() => setCopied(true)),
  };
}
