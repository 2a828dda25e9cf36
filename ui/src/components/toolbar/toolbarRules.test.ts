import { describe, expect, it } from "vitest";

import { type ActionPlace, addressOwnRow, filterBoxWidth, foldCrumbs, foldedActions, navButtons, showsCategoryRow } from "./toolbarRules";

describe("toolbar by its own width", () => {
  // A pane of a split view in a 620 px window is about 191 px wide; beside the
  // inspector in a 1220 px window about 357 px; a single pane at 1220 px about 980 px.
  it.each([
    [980, "all", false, true],
    [640, "all", false, true],
    [600, "all", false, true],
    [460, "history", false, true],
    [380, "fewest", false, false],
    [357, "fewest", true, false],
    [191, "fewest", true, false],
  ])("a toolbar %d px wide: buttons %s, the address bar on a row of its own %s, chips in a row %s", (width, buttons, ownRow, chips) => {
    expect(navButtons(width)).toBe(buttons);
    expect(addressOwnRow(width)).toBe(ownRow);
    expect(showsCategoryRow(width)).toBe(chips);
  });

  it("leaves the address bar the drive, the ellipsis and 4.5 rem of the current folder wherever it shares the top row", () => {
    const buttons = { all: 5, history: 3, fewest: 2 };
    for (let width = 191; width <= 1400; ++width) {
      if (addressOwnRow(width)) continue;
      // 8 px padding at each side, 24.5 px per button, 4 px between the row's items.
      const count = buttons[navButtons(width)];
      const room = width - 16 - 24.5 * count - 4 * (count + 1) - filterBoxWidth(width);
      expect(room, `a toolbar ${width} px wide`).toBeGreaterThanOrEqual(176);
    }
  });

  // The row of a local folder: the place and the rank of each action, in row order.
  const row: Array<{ place: ActionPlace; rank: number }> = [
    ...[14, 4].map((rank) => ({ place: "files" as const, rank })),
    ...[8, 7, 9].map((rank) => ({ place: "clipboard" as const, rank })),
    ...[3, 2, 1, 0].map((rank) => ({ place: "tools" as const, rank })),
    ...[5, 6].map((rank) => ({ place: "toggles" as const, rank })),
    ...[12, 11, 10, 13].map((rank) => ({ place: "views" as const, rank })),
  ];
  it.each([
    [980, false, 15],
    [451, false, 15],
    [450, false, 13],
    // The tools gone, their separator goes too.
    [357, false, 11],
    [250, false, 7],
    // Back and up lead the row: new folder and the inspector stay.
    [191, true, 2],
  ])("an action row %d px wide, the navigation leading it %s, keeps the %d actions ranked highest", (width, navigation, kept) => {
    const folded = foldedActions(width, row, navigation);
    const keptRanks = row.filter((_, index) => !folded.has(index)).map((action) => action.rank);
    expect(keptRanks.sort((a, b) => b - a)).toEqual(
      row
        .map((action) => action.rank)
        .sort((a, b) => b - a)
        .slice(0, kept),
    );
  });
});

describe("breadcrumbs folded from the left", () => {
  // C: › Users › ana › Documents › Proyectos › informe final, 15 px per separator,
  // a 20 px ellipsis, the current folder's floor 63 px.
  const widths = [24, 44, 32, 76, 70, 96];
  it.each([
    [500, true, 0],
    [417, true, 0],
    [416, true, 2],
    [300, true, 4],
    [250, true, 5],
    [137, true, 5],
    // Beside the drive the current folder would get less than its floor.
    [136, false, 5],
    [90, false, 5],
  ])("%d px show the drive %s and the crumbs from index %d", (available, drive, from) =>
    expect(foldCrumbs(widths, available, 15, 20, 63)).toEqual({ drive, from }),
  );

  it("keeps a drive and one folder whole however narrow", () => {
    expect(foldCrumbs([24, 300], 100, 15, 20, 63)).toEqual({ drive: true, from: 0 });
  });
});
