// The order of the answers that replace a status record. An event and the
// answer to a change are the newest word on a record when they reach the
// page; a fetch (a refresh, the fetches at start-up) speaks for the moment it
// was asked. A fetch answered after something newer replaced its record is
// dropped: it would bring back what was there before, and the next change,
// built from the record, would send that back to the back end.

let clock = 0;
const stamps = new Map<string, number>();

/** Marks `record` as just replaced by an event or by the answer to a change. */
export function replacedNow(record: string): void {
  stamps.set(record, ++clock);
}

/**
 * Called as a fetch of `record` is sent; the function it returns tells, once
 * the answer is in, whether the answer may replace the record (and marks it).
 */
export function fetchOf(record: string): () => boolean {
  const ticket = ++clock;
  return () => {
    if ((stamps.get(record) ?? 0) > ticket) return false;
    stamps.set(record, ticket);
    return true;
  };
}
