import { describe, expect, it } from "vitest";

import type { FileEntry } from "../../bridge/types";
import { freshPane, type Pane } from "../../store/paneModel";
import {
  deepHitToEntry,
  dropOnFolder,
  dropOnPane,
  focusIndexOf,
  gridColumns,
  itemCountText,
  openFailureText,
  overscanRows,
  relativeFolder,
  secondaryColumns,
  sizeMeterPercent,
  visibleEntries,
} from "./entryRules";

function entry(path: string, category: FileEntry["category"] = "document", isDir = false): FileEntry {
  return deepHitToEntry({ name: path.slice(path.lastIndexOf("\\") + 1), path, is_dir: isDir, category });
}

const listed = [
  entry("C:\\A\\Fotos", "folder", true),
  entry("C:\\A\\Canción de año.mp3", "audio"),
  entry("C:\\A\\informe final.pdf", "pdf"),
  entry("C:\\A\\notas.txt", "document"),
];

describe("focus index of a selected path", () => {
  function pane(filterText: string, categoryFilter: string): Pane {
    const fresh = freshPane("left", "C:\\A");
    return { ...fresh, entries: listed, tabs: [{ ...fresh.tabs[0], filterText, categoryFilter }] } as Pane;
  }

  it.each([
    { filter: "", category: "all", path: "C:\\A\\notas.txt", want: 3 },
    { filter: "", category: "document", path: "C:\\A\\notas.txt", want: 1 },
    { filter: "notas", category: "all", path: "C:\\A\\notas.txt", want: 0 },
    { filter: "informe", category: "all", path: "C:\\A\\notas.txt", want: undefined },
  ])("'$filter' in $category: $want", ({ filter, category, path, want }) => {
    expect(focusIndexOf(pane(filter, category), path)).toBe(want);
  });
});

describe("visible entries", () => {
  it.each([
    { filter: "", category: "all", want: ["Fotos", "Canción de año.mp3", "informe final.pdf", "notas.txt"] },
    { filter: "  ANO  cancion ", category: "all", want: ["Canción de año.mp3"] },
    { filter: "final informe", category: "all", want: ["informe final.pdf"] },
    { filter: "", category: "document", want: ["informe final.pdf", "notas.txt"] },
    { filter: "", category: "media", want: ["Canción de año.mp3"] },
    { filter: "n", category: "folder", want: [] },
    { filter: "", category: "bogus", want: ["Fotos", "Canción de año.mp3", "informe final.pdf", "notas.txt"] },
  ])("filter '$filter' in $category", ({ filter, category, want }) => {
    expect(visibleEntries(listed, filter, category, []).map((e) => e.name)).toEqual(want);
  });

  it("appends deep hits after the local matches, once per path and within the category", () => {
    const deep = [
      entry("c:\\a\\NOTAS.TXT"),
      entry("C:\\A\\sub\\notas viejas.txt"),
      entry("C:\\A\\sub\\notas.png", "image"),
      entry("C:\\A\\sub\\notas viejas.txt"),
    ];
    const shown = visibleEntries(listed, "notas", "document", deep).map((e) => e.path);
    expect(shown).toEqual(["C:\\A\\notas.txt", "C:\\A\\sub\\notas viejas.txt"]);
  });
});

describe("folder texts and sizes", () => {
  it.each([
    [{ files: 0, dirs: 0 }, "Vacía"],
    [{ files: 1, dirs: 4 }, "1 archivo"],
    [{ files: 12, dirs: 0 }, "12 archivos"],
    [{ files: 0, dirs: 1 }, "1 carpeta"],
    [{ files: 0, dirs: 3 }, "3 carpetas"],
    [{ files: 10000, dirs: 2 }, "10.000 archivos"],
    [{ files: 0, dirs: 1500 }, "1.500 carpetas"],
  ])("%o reads %s", (count, text) => expect(itemCountText(count)).toBe(text));

  it.each([
    [0, 100, 0],
    [5, 0, 0],
    [1, 1000, 2],
    [50, 100, 50],
    [100, 100, 100],
  ])("meter of %d against %d is %d %%", (size, largest, percent) =>
    expect(sizeMeterPercent(size, largest)).toBe(percent),
  );

  it.each([
    ["C:\\A\\B\\C\\x.txt", "C:\\A", "B\\C"],
    ["C:\\A\\B\\x.txt", "c:\\a\\", "B"],
    ["C:\\A\\x.txt", "C:\\A", null],
    ["C:\\AB\\C\\x.txt", "C:\\A", null],
    ["D:\\A\\B\\x.txt", "C:\\A", null],
  ])("%s in %s lies in %s", (path, folder, want) => expect(relativeFolder(path, folder)).toBe(want));

  it.each([
    [800, 4],
    [499, 2],
    [180, 2],
    [1300, 8],
  ])("a grid %d px wide has %d columns", (width, columns) => expect(gridColumns(width)).toBe(columns));
});

describe("list layout by the list's own width", () => {
  // A pane of a split view in a 620 px window has about 170 px of list; beside
  // the inspector in a 1220 px window about 340 px; a single pane with the
  // sidebar about 970 px.
  it.each([
    [170, false, false, false],
    [304, false, false, false],
    [305, true, false, false],
    [340, true, false, false],
    [452, true, false, false],
    [453, true, true, false],
    [530, true, true, false],
    [531, true, true, true],
    [970, true, true, true],
  ])("a list %d px wide shows the size %s, Modificado %s and Tipo %s", (width, size, modified, type) =>
    expect(secondaryColumns(width)).toEqual({ size, modified, type }),
  );

  it.each([
    [100, 28, 8],
    [600, 28, 22],
    [760, 24, 32],
    [600, 178, 8],
  ])("a view %d px tall over rows of %d px draws %d rows beyond each side", (height, row, rows) =>
    expect(overscanRows(height, row)).toBe(rows),
  );
});

describe("drops", () => {
  const drag = { paths: ["C:\\A\\x.txt", "C:\\A\\Fotos"], sourcePane: "left" as const };

  it("queues a move, or a copy with Ctrl, onto another folder", () => {
    expect(dropOnFolder(drag, "C:\\A\\Otra", false)).toEqual({
      kind: "move",
      sources: drag.paths,
      destination: "C:\\A\\Otra",
    });
    expect(dropOnFolder(drag, "C:\\A\\Otra", true)?.kind).toBe("copy");
  });

  it("does nothing onto one of the dragged folders or without a drag", () => {
    expect(dropOnFolder(drag, "c:\\a\\fotos\\", false)).toBeNull();
    expect(dropOnFolder(null, "C:\\A\\Otra", false)).toBeNull();
  });

  it("takes a drop on the list area only from the other pane", () => {
    expect(dropOnPane(drag, "left", "C:\\A", false)).toBeNull();
    expect(dropOnPane(drag, "right", "D:\\", true)).toEqual({ kind: "copy", sources: drag.paths, destination: "D:\\" });
  });
});

describe("failed opening", () => {
  it.each([
    [
      "No se pudo abrir: No hay ninguna aplicación asociada para abrir este elemento",
      "No se pudo abrir 'x.abc': No hay ninguna aplicación asociada para abrir este elemento",
    ],
    ["invalid args `path` for command `open_entry`: missing", "No se pudo abrir 'x.abc': invalid args `path` for command `open_entry`: missing"],
  ])("%s", (error, toast) => {
    expect(openFailureText("x.abc", error)).toBe(toast);
  });
});
