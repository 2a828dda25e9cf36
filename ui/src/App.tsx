import { useEffect, useState } from "react";

import { invoke, listen } from "./bridge/transport";

interface StartupPath {
  path: string;
  select_path: string | null;
}

const kHomePath = "olvane://home";

// Asks for the start-up place only once per page, whatever React does with effects.
let startupPathRequest: Promise<StartupPath | null> | null = null;

function takeStartupPath(): Promise<StartupPath | null> {
  startupPathRequest ??= invoke<StartupPath | null>("take_startup_path");
  return startupPathRequest;
}

export function App() {
  const [startupPath, setStartupPath] = useState<string | null>(null);
  const [externalPath, setExternalPath] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    return listen<StartupPath>("open-external-path", (payload) => {
      setExternalPath(payload.path || kHomePath);
    });
  }, []);

  useEffect(() => {
    takeStartupPath().then(
      (place) => setStartupPath(place?.path || kHomePath),
      (text: string) => {
        setStartupPath(kHomePath);
        setError(text);
      },
    );
  }, []);

  return (
    <main className="flex h-full flex-col gap-2 p-4">
      <h1 className="text-lg font-semibold">Olvane</h1>
      {startupPath !== null && <p data-testid="startup-path">{startupPath}</p>}
      {externalPath !== null && <p data-testid="external-path">{externalPath}</p>}
      {error !== null && (
        <p data-testid="error" className="text-[var(--text-secondary)]">
          {error}
        </p>
      )}
    </main>
  );
}
