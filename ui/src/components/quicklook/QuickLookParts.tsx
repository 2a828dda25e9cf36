// The smaller parts of the quick look: the hash strip under the header, the
// file footer and the folder actions.
import type { FileHashes } from "../../bridge/types";
import { isCloudPath, isPhonePath, isVirtualPath } from "../../lib/paths";
import { HeaderButton } from "./QuickLookHeader";
import type { QuickLookActions } from "./useQuickLookActions";

export function HashStrip({ hashes }: { hashes: FileHashes }) {
  return (
    <div data-testid="quicklook-hashes" className="shrink-0 border-b border-[var(--border-subtle)] px-4 py-2 font-[family-name:var(--font-code)] text-[11.5px] select-text">
      <div className="flex justify-between gap-2">
        <span className="min-w-0 break-all">
          <span className="text-[var(--text-muted)]">BLAKE3: </span>
          <span data-testid="hash-blake3">{hashes.blake3}</span>
        </span>
        <span className="shrink-0 text-[var(--text-muted)]">{hashes.elapsed_ms} ms</span>
      </div>
      <div className="break-all">
        <span className="text-[var(--text-muted)]">SHA256: </span>
        <span data-testid="hash-sha256">{hashes.sha256}</span>
      </div>
    </div>
  );
}

export function FileFooter({ path, actions }: { path: string; actions: QuickLookActions }) {
  return (
    <footer className="flex shrink-0 items-center gap-2 border-t border-[var(--border-subtle)] px-4 py-2">
      <span className="min-w-0 flex-1 truncate text-[11.5px] text-[var(--text-muted)]" title={path}>
        {path}
      </span>
      {!isPhonePath(path) && (
        <>
          <HeaderButton onClick={actions.copyPath}>Copiar ruta</HeaderButton>
          <HeaderButton onClick={actions.rename}>Renombrar</HeaderButton>
          <HeaderButton onClick={actions.remove}>Eliminar</HeaderButton>
        </>
      )}
    </footer>
  );
}

export function FolderActions({ path, actions }: { path: string; actions: QuickLookActions }) {
  const virtual = isVirtualPath(path);
  return (
    <footer className="flex shrink-0 flex-wrap items-center gap-2 border-t border-[var(--border-subtle)] px-4 py-2.5">
      <HeaderButton onClick={actions.newTab}>Nueva pestaña</HeaderButton>
      {!virtual && (
        <>
          <HeaderButton onClick={actions.pinToHome}>Anclar en Inicio</HeaderButton>
          <HeaderButton onClick={actions.analyzeSpace}>Analizar espacio</HeaderButton>
          <HeaderButton onClick={actions.openTerminal}>Terminal</HeaderButton>
          <HeaderButton onClick={actions.showProperties}>Propiedades</HeaderButton>
        </>
      )}
      {isCloudPath(path) && <HeaderButton onClick={actions.openInBrowser}>Abrir en web</HeaderButton>}
      {!isPhonePath(path) && (
        <>
          <HeaderButton onClick={actions.rename}>Renombrar</HeaderButton>
          <HeaderButton onClick={actions.remove}>Eliminar</HeaderButton>
        </>
      )}
    </footer>
  );
}
