// One hit of the instant search: icon, name and folder with the query's words
// marked, "Carpeta" or the size, and on the highlighted row (the pointer moves
// the highlight) preview, go-to-folder and open. Only that row carries the
// buttons: an answer paints a screenful of rows at once.
import { Eye, FolderOpen, SquareArrowOutUpRight } from "lucide-react";
import { memo, type ReactNode } from "react";

import type { SearchHit } from "../../bridge/types";
import { formatBytes } from "../../lib/format";
import { FileIconImage } from "../icons/FileIconImage";
import { goToHit, openHit, previewHit } from "./hitActions";
import { markWords } from "./markWords";

function Marked({ text, words }: { text: string; words: string[] }) {
  return markWords(text, words).map((part, index) =>
    part.marked ? (
      <mark key={index} className="rounded-[2px] bg-[var(--accent-soft)] text-[var(--accent)]">
        {part.text}
      </mark>
    ) : (
      part.text
    ),
  );
}

function RowButton({ title, onClick, children }: { title: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      className="flex size-[24px] items-center justify-center rounded-[6px] text-[var(--text-secondary)] hover:bg-[var(--surface-active)] hover:text-[var(--text-primary)]"
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
    >
      {children}
    </button>
  );
}

interface SearchHitRowProps {
  hit: SearchHit;
  index: number;
  words: string[];
  highlighted: boolean;
  onHover: (index: number) => void;
}

function SearchHitRowView({ hit, index, words, highlighted, onHover }: SearchHitRowProps) {
  return (
    <div
      role="option"
      aria-selected={highlighted}
      data-testid="search-hit"
      data-path={hit.path}
      data-index={index}
      className={`flex h-[44px] cursor-default items-center gap-3 rounded-[8px] px-3 ${
        highlighted ? "bg-[var(--surface-selected)]" : ""
      }`}
      onMouseMove={() => !highlighted && onHover(index)}
      onClick={() => void goToHit(hit)}
    >
      <FileIconImage category={hit.is_dir ? "folder" : hit.category} extension={hit.extension} name={hit.name} size={24} />
      <div className="min-w-0 flex-1">
        <div className="truncate text-[13px] text-[var(--text-primary)]">
          <Marked text={hit.name} words={words} />
        </div>
        <div className="truncate text-[11px] text-[var(--text-muted)]">
          <Marked text={hit.parent} words={words} />
        </div>
      </div>
      <span className="shrink-0 text-[11.5px] text-[var(--text-muted)] tabular-nums">
        {hit.is_dir ? "Carpeta" : formatBytes(hit.size)}
      </span>
      {highlighted && (
        <div className="flex shrink-0 gap-0.5">
        {!hit.is_dir && (
          <RowButton title="Vista previa Quick Look" onClick={() => previewHit(hit)}>
            <Eye size={14} />
          </RowButton>
        )}
        <RowButton title="Ir a la carpeta (Ctrl+Enter)" onClick={() => void goToHit(hit)}>
          <FolderOpen size={14} />
        </RowButton>
        <RowButton title="Abrir (Enter)" onClick={() => openHit(hit)}>
          <SquareArrowOutUpRight size={14} />
        </RowButton>
        </div>
      )}
    </div>
  );
}

export const SearchHitRow = memo(SearchHitRowView);
