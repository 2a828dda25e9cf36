// Invisible strips along the window's edges that start a resize drag; none
// while the window is maximized.
import type { CSSProperties, MouseEvent } from "react";

import { windowOps, type ResizeDirection } from "../../bridge/windowOps";
import { useMaximized } from "./useMaximized";

/** How far the edge strips reach into the window, in pixels. */
export const kResizeEdge = 5.25;
const kEdge = `${kResizeEdge}px`;
const kCorner = "10.5px";

const kStrips: Array<{ direction: ResizeDirection; style: CSSProperties; cursor: string; z: number }> = [
  { direction: "North", style: { top: 0, left: kCorner, right: kCorner, height: kEdge }, cursor: "ns-resize", z: 90 },
  { direction: "South", style: { bottom: 0, left: kCorner, right: kCorner, height: kEdge }, cursor: "ns-resize", z: 90 },
  { direction: "West", style: { left: 0, top: kCorner, bottom: kCorner, width: kEdge }, cursor: "ew-resize", z: 90 },
  { direction: "East", style: { right: 0, top: kCorner, bottom: kCorner, width: kEdge }, cursor: "ew-resize", z: 90 },
  { direction: "NorthWest", style: { top: 0, left: 0, width: kCorner, height: kCorner }, cursor: "nwse-resize", z: 95 },
  { direction: "SouthEast", style: { bottom: 0, right: 0, width: kCorner, height: kCorner }, cursor: "nwse-resize", z: 95 },
  { direction: "NorthEast", style: { top: 0, right: 0, width: kCorner, height: kCorner }, cursor: "nesw-resize", z: 95 },
  { direction: "SouthWest", style: { bottom: 0, left: 0, width: kCorner, height: kCorner }, cursor: "nesw-resize", z: 95 },
];

export function ResizeBorders() {
  const maximized = useMaximized();
  if (maximized) return null;
  const start = (direction: ResizeDirection) => (event: MouseEvent) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    windowOps.startResizeDragging(direction);
  };
  return (
    <div aria-hidden="true" data-testid="resize-borders">
      {kStrips.map(({ direction, style, cursor, z }) => (
        <div
          key={direction}
          data-resize={direction}
          className="fixed"
          style={{ ...style, cursor, zIndex: z }}
          onMouseDown={start(direction)}
        />
      ))}
    </div>
  );
}
