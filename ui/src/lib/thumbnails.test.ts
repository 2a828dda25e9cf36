import { describe, expect, it } from "vitest";

import type { Category } from "../bridge/types";
import { thumbnailUrl } from "./thumbnails";

const origins = {
  "olvane-thumb": "http://127.0.0.1:9/scheme/olvane-thumb",
  "olvane-cloud": "olvane-cloud://localhost/",
  "olvane-mirtal": "olvane-mirtal://localhost",
};

describe("thumbnailUrl", () => {
  it.each<[string, Category, boolean, string | null]>([
    ["C:\\f\\a b#.jpg", "image", false, "http://127.0.0.1:9/scheme/olvane-thumb/thumb?path=C%3A%5Cf%5Ca%20b%23.jpg"],
    ["C:\\f\\v.mp4", "video", false, "http://127.0.0.1:9/scheme/olvane-thumb/thumb?path=C%3A%5Cf%5Cv.mp4"],
    ["C:\\f\\d.pdf", "pdf", false, "http://127.0.0.1:9/scheme/olvane-thumb/thumb?path=C%3A%5Cf%5Cd.pdf"],
    ["C:\\f\\s.mp3", "audio", false, null],
    ["C:\\f\\fotos", "folder", true, null],
    ["gdrive://root/id1", "document", false, "olvane-cloud://localhost/thumb?path=gdrive%3A%2F%2Froot%2Fid1"],
    ["onedrive://x", "archive", false, null],
    ["mirtal://root/DCIM/a.jpg", "image", false, "olvane-mirtal://localhost/thumb?path=mirtal%3A%2F%2Froot%2FDCIM%2Fa.jpg"],
    ["mirtal://root/DCIM/v.mp4", "video", false, null],
  ])("%j (%s)", (path, category, isDir, url) => {
    expect(thumbnailUrl(path, category, isDir, origins)).toBe(url);
  });

  it("gives none when the host names no origin for the scheme", () => {
    expect(thumbnailUrl("C:\\a.png", "image", false, {})).toBeNull();
  });
});
