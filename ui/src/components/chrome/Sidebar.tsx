// The sidebar: quick-access folders and drives.
import { useAppStore } from "../../store";
import { HOME_PATH, usableDrives } from "../../lib/paths";

export function Sidebar() {
  const items = useAppStore((s) => s.pinnedHomeItems);
  const info = useAppStore((s) => s.systemInfo);
  const activePane = useAppStore((s) => s.activePane);
  const navigate = useAppStore((s) => s.navigate);
  const places = [
    { key: "home", name: "Inicio", path: HOME_PATH },
    ...items.map((item) => ({ key: item.id, name: item.name, path: item.path })),
    ...usableDrives(info).map((drive) => ({ key: drive.path, name: drive.label || drive.path, path: drive.path })),
  ];
  return (
    <nav data-testid="sidebar" className="flex w-52 shrink-0 flex-col gap-0.5 overflow-y-auto p-2 text-[13px]">
      {places.map((place) => (
        <button
          key={place.key}
          data-place={place.path}
          className="truncate rounded px-2 py-1 text-left hover:bg-white/8"
          onClick={() => void navigate(activePane, place.path)}
        >
          {place.name}
        </button>
      ))}
    </nav>
  );
}
