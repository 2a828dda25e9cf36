// The instant search over the file-name index: a field, three filters and the
// extension, the index's state, and up to 150 hits that open or reveal.
import { Loader2, Search, X } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";

import { formatCount, formatElapsed } from "../../lib/format";
import { useAppStore } from "../../store";
import { OverlayCard } from "../panels/OverlayCard";
import { goToHit, openHit } from "./hitActions";
import { IndexLine } from "./IndexLine";
import { SearchHitList } from "./SearchHitList";
import { useInstantSearch, type SearchFlags } from "./useInstantSearch";

const kFocusDelayMs = 10;
const kFlagLabels: Array<[keyof SearchFlags, string]> = [
  ["regex", "Regex"],
  ["onlyDirs", "Solo carpetas"],
  ["currentFolderOnly", "Solo carpeta actual"],
];

function close() {
  useAppStore.getState().setSearchModalOpen(false);
}

// A preview opened from a hit shows over the search, which stays open under it.
const quickLookShown = () => useAppStore.getState().quickLookPath !== null;

export default function InstantSearchModal() {
  const search = useInstantSearch();
  const { result, words, highlight, setHighlight } = search;
  const indexing = useAppStore((s) => s.indexStatus?.indexing ?? false);
  const field = useRef<HTMLInputElement>(null);
  const hits = result?.items ?? [];

  useEffect(() => {
    const timer = setTimeout(() => {
      field.current?.focus();
      field.current?.select();
    }, kFocusDelayMs);
    return () => clearTimeout(timer);
  }, []);

  const handleKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" && result) {
      event.preventDefault();
      setHighlight(Math.min(highlight + 1, Math.max(hits.length - 1, 0)));
    } else if (event.key === "ArrowUp" && result) {
      event.preventDefault();
      setHighlight(Math.max(highlight - 1, 0));
    } else if (event.key === "Enter" && hits[highlight]) {
      event.preventDefault();
      if (event.ctrlKey || event.metaKey) void goToHit(hits[highlight]);
      else openHit(hits[highlight]);
    }
  };

  return (
    <OverlayCard
      title="Búsqueda instantánea"
      testId="instant-search"
      onClose={close}
      keepOpen={quickLookShown}
      className="top-[7vh] flex h-[80vh] max-w-[56rem] flex-col"
    >
      <div className="flex h-[52px] shrink-0 items-center gap-3 border-b border-[var(--border-subtle)] px-4">
        <Search size={18} className="shrink-0 text-[var(--text-muted)]" />
        <input
          ref={field}
          aria-label="Búsqueda instantánea"
          spellCheck={false}
          placeholder="Búsqueda instantánea (multi-palabra, ej: informe 2026)..."
          className="min-w-0 flex-1 bg-transparent text-[15px] outline-none placeholder:text-[var(--text-muted)]"
          value={search.query}
          onChange={(event) => search.setQuery(event.target.value)}
          onKeyDown={handleKey}
        />
        {search.loading ? (
          // Spun as a box rather than as the SVG itself: the box's turn runs off
          // the page's thread, so the wait draws no frames there. It turns only
          // once the wait is longer than most, so that an answer is drawn at once.
          <span className="spin-late flex shrink-0 text-[var(--accent)]" data-testid="search-loading">
            <Loader2 size={15} />
          </span>
        ) : (
          result && (
            <span
              data-testid="search-elapsed"
              className="shrink-0 rounded-[6px] bg-[var(--surface-hover)] px-2 py-0.5 text-[11px] text-[var(--text-secondary)] tabular-nums"
            >
              {formatElapsed(result.elapsed_us)}
              {result.engine === "live-scan" ? " · vivo" : ""}
            </span>
          )
        )}
        <button
          type="button"
          title="Cerrar"
          aria-label="Cerrar"
          className="flex size-[28px] items-center justify-center rounded-[7px] text-[var(--text-secondary)] hover:bg-[var(--surface-hover)]"
          onClick={close}
        >
          <X size={15} />
        </button>
      </div>
      {/* The filters on one row and the index line on its own below them, so
          that neither the field's placeholder nor the index's text is cut. */}
      <div
        data-testid="search-filters"
        className="flex shrink-0 flex-col gap-1 border-b border-[var(--border-subtle)] px-4 py-1.5 text-[12px] text-[var(--text-secondary)]"
      >
        <div className="flex h-[28px] items-center gap-3">
          {kFlagLabels.map(([flag, label]) => (
            <label key={flag} className="flex shrink-0 cursor-default items-center gap-1.5">
              <input
                type="checkbox"
                className="size-[13px] appearance-none rounded-[3px] border border-[var(--border-strong)] bg-[var(--surface-card)] checked:border-[var(--accent)] checked:bg-[var(--accent)] checked:shadow-[inset_0_0_0_2px_var(--surface-card)]"
                checked={search.flags[flag]}
                onChange={(event) => search.setFlag(flag, event.target.checked)}
              />
              {label}
            </label>
          ))}
          <input
            aria-label="Extensión"
            spellCheck={false}
            placeholder="Ext (ej: pdf, rs)"
            className="h-[24px] w-[128px] shrink-0 rounded-[6px] border border-[var(--border-strong)] bg-transparent px-2 text-[12px] outline-none focus:border-[var(--accent)]"
            value={search.extension}
            onChange={(event) => search.setExtension(event.target.value)}
          />
        </div>
        <IndexLine />
      </div>
      {search.error !== null ? (
        <p data-testid="search-error" className="min-h-0 flex-1 p-6 text-[13px] text-[var(--danger)]">
          {search.error}
        </p>
      ) : hits.length === 0 ? (
        <div className="flex min-h-0 flex-1 flex-col items-center justify-center gap-3 text-center text-[13px] text-[var(--text-muted)]">
          <Search size={44} strokeWidth={1.4} />
          <p data-testid="search-empty">
            {indexing
              ? "Construyendo el índice de archivos... los resultados aparecen mientras avanza."
              : "Sin coincidencias en el índice actual. Puedes indexar cualquier unidad arriba."}
          </p>
        </div>
      ) : (
        <SearchHitList hits={hits} words={words} highlight={highlight} onHover={setHighlight} />
      )}
      <div className="flex h-[34px] shrink-0 items-center justify-between border-t border-[var(--border-subtle)] px-4 text-[11.5px] text-[var(--text-muted)]">
        <span data-testid="search-status">
          {result
            ? `Mostrando ${hits.length} de ${formatCount(result.total_matches)} coincidencias`
            : "Listo"}
        </span>
        <span>Enter: Abrir · Clic / Ctrl+Enter: Ir a carpeta · Esc: Cerrar</span>
      </div>
    </OverlayCard>
  );
}
