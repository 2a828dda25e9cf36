// Whether a PDF's stream holds a document the viewer can open: the web view's
// viewer shows a blank page that never stops loading for anything else.
const kSignature = "%PDF-";

/** True when the bytes begin with the PDF signature "%PDF-". */
function hasPdfSignature(head: Uint8Array): boolean {
  return head.length >= kSignature.length && [...kSignature].every((c, i) => head[i] === c.charCodeAt(0));
}

/** Reads only the first bytes of the stream; false when it cannot be read or is no PDF. */
export async function streamsPdf(url: string): Promise<boolean> {
  try {
    const response = await fetch(url);
    if (!response.ok || !response.body) return false;
    const reader = response.body.getReader();
    const head = new Uint8Array(kSignature.length);
    let filled = 0;
    while (filled < head.length) {
      const { done, value } = await reader.read();
      if (done) break;
      const taken = value.subarray(0, head.length - filled);
      head.set(taken, filled);
      filled += taken.length;
    }
    void reader.cancel();
    return hasPdfSignature(head.subarray(0, filled));
  } catch {
    return false;
  }
}
