// The product's mark: a small folder outline above an accent-coloured bar.
export function BrandMark() {
  return (
    <span className="relative flex size-[24.5px] shrink-0 items-center justify-center rounded-[7px] border border-[var(--border-strong)] bg-[var(--surface-card)]">
      <svg width="13" height="11" viewBox="0 0 13 11" aria-hidden="true" className="-mt-[3px]">
        <path d="M1 2.5a1 1 0 0 1 1-1h3l1.2 1.3H11a1 1 0 0 1 1 1V9a1 1 0 0 1-1 1H2a1 1 0 0 1-1-1z" fill="#6b7f9c" stroke="#9db3ce" strokeWidth="0.9" />
      </svg>
      <span className="absolute bottom-[7px] left-1/2 h-[2px] w-[10.5px] -translate-x-1/2 rounded-full bg-[var(--accent)]" />
    </span>
  );
}
