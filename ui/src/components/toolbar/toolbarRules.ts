// Pure rules of the pane toolbar's layout: what a toolbar of a given width
// shows whole and what it folds away, so that nothing runs out of the pane.

/** The filter box's width in a toolbar `width` pixels wide. */
export function filterBoxWidth(width: number): number {
  if (width >= 640) return 196;
  if (width >= 480) return 154;
  return width >= 300 ? 110 : 72;
}

/**
 * The top row's buttons in a toolbar `width` pixels wide: all five; without
 * home and refresh (F5 and the sidebar's "Inicio" remain); or back and up
 * alone (Alt+→ remains).
 */
export function navButtons(width: number): "all" | "history" | "fewest" {
  if (width >= 480) return "all";
  return width >= 300 ? "history" : "fewest";
}

/** Whether the category chips fit in a row (about 440 px of chips); else one button opens their list. */
export function showsCategoryRow(width: number): boolean {
  return width >= 460;
}

// The action row without labels: 8 px padding at each side, two separators
// of 13 px with their gaps, the gaps around the spacer between the two groups,
// and 27 px per button (25 px and the 2 px gap). Eight buttons always stay:
// new folder, copy, cut, paste, the three views and the inspector.
const kRowFixed = 16 + 2 * 13 + 4;
const kButton = 27;
const kAlwaysShown = 8;

/**
 * How many of the `foldable` actions (in the order they give way last to
 * first) a row `width` pixels wide keeps as buttons; the others go to the
 * row's "more" menu, whose button takes one place.
 */
export function keptActions(width: number, foldable: number): number {
  const places = Math.floor((width - kRowFixed) / kButton) - kAlwaysShown;
  if (places >= foldable) return foldable;
  return Math.max(0, places - 1);
}

/**
 * Which crumbs an address bar `available` pixels wide shows, from the crumbs'
 * own widths: the index of the first crumb of the shown tail. 0 when all fit;
 * otherwise the first crumb (the drive) stays, an ellipsis of `ellipsis`
 * pixels stands for the folded middle, and the tail holds as many of the last
 * crumbs as fit, at least the last one. Each separator takes `separator` pixels.
 */
export function foldCrumbs(widths: readonly number[], available: number, separator: number, ellipsis: number): number {
  const count = widths.length;
  const all = widths.reduce((sum, width) => sum + width, 0) + separator * Math.max(0, count - 1);
  if (count <= 2 || all <= available) return 0;
  let used = widths[0] + separator + ellipsis + separator + widths[count - 1];
  let from = count - 1;
  while (from > 1 && used + widths[from - 1] + separator <= available) {
    from -= 1;
    used += widths[from] + separator;
  }
  return from;
}
