// The drawn icon of an entry as one image. Each look (a folder's emblem, a
// file style, with or without the link badge) is drawn to SVG text once and
// kept: a list that fills its rows anew then swaps an image's source instead
// of building each row's dozen SVG nodes and gradients again.
import { memo } from "react";
import { renderToStaticMarkup } from "react-dom/server";

import type { Category } from "../../bridge/types";
import { fileIconStyle, folderStyle } from "../../lib/fileIcons";
import { FileIcon } from "./FileIcon";

const kDrawnPx = 64;
const drawn = new Map<string, string>();

function lookOf(category: Category, extension: string, name: string | undefined, isSymlink: boolean): string {
  const style = category === "folder" ? folderStyle(name) : fileIconStyle(category, extension);
  return JSON.stringify([category === "folder", style, isSymlink]);
}

/** The icon's drawing as an image address; the same look always gives the same address. */
export function fileIconSource(category: Category, extension = "", name?: string, isSymlink = false): string {
  const look = lookOf(category, extension, name, isSymlink);
  let source = drawn.get(look);
  if (source === undefined) {
    const markup = renderToStaticMarkup(
      <FileIcon category={category} extension={extension} name={name} isSymlink={isSymlink} size={kDrawnPx} />,
    ).replace("<svg ", '<svg xmlns="http://www.w3.org/2000/svg" ');
    source = `data:image/svg+xml,${encodeURIComponent(markup)}`;
    drawn.set(look, source);
  }
  return source;
}

interface FileIconImageProps {
  category: Category;
  extension?: string;
  name?: string;
  isSymlink?: boolean;
  size?: number;
}

function FileIconImageView({ category, extension, name, isSymlink, size = 20 }: FileIconImageProps) {
  return (
    <img
      src={fileIconSource(category, extension, name, isSymlink)}
      width={size}
      height={size}
      alt=""
      aria-hidden="true"
      draggable={false}
      data-icon={category}
      className="shrink-0"
    />
  );
}

export const FileIconImage = memo(FileIconImageView);
