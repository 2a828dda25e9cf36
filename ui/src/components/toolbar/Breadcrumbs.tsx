// The address bar's crumbs, folded from the left when they do not fit: the
// drive and the last crumbs stay whole and an ellipsis stands for the middle.
// A hidden copy of the crumbs gives each one's natural width.
import { ChevronRight } from "lucide-react";
import { Fragment, useLayoutEffect, useRef, useState } from "react";

import type { PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import { useElementWidth } from "../panes/useElementWidth";
import { foldCrumbs } from "./toolbarRules";

interface Crumb {
  label: string;
  path: string;
}

// A chevron of 11 px between two 2 px gaps; the ellipsis with its padding.
const kSeparator = 15;
const kEllipsis = 20;

// The current folder may give way down to 4.5 rem (cut with an ellipsis),
// never to a letter; a shorter name and every other crumb stay whole.
const kLastFloor = 63;

function crumbClass(last: boolean, long: boolean): string {
  if (!last) return "shrink-0 rounded px-1 whitespace-nowrap";
  return `rounded px-1 font-semibold whitespace-nowrap ${long ? "min-w-[min(100%,4.5rem)] truncate" : "shrink-0"}`;
}

function Separator() {
  return <ChevronRight size={11} className="shrink-0 opacity-50" />;
}

export function Breadcrumbs({ paneId, crumbs }: { paneId: PaneId; crumbs: Crumb[] }) {
  const [available, measure] = useElementWidth(0);
  const ruler = useRef<HTMLDivElement>(null);
  const [widths, setWidths] = useState<number[]>([]);
  const labels = crumbs.map((crumb) => crumb.label).join("\u0000");
  useLayoutEffect(() => {
    const spans = ruler.current ? Array.from(ruler.current.children) : [];
    setWidths(spans.map((span) => span.getBoundingClientRect().width));
  }, [labels]);

  const measured = widths.length === crumbs.length && available > 0;
  const from = measured ? foldCrumbs(widths, available, kSeparator, kEllipsis) : 0;
  const folded = crumbs.slice(1, from);
  const lastIsLong = !measured || widths[widths.length - 1] > kLastFloor;
  const shown = from === 0 ? crumbs.map((crumb, index) => ({ crumb, index })) : [
    { crumb: crumbs[0], index: 0 },
    ...crumbs.slice(from).map((crumb, offset) => ({ crumb, index: from + offset })),
  ];

  return (
    <nav ref={measure} className="relative flex min-w-0 flex-1 items-center gap-0.5 overflow-hidden" aria-label="Ruta">
      <div ref={ruler} aria-hidden="true" className="invisible absolute top-0 left-0 flex w-max whitespace-nowrap">
        {crumbs.map((crumb, index) => (
          <span key={crumb.path} className={`px-1 ${index === crumbs.length - 1 ? "font-semibold" : ""}`}>
            {crumb.label}
          </span>
        ))}
      </div>
      {shown.map(({ crumb, index }) => (
        <Fragment key={crumb.path}>
          {index > 0 && <Separator />}
          {index === from && folded.length > 0 && (
            <>
              <span
                data-testid={`crumbs-folded-${paneId}`}
                title={folded.map((hidden) => hidden.label).join(" › ")}
                className="shrink-0 px-1 text-[var(--text-secondary)]"
              >
                …
              </span>
              <Separator />
            </>
          )}
          <button
            type="button"
            data-crumb={crumb.path}
            className={`${crumbClass(index === crumbs.length - 1, lastIsLong)} hover:bg-[var(--surface-hover)]`}
            onClick={(event) => {
              event.stopPropagation();
              void useAppStore.getState().navigate(paneId, crumb.path);
            }}
          >
            {crumb.label}
          </button>
        </Fragment>
      ))}
    </nav>
  );
}
