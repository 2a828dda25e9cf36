// Identifiers the page makes for its own records.

/** `count` random base-36 characters. */
export function randomBase36(count: number): string {
  let text = "";
  for (let i = 0; i < count; i += 1) text += Math.floor(Math.random() * 36).toString(36);
  return text;
}

/** "<prefix>-<milliseconds in base 36>-<three random base-36 characters>". */
export function timedId(prefix: string, now = Date.now()): string {
  return `${prefix}-${now.toString(36)}-${randomBase36(3)}`;
}
