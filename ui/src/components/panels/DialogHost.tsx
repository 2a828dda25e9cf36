// Mounted once, last in the root: the name-entry dialog, the delete
// confirmation and the toast stack, each shown while its store field is set.
import { useState } from "react";

import { useAppStore } from "../../store";
import { DeleteDialog } from "./DeleteDialog";
import { NameDialog } from "./NameDialog";
import { ToastStack } from "./ToastStack";

export function DialogHost() {
  const inputModal = useAppStore((s) => s.inputModal);
  const confirmDelete = useAppStore((s) => s.confirmDelete);
  // One busy flag guards both dialogs.
  const [busy, setBusy] = useState(false);
  const guard = async (work: () => Promise<unknown>) => {
    if (busy) return;
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      {inputModal && <NameDialog request={inputModal} busy={busy} guard={guard} />}
      {confirmDelete && <DeleteDialog request={confirmDelete} busy={busy} guard={guard} />}
      <ToastStack />
    </>
  );
}
