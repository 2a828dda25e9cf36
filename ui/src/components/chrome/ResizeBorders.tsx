// The window's invisible resize borders; the shell's drag handling comes with
// the window chrome.
export function ResizeBorders() {
  return <div aria-hidden="true" data-testid="resize-borders" className="hidden" />;
}
