import { describe, expect, it } from "vitest";

import { filterBoxWidth, foldCrumbs, keptActions, navButtons, showsCategoryRow } from "./toolbarRules";

describe("toolbar by its own width", () => {
  // A pane of a split view in a 620 px window is about 191 px wide; beside the
  // inspector in a 1220 px window about 357 px; a single pane at 1220 px about 980 px.
  it.each([
    [980, 196, "all", true],
    [640, 196, "all", true],
    [600, 154, "all", true],
    [460, 110, "history", true],
    [357, 110, "history", false],
    [191, 72, "fewest", false],
  ])("a toolbar %d px wide: filter box %d px, buttons %s, chips in a row %s", (width, filter, buttons, chips) => {
    expect(filterBoxWidth(width)).toBe(filter);
    expect(navButtons(width)).toBe(buttons);
    expect(showsCategoryRow(width)).toBe(chips);
  });

  it.each([
    [980, 7, 7],
    [451, 7, 7],
    [450, 7, 5],
    [357, 7, 2],
    [357, 6, 2],
    [250, 7, 0],
  ])("an action row %d px wide keeps %d foldable actions as %d buttons", (width, foldable, kept) =>
    expect(keptActions(width, foldable)).toBe(kept),
  );
});

describe("breadcrumbs folded from the left", () => {
  // C: › Users › ana › Documents › Proyectos › informe final, 15 px per separator, a 20 px ellipsis.
  const widths = [24, 44, 32, 76, 70, 96];
  it.each([
    [500, 0],
    [417, 0],
    [416, 2],
    [300, 4],
    [250, 5],
    [120, 5],
  ])("%d px show the crumbs from index %d after the drive", (available, from) =>
    expect(foldCrumbs(widths, available, 15, 20)).toBe(from),
  );

  it("keeps a drive and one folder whole however narrow", () => {
    expect(foldCrumbs([24, 300], 100, 15, 20)).toBe(0);
  });
});
