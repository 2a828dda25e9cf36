// Stands in for a dialog or panel whose view is not built yet; it still
// mounts and unmounts with its store field.
export default function PendingPanel({ name }: { name: string }) {
  return <div data-testid={`panel-${name}`} hidden />;
}
