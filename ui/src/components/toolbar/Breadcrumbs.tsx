// The address bar's crumbs, folded from the left when they do not fit: the
// drive and the last crumbs stay whole and an ellipsis stands for the middle;
// in a bar too narrow for the drive beside the current folder the drive folds
// too. The ellipsis opens a menu of the folded crumbs. A hidden copy of the
// crumbs gives each one's natural width.
import { ChevronRight, Folder, HardDrive } from "lucide-react";
import { Fragment, useLayoutEffect, useRef, useState } from "react";

import type { PaneId } from "../../bridge/types";
import { useAppStore } from "../../store";
import { useElementWidth } from "../panes/useElementWidth";
import { FoldedMenu } from "./FoldedMenu";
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
  const { drive, from } = measured ? foldCrumbs(widths, available, kSeparator, kEllipsis, kLastFloor) : { drive: true, from: 0 };
  const folded = crumbs.slice(drive ? 1 : 0, from);
  const lastIsLong = !measured || widths[widths.length - 1] > kLastFloor;
  const shown = crumbs.map((crumb, index) => ({ crumb, index })).filter(({ index }) => index >= from || (drive && index === 0));
  const go = (path: string) => void useAppStore.getState().navigate(paneId, path);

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
          {index === from && folded.length > 0 && (
            <>
              {drive && <Separator />}
              {/* A click here is the menu's, not the address bar's edit mode. */}
              <span className="flex shrink-0" onClick={(event) => event.stopPropagation()}>
                <FoldedMenu
                  actions={folded.map((hidden, offset) => ({
                    title: hidden.label,
                    Icon: !drive && offset === 0 ? HardDrive : Folder,
                    run: () => go(hidden.path),
                  }))}
                  title={folded.map((hidden) => hidden.label).join(" › ")}
                  align="start"
                  menuTestId={`crumbs-menu-${paneId}`}
                  triggerTestId={`crumbs-folded-${paneId}`}
                  className="shrink-0 rounded px-1 text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] data-[state=open]:bg-[var(--surface-active)]"
                >
                  …
                </FoldedMenu>
              </span>
            </>
          )}
          {index > 0 && <Separator />}
          <button
            type="button"
            data-crumb={crumb.path}
            className={`${crumbClass(index === crumbs.length - 1, lastIsLong)} hover:bg-[var(--surface-hover)]`}
            onClick={(event) => {
              event.stopPropagation();
              go(crumb.path);
            }}
          >
            {crumb.label}
          </button>
        </Fragment>
      ))}
    </nav>
  );
}
