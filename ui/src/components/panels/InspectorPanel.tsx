// The inspector beside the panes; its views come with Quick Look.
export function InspectorPanel() {
  return <aside data-testid="inspector" className="w-72 shrink-0 border-l border-white/8" />;
}
