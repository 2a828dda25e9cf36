// The full-window preview of one path. It steps through the active pane's
// entries with the arrow keys (wrapping at both ends, the pane's selection
// following), and closes with Escape, Space, its close button or a press
// outside the card. Whatever it shows starts over for each path.
import { useCallback, useState } from "react";
import { createPortal } from "react-dom";

import type { FileEntry } from "../../bridge/types";
import { isCloudPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { focusIndexOf } from "../panes/entryRules";
import { FileBody } from "./FileBody";
import { FolderBody } from "./FolderBody";
import { QuickLookHeader } from "./QuickLookHeader";
import { FileFooter, FolderActions, HashStrip } from "./QuickLookParts";
import { displayName, stepIndex } from "./quickLookRules";
import { useQuickLookActions } from "./useQuickLookActions";
import { useQuickLookData } from "./useQuickLookData";
import { useQuickLookKeys } from "./useQuickLookKeys";

interface CardProps {
  path: string;
  entry: FileEntry | null;
  folderMode: boolean;
  canStep: boolean;
  onStep: (step: number) => void;
}

function QuickLookCard({ path, entry, folderMode, canStep, onStep }: CardProps) {
  const data = useQuickLookData(path, folderMode);
  const [zoomed, setZoomed] = useState(false);
  const [sourceView, setSourceView] = useState(false);
  const name = displayName(path, entry, data.preview);
  const actions = useQuickLookActions(path, name);
  const preview = data.preview;
  const canExtract = preview !== null && !isCloudPath(path);
  const size = folderMode ? "h-[82%] max-w-[42rem]" : "h-[86%] max-w-[64rem]";
  return (
    <div
      data-testid="quicklook"
      data-path={path}
      data-kind={folderMode ? "folder" : (preview?.kind ?? "")}
      className={`pop-in flex w-[calc(100%-3rem)] flex-col overflow-hidden rounded-[14px] border border-[var(--border-strong)] bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow-2xl ${size}`}
    >
      <QuickLookHeader
        path={path}
        name={name}
        entry={entry}
        preview={preview}
        folderMode={folderMode}
        canStep={canStep}
        onStep={onStep}
        zoomed={zoomed}
        onToggleZoom={() => setZoomed((on) => !on)}
        sourceView={sourceView}
        onToggleSource={() => setSourceView((on) => !on)}
        actions={actions}
      />
      {actions.hashes && !folderMode && <HashStrip hashes={actions.hashes} />}
      {folderMode ? (
        <>
          <FolderBody
            path={path}
            name={name}
            entry={entry}
            usage={data.usage}
            remoteEntries={data.remoteEntries}
            loading={data.loading}
            error={data.error}
            onOpenFolder={actions.openFolder}
            onShowFile={actions.showFile}
          />
          <FolderActions path={path} actions={actions} />
        </>
      ) : (
        <>
          <FileBody
            preview={preview}
            entry={entry}
            loading={data.loading}
            error={data.error}
            cloud={isCloudPath(path)}
            zoomed={zoomed}
            sourceView={sourceView}
            onToggleZoom={() => setZoomed((on) => !on)}
            onExtract={canExtract ? () => actions.extract(preview) : null}
          />
          <FileFooter path={path} actions={actions} />
        </>
      )}
    </div>
  );
}

export default function QuickLookModal() {
  const path = useAppStore((s) => s.quickLookPath);
  const knownEntry = useAppStore((s) => s.quickLookEntry);
  const entries = useAppStore((s) => s.panes[s.activePane].entries);
  const index = path === null ? -1 : entries.findIndex((candidate) => candidate.path === path);
  const entry = knownEntry ?? (index >= 0 ? entries[index] : null);
  const folderMode = entry?.is_dir === true;

  const close = useCallback(() => useAppStore.getState().setQuickLookPath(null), []);
  const step = useCallback(
    (by: number) => {
      if (index < 0 || entries.length === 0) return;
      const next = entries[stepIndex(index, by, entries.length)];
      const store = useAppStore.getState();
      store.openQuickLookEntry(next);
      // The pane's focus counts rows it shows, not the whole listing.
      store.setSelection(store.activePane, [next.path], focusIndexOf(store.panes[store.activePane], next.path));
    },
    [index, entries],
  );
  useQuickLookKeys(close, step);
  if (path === null) return null;

  return createPortal(
    <div
      data-quicklook=""
      className="fixed inset-0 z-[60] flex items-center justify-center bg-black/75"
      style={{ pointerEvents: "auto" }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <QuickLookCard
        key={`${path}\n${folderMode}`}
        path={path}
        entry={entry}
        folderMode={folderMode}
        canStep={index >= 0 && entries.length > 0}
        onStep={step}
      />
    </div>,
    document.body,
  );
}
