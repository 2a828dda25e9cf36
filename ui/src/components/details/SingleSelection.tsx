// The inspector for one selected entry: preview, tags, metadata, hashes and
// quick actions.
import { useState } from "react";

import { api } from "../../bridge/api";
import type { FileEntry, FileHashes } from "../../bridge/types";
import { formatBytes, formatDate } from "../../lib/format";
import { isVirtualPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { tagsOf } from "../panes/entryRules";
import { Card, CardTitle, CopyButton, TagDots, TextButton } from "./DetailsBits";
import { attributesText } from "./detailsRules";
import { PreviewBox } from "./PreviewBox";
import { useDetailsPreview } from "./useDetailsPreview";

const store = () => useAppStore.getState();
const ignored = (call: Promise<unknown>) => void call.catch(() => {});

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex justify-between gap-2 text-[11.5px]">
      <span className="text-[var(--text-muted)]">{label}</span>
      <span className="min-w-0 text-right">{children}</span>
    </div>
  );
}

function Action({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" onClick={onClick} className="btn-tactile rounded-md border border-[var(--border-subtle)] px-2 py-1.5 text-[11.5px] hover:bg-[var(--surface-hover)]">
      {label}
    </button>
  );
}

function HashCard({ hashes }: { hashes: FileHashes }) {
  return (
    <Card testId="inspector-hashes">
      <CardTitle>
        Firmas verificadas <span className="font-normal normal-case">{hashes.elapsed_ms} ms</span>
      </CardTitle>
      <div className="font-[family-name:var(--font-code)] text-[10.5px] break-all select-text">
        <div>
          <span className="text-[var(--text-muted)]">BLAKE3: </span>
          {hashes.blake3}
        </div>
        <div className="mt-1">
          <span className="text-[var(--text-muted)]">SHA256: </span>
          {hashes.sha256}
        </div>
      </div>
    </Card>
  );
}

export function SingleSelection({ entry }: { entry: FileEntry }) {
  const { preview, loading } = useDetailsPreview(entry);
  const fileTags = useAppStore((s) => s.fileTags);
  const tags = tagsOf(fileTags, entry.path);
  const [hashes, setHashes] = useState<FileHashes | null>(null);
  const [hashing, setHashing] = useState(false);
  const kind = entry.is_dir ? "Carpeta" : entry.extension ? entry.extension.replace(/^\./, "") : "Archivo";
  const size = preview?.image_width != null && preview.image_height != null ? ` · ${preview.image_width}×${preview.image_height}` : "";

  const computeHashes = async () => {
    if (hashing) return;
    setHashing(true);
    try {
      setHashes(await api.computeFileHashes(entry.path));
    } catch (error) {
      store().pushToast(`Error calculando hash: ${error}`, "error");
    } finally {
      setHashing(false);
    }
  };
  const open = () => (entry.is_dir ? void store().navigate(store().activePane, entry.path) : ignored(api.openEntry(entry.path)));
  const pin = () =>
    store().pinToHomePage({ path: entry.path, name: entry.name, is_dir: entry.is_dir, extension: entry.extension, category: entry.category });

  return (
    <div className="flex flex-col gap-2.5">
      <PreviewBox entry={entry} preview={preview} loading={loading} />
      <div>
        <div data-testid="inspector-name" className="text-[13.5px] font-semibold break-words">
          {entry.name}
        </div>
        <div className="mt-0.5 flex items-center gap-1.5 text-[11.5px] text-[var(--text-muted)]">
          <span className="rounded bg-[var(--surface-active)] px-1.5 text-[10.5px] font-semibold uppercase">{kind}</span>
          {!entry.is_dir && <span>{formatBytes(entry.size)}</span>}
          {size && <span>{size}</span>}
        </div>
      </div>
      <Card testId="inspector-tags">
        <CardTitle>
          Etiquetas
          {tags.length > 0 && <TextButton onClick={() => store().clearFileTags([entry.path])}>Quitar</TextButton>}
        </CardTitle>
        <TagDots active={tags} onToggle={(color) => store().toggleFileTag([entry.path], color)} />
      </Card>
      <Card>
        <div className="flex flex-col gap-1">
          <Row label="Modificado">{formatDate(entry.modified_ms)}</Row>
          <Row label="Creado">{formatDate(entry.created_ms)}</Row>
          <Row label="Atributos">{attributesText(entry)}</Row>
        </div>
        <div className="mt-2 flex items-center justify-between text-[11.5px] text-[var(--text-muted)]">
          Ruta completa <CopyButton text={entry.path} />
        </div>
        <div className="text-[11px] break-all select-text">{entry.path}</div>
      </Card>
      {hashes && <HashCard hashes={hashes} />}
      {!isVirtualPath(entry.path) && (
        <div className="grid grid-cols-2 gap-1.5">
          <Action label="Abrir" onClick={open} />
          <Action label="Anclar" onClick={pin} />
          <Action label="Terminal" onClick={() => ignored(api.openInTerminal(entry.path))} />
          <Action label="VS Code" onClick={() => ignored(api.openInVscode(entry.path))} />
          {!entry.is_dir && <Action label={hashing ? "..." : "Hashes"} onClick={() => void computeHashes()} />}
          <Action label="Propiedades" onClick={() => ignored(api.showProperties(entry.path))} />
        </div>
      )}
    </div>
  );
}
