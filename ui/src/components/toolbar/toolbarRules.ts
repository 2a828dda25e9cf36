// Pure rules of the pane toolbar's layout: what a toolbar of a given width
// shows whole and what it folds away, so that nothing runs out of the pane.

/** The filter box's width in a toolbar `width` pixels wide whose top row holds it. */
export function filterBoxWidth(width: number): number {
  if (width >= 640) return 196;
  return width >= 500 ? 154 : 110;
}

/**
 * The navigation buttons in a toolbar `width` pixels wide: all five; without
 * home and refresh (F5 and the sidebar's "Inicio" remain); or back and up
 * alone (Alt+→ remains).
 */
export function navButtons(width: number): "all" | "history" | "fewest" {
  if (width >= 500) return "all";
  return width >= 400 ? "history" : "fewest";
}

const kNavButtonCount = { all: 5, history: 3, fewest: 2 };

/**
 * Whether the address bar takes the top row alone: beside the buttons and the
 * filter box it would get less than the drive, the ellipsis and the current
 * folder's 4.5 rem need (about 176 px with the pin). The buttons then lead
 * the action row and the filter box ends the category row.
 */
export function addressOwnRow(width: number): boolean {
  return width < 364;
}

/** Whether the category chips fit in a row (about 440 px of chips); else one button opens their list. */
export function showsCategoryRow(width: number): boolean {
  return width >= 460;
}

/** The places of the action row, in row order: three on its left side, two on its right. */
export type ActionPlace = "files" | "clipboard" | "tools" | "toggles" | "views";

// The action row without labels: 8 px padding at each side, the gaps around
// the spacer between the two sides, 27 px per button (25 px and the 2 px gap)
// and 13 px per separator with its gaps.
const kRowFixed = 16 + 4;
const kButton = 27;
const kSeparator = 13;
/** The places of the row's left side, parted by separators. */
export const kSeparatedPlaces: readonly ActionPlace[] = ["files", "clipboard", "tools"];

/**
 * Which of the `actions` of a row `width` pixels wide give way to the row's
 * "more" menu: the lowest ranks first, until the buttons left, the
 * separators between the left side's non-empty places and the menu's own
 * button fit. With `navigation`, the toolbar's navigation buttons lead the
 * row, parted from the actions by a separator.
 */
export function foldedActions(
  width: number,
  actions: ReadonlyArray<{ rank: number; place: ActionPlace }>,
  navigation = false,
): Set<number> {
  const lead = navigation ? kNavButtonCount[navButtons(width)] : 0;
  const folded = new Set<number>();
  const rowWidth = () => {
    const shown = actions.filter((_, index) => !folded.has(index));
    const parts = kSeparatedPlaces.filter((place) => shown.some((action) => action.place === place)).length + (lead > 0 ? 1 : 0);
    const buttons = lead + shown.length + (folded.size > 0 ? 1 : 0);
    return kRowFixed + buttons * kButton + Math.max(0, parts - 1) * kSeparator;
  };
  const givingWay = actions.map((action, index) => ({ rank: action.rank, index })).sort((a, b) => a.rank - b.rank);
  for (const { index } of givingWay) {
    if (rowWidth() <= width) break;
    folded.add(index);
  }
  return folded;
}

/** The crumbs an address bar shows: the drive or not, and the tail from the crumb `from` (0: every crumb). */
export interface CrumbFold {
  drive: boolean;
  from: number;
}

/**
 * Which crumbs an address bar `available` pixels wide shows, from the crumbs'
 * own widths. All when they fit; otherwise an ellipsis of `ellipsis` pixels
 * stands for the folded middle, the first crumb (the drive) stays before it
 * unless the current folder would then get less than `lastFloor` pixels, and
 * the tail holds as many of the last crumbs as fit, at least the last one.
 * Each separator takes `separator` pixels.
 */
export function foldCrumbs(
  widths: readonly number[],
  available: number,
  separator: number,
  ellipsis: number,
  lastFloor: number,
): CrumbFold {
  const count = widths.length;
  const all = widths.reduce((sum, width) => sum + width, 0) + separator * Math.max(0, count - 1);
  if (count <= 2 || all <= available) return { drive: true, from: 0 };
  const last = widths[count - 1];
  const drive = widths[0] + separator + ellipsis + separator + Math.min(last, lastFloor) <= available;
  let used = (drive ? widths[0] + separator : 0) + ellipsis + separator + last;
  let from = count - 1;
  while (from > 1 && used + widths[from - 1] + separator <= available) {
    from -= 1;
    used += widths[from] + separator;
  }
  return { drive, from };
}
