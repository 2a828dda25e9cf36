// The quick look's header: stepping, icon, name and facts, and the actions
// that apply to what is shown.
import { ChevronLeft, ChevronRight, X } from "lucide-react";
import type { ReactNode } from "react";

import type { FileEntry, FilePreview } from "../../bridge/types";
import { isCloudPath, isPhonePath, isVirtualPath } from "../../lib/paths";
import { FileIcon } from "../icons/FileIcon";
import { headerLine } from "./quickLookRules";
import type { QuickLookActions } from "./useQuickLookActions";

const kButton =
  "btn-tactile rounded-[7px] border border-[var(--border-strong)] px-2.5 py-1 text-[12px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)] disabled:opacity-50";

export function HeaderButton(props: { onClick: () => void; title?: string; disabled?: boolean; children: ReactNode }) {
  return (
    <button type="button" className={kButton} title={props.title} disabled={props.disabled} onClick={props.onClick}>
      {props.children}
    </button>
  );
}

function StepButton({ title, onClick, children }: { title: string; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" title={title} aria-label={title} onClick={onClick} className="btn-tactile flex size-7 items-center justify-center rounded-md text-[var(--text-muted)] hover:bg-[var(--surface-active)] hover:text-[var(--text-primary)]">
      {children}
    </button>
  );
}

interface QuickLookHeaderProps {
  path: string;
  name: string;
  entry: FileEntry | null;
  preview: FilePreview | null;
  folderMode: boolean;
  canStep: boolean;
  onStep: (step: number) => void;
  zoomed: boolean;
  onToggleZoom: () => void;
  sourceView: boolean;
  onToggleSource: () => void;
  actions: QuickLookActions;
}

export function QuickLookHeader(props: QuickLookHeaderProps) {
  const { path, entry, preview, folderMode, actions } = props;
  const phone = isPhonePath(path);
  const cloud = isCloudPath(path);
  const isFile = !folderMode;
  const category = folderMode ? "folder" : (entry?.category ?? "other");
  const text = preview?.text_content ?? null;
  return (
    <header className="flex shrink-0 items-center gap-2 border-b border-[var(--border-subtle)] px-3 py-2.5">
      {props.canStep && (
        <>
          <StepButton title="Elemento anterior (←)" onClick={() => props.onStep(-1)}>
            <ChevronLeft size={16} />
          </StepButton>
          <StepButton title="Siguiente elemento (→)" onClick={() => props.onStep(1)}>
            <ChevronRight size={16} />
          </StepButton>
        </>
      )}
      <FileIcon category={category} extension={entry?.extension ?? ""} name={props.name} isSymlink={entry?.is_symlink} size={32} />
      <div className="min-w-0 flex-1">
        <div data-testid="quicklook-name" className="truncate text-[14px] font-semibold">
          {props.name}
        </div>
        <div className="truncate text-[11.5px] text-[var(--text-muted)]">{headerLine(entry, preview, folderMode)}</div>
      </div>
      {isVirtualPath(path) && (
        <span className="shrink-0 rounded-full bg-[var(--accent-soft)] px-2 py-0.5 text-[11px] text-[var(--accent)]">
          {phone ? "Móvil · Solo RAM" : "Solo RAM · 0 Disco"}
        </span>
      )}
      {isFile && preview?.kind === "image" && <HeaderButton onClick={props.onToggleZoom}>{props.zoomed ? "Ajustar" : "Zoom"}</HeaderButton>}
      {isFile && preview?.kind === "markdown" && (
        <HeaderButton onClick={props.onToggleSource}>{props.sourceView ? "Renderizado" : "Código"}</HeaderButton>
      )}
      {isFile && text !== null && <HeaderButton onClick={() => actions.copyContent(text)}>Copiar</HeaderButton>}
      {isFile && !isVirtualPath(path) && (
        <HeaderButton title="Calcula las firmas BLAKE3 y SHA-256 del archivo" disabled={actions.hashing} onClick={() => void actions.computeHashes()}>
          {actions.hashing ? "..." : "Hashes"}
        </HeaderButton>
      )}
      {folderMode ? (
        <HeaderButton onClick={() => actions.openFolder(path)}>Abrir carpeta</HeaderButton>
      ) : cloud ? (
        <HeaderButton onClick={actions.openInBrowser}>Abrir en web</HeaderButton>
      ) : (
        !phone && <HeaderButton onClick={actions.openFile}>Abrir</HeaderButton>
      )}
      <StepButton title="Cerrar (Esc / Space)" onClick={actions.close}>
        <X size={16} />
      </StepButton>
    </header>
  );
}
