// The drawn icon of an entry: folder, document sheet or card, plus a link badge.
import { memo, useId } from "react";

import type { Category } from "../../bridge/types";
import { fileIconStyle, folderStyle } from "../../lib/fileIcons";
import { CardDrawing } from "./CardDrawing";
import { FolderDrawing } from "./FolderDrawing";
import { SheetDrawing } from "./SheetDrawing";

interface FileIconProps {
  category: Category;
  extension?: string;
  name?: string;
  isSymlink?: boolean;
  size?: number;
  className?: string;
}

function LinkBadge() {
  return (
    <g>
      <circle cx="52" cy="52" r="9" fill="#18181B" stroke="#F4F4F5" strokeWidth="1.6" />
      <path d="M48.5 55.5l7-7m-5 0h5v5" fill="none" stroke="#F4F4F5" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
    </g>
  );
}

/** The icon's drawing, its gradients named after `uid`. */
export function FileIconDrawing({
  category,
  extension = "",
  name,
  isSymlink = false,
  size = 20,
  className,
  uid,
}: FileIconProps & { uid: string }) {
  let body;
  let badge = isSymlink;
  if (category === "folder") {
    body = <FolderDrawing style={folderStyle(name)} uid={uid} />;
  } else {
    const style = fileIconStyle(category, extension);
    if (style.cardMode) {
      body = <CardDrawing style={style} uid={uid} />;
      badge = false;
    } else {
      body = <SheetDrawing style={style} uid={uid} />;
    }
  }
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" className={className} aria-hidden="true" data-icon={category}>
      {body}
      {badge && <LinkBadge />}
    </svg>
  );
}

function FileIconView(props: FileIconProps) {
  // Gradient ids must be unique per drawn icon, or icons borrow each other's colours.
  const uid = "fi" + useId().replace(/[^a-zA-Z0-9_-]/g, "");
  return <FileIconDrawing {...props} uid={uid} />;
}

export const FileIcon = memo(FileIconView);
