// The outside MCP client's mark, drawn at any size.
export function AntigravityLogo({ size }: { size: number }) {
  const inner = Math.round(size * 0.72);
  return (
    <span
      className="flex shrink-0 items-center justify-center rounded-[22%] bg-white"
      style={{ width: size, height: size }}
      aria-hidden="true"
    >
      <svg width={inner} height={inner} viewBox="0 0 10 10">
        <path d="M5 1 9 9H1z" fill="none" stroke="#3b82f6" strokeWidth="1.4" strokeLinejoin="round" />
      </svg>
    </span>
  );
}
