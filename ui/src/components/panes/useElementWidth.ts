// The content width of an element, followed as it changes size. The element
// comes through the returned callback ref, so one that mounts later (a list
// that replaces an empty state) is measured too.
import { useCallback, useEffect, useState } from "react";

export function useElementWidth(initial: number): [number, (element: HTMLElement | null) => void] {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState(initial);
  useEffect(() => {
    if (!element) return;
    const observer = new ResizeObserver(([item]) => setWidth(Math.round(item.contentRect.width)));
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  const measure = useCallback((next: HTMLElement | null) => setElement(next), []);
  return [width, measure];
}
