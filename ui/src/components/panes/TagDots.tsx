// Up to three colour-tag dots of an entry, in stored order.
import { findColorTag } from "../../lib/tags";

export function TagDots({ colors }: { colors: string[] }) {
  const tags = colors.map(findColorTag).filter((tag) => tag !== undefined).slice(0, 3);
  if (tags.length === 0) return null;
  return (
    <span className="flex shrink-0 items-center gap-[3px]">
      {tags.map((tag) => (
        <span key={tag.color} title={tag.label} className="size-[7px] rounded-full" style={{ background: tag.hex }} />
      ))}
    </span>
  );
}
