import { describe, expect, it } from "vitest";

import { streamsPdf } from "./pdfHead";

const dataUrl = (text: string) => `data:application/pdf;base64,${Buffer.from(text, "latin1").toString("base64")}`;

describe("streamsPdf", () => {
  it.each([
    { name: "a document", url: dataUrl("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj"), want: true },
    { name: "only the signature", url: dataUrl("%PDF-"), want: true },
    { name: "a web page saved as .pdf", url: dataUrl("<!DOCTYPE html><html>"), want: false },
    { name: "a signature cut short", url: dataUrl("%PDF"), want: false },
    { name: "a signature after other bytes", url: dataUrl("\n%PDF-1.4"), want: false },
    { name: "an empty file", url: dataUrl(""), want: false },
    { name: "a stream that cannot be fetched", url: "olvane-file://localhost/file?path=C%3A%5Cx", want: false },
  ])("$name: $want", async ({ url, want }) => {
    expect(await streamsPdf(url)).toBe(want);
  });
});
