// The window's own title bar.
export function TitleBar() {
  return (
    <header data-testid="title-bar" className="flex h-9 shrink-0 items-center px-3 text-sm font-semibold">
      Olvane
    </header>
  );
}
