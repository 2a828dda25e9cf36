// The drawn icon of an entry as one image. Each look (a folder's emblem, a
// file style, with or without the link badge) is drawn to SVG text once and
// kept: a list that fills its rows anew then swaps an image's source instead
// of building each row's dozen SVG nodes and gradients again.
import { Fragment, isValidElement, memo, type ReactElement, type ReactNode } from "react";

import type { Category } from "../../bridge/types";
import { fileIconStyle, folderStyle } from "../../lib/fileIcons";
import { FileIconDrawing } from "./FileIcon";

const kDrawnPx = 64;
const drawn = new Map<string, string>();

const escaped = (text: string) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const attributeName = (prop: string) =>
  prop === "viewBox" ? prop : prop === "className" ? "class" : prop.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);

/**
 * A drawing of plain SVG elements and hook-free components written as SVG
 * text, as the page would draw it. The drawings are small and fixed, which
 * a few lines write; a full server renderer would add its weight to the page.
 */
export function svgText(node: ReactNode): string {
  if (node === null || node === undefined || typeof node === "boolean") return "";
  if (typeof node === "string" || typeof node === "number") return escaped(String(node));
  if (Array.isArray(node)) return node.map(svgText).join("");
  if (!isValidElement(node)) return "";
  const { type, props } = node as ReactElement<Record<string, unknown>>;
  if (type === Fragment) return svgText(props.children as ReactNode);
  if (typeof type === "function") return svgText((type as (props: unknown) => ReactNode)(props));
  if (typeof type !== "string") return "";
  let attributes = "";
  for (const [prop, value] of Object.entries(props)) {
    if (prop === "children" || value === undefined || value === null || value === false) continue;
    attributes += ` ${attributeName(prop)}="${escaped(String(value))}"`;
  }
  return `<${type}${attributes}>${svgText(props.children as ReactNode)}</${type}>`;
}

function lookOf(category: Category, extension: string, name: string | undefined, isSymlink: boolean): string {
  const style = category === "folder" ? folderStyle(name) : fileIconStyle(category, extension);
  return JSON.stringify([category === "folder", style, isSymlink]);
}

/** The icon's drawing as an image address; the same look always gives the same address. */
export function fileIconSource(category: Category, extension = "", name?: string, isSymlink = false): string {
  const look = lookOf(category, extension, name, isSymlink);
  let source = drawn.get(look);
  if (source === undefined) {
    const markup = svgText(
      <FileIconDrawing category={category} extension={extension} name={name} isSymlink={isSymlink} size={kDrawnPx} uid="i" />,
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
