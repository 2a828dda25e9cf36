// Minimize, maximize or restore, and close.
import { Minimize2, Minus, Square, X } from "lucide-react";

import { windowOps } from "../../bridge/windowOps";

const kButton =
  "btn-tactile flex h-[52px] w-[38.5px] items-center justify-center text-[var(--text-secondary)] hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)]";

export function WindowButtons({ maximized }: { maximized: boolean }) {
  return (
    <div className="flex">
      <button type="button" title="Minimizar" aria-label="Minimizar" className={kButton} onClick={windowOps.minimize}>
        <Minus size={15} />
      </button>
      <button
        type="button"
        title={maximized ? "Restaurar tamaño" : "Maximizar"}
        aria-label={maximized ? "Restaurar tamaño" : "Maximizar"}
        className={kButton}
        onClick={windowOps.toggleMaximize}
      >
        {maximized ? <Minimize2 size={13} /> : <Square size={12} />}
      </button>
      <button
        type="button"
        title="Cerrar"
        aria-label="Cerrar"
        className={`${kButton} hover:!bg-[#C4423B] hover:!text-white`}
        onClick={windowOps.close}
      >
        <X size={16} />
      </button>
    </div>
  );
}
