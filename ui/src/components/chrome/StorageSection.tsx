// "Almacenamiento": the drives of the system, then the cloud accounts.
import { ChartPie, HardDrive, RefreshCw, Settings, Usb } from "lucide-react";

import type { DriveInfo } from "../../bridge/types";
import { isVirtualPath } from "../../lib/paths";
import { useAppStore } from "../../store";
import { ProviderMark } from "../icons/BrandMarks";
import { HoverAction, NavItem, UsageBar } from "./NavItem";
import { quickAccessItems } from "./QuickAccess";
import { cloudView, driveView, isDriveActive } from "./sidebarRules";

const kNoDrives: DriveInfo[] = [];

function Drives({ location }: { location: string }) {
  const drives = useAppStore((s) => s.systemInfo?.drives ?? kNoDrives);
  const quick = useAppStore((s) => s.pinnedHomeItems);
  const quickPaths = quickAccessItems(quick).map((item) => item.path);
  const store = useAppStore.getState;
  return drives.map((drive) => {
    const view = driveView(drive);
    const letter = drive.path.replace(/\\+$/, "");
    return (
      <NavItem
        key={drive.path}
        testId={`drive-${letter}`}
        icon={drive.drive_type === "removable" ? <Usb size={16} /> : <HardDrive size={16} />}
        label={view.name}
        title={view.title}
        right={view.right}
        active={!isVirtualPath(location) && isDriveActive(drive, location, quickPaths)}
        drop={{ kind: "folder", path: drive.path }}
        actions={
          <HoverAction title={`Analizar espacio en ${letter}`} onClick={() => store().setDiskUsageRoot(drive.path)}>
            <ChartPie size={13} />
          </HoverAction>
        }
        below={view.usable ? <UsageBar percent={view.percent} /> : undefined}
        onClick={() => void store().navigate(store().activePane, drive.path)}
        onMiddleClick={() => void store().addTab(store().activePane, drive.path)}
      />
    );
  });
}

function CloudAccounts({ location }: { location: string }) {
  const accounts = useAppStore((s) => s.cloudAccounts);
  const store = useAppStore.getState;
  return accounts.map((account) => {
    const view = cloudView(account);
    const openPanel = () => store().setCloudConnectModalProvider(account.provider);
    return (
      <NavItem
        key={account.provider}
        testId={`cloud-${account.provider}`}
        icon={<ProviderMark provider={account.provider} size={16} />}
        label={view.name}
        title={view.title}
        right={view.warn ? <span className="text-[var(--warning)]">{view.right}</span> : view.right}
        active={location.startsWith(`${account.provider}://`)}
        drop={account.connected ? { kind: "folder", path: view.root } : undefined}
        actions={
          account.connected ? (
            <HoverAction title={`Configurar o desconectar ${view.name}`} onClick={openPanel}>
              <Settings size={13} />
            </HoverAction>
          ) : undefined
        }
        below={account.connected && account.total_bytes > 0 ? <UsageBar percent={view.percent} /> : undefined}
        onClick={() => (view.opensRoot ? void store().navigate(store().activePane, view.root) : openPanel())}
        onMiddleClick={account.connected ? () => void store().addTab(store().activePane, view.root) : undefined}
      />
    );
  });
}

export function StorageSection({ location }: { location: string }) {
  return (
    <div className="group/storage">
      <div className="nav-head flex items-center">
        <span className="flex-1">Almacenamiento</span>
        <button
          type="button"
          title="Actualizar unidades y USB"
          aria-label="Actualizar unidades y USB"
          className="btn-tactile rounded p-0.5 opacity-0 group-focus-within/storage:opacity-100 group-hover/storage:opacity-100 hover:bg-[var(--surface-hover)]"
          onClick={() => void useAppStore.getState().refreshSystemInfo()}
        >
          <RefreshCw size={11} />
        </button>
      </div>
      <Drives location={location} />
      <CloudAccounts location={location} />
    </div>
  );
}
