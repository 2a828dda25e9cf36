import { Suspense, type ComponentType } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, test, vi } from "vitest";

import { preloadable } from "./preloadable";

const Panel = () => <p>panel</p>;

const container = document.createElement("div");
let root = createRoot(container);

afterEach(() => {
  root.unmount();
  root = createRoot(container);
});

function renderNow(Component: ComponentType) {
  flushSync(() =>
    root.render(
      <Suspense fallback="cargando">
        <Component />
      </Suspense>,
    ),
  );
  return container.textContent;
}

describe("preloadable", () => {
  test("a preloaded component paints in the very render that mounts it", async () => {
    const load = vi.fn(async () => ({ default: Panel }));
    const code = preloadable(load);
    await code.preload();
    await code.preload();
    expect(renderNow(code.Component)).toBe("panel");
    expect(load).toHaveBeenCalledTimes(1);
  });

  test("without a preload it loads on first use", async () => {
    const code = preloadable(async () => ({ default: Panel }));
    expect(renderNow(code.Component)).toBe("cargando");
    await vi.waitFor(() => expect(container.textContent).toBe("panel"));
  });

  test("a failed preload is tried again by the first use", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("sin red")).mockResolvedValue({ default: Panel });
    const code = preloadable(load);
    await code.preload();
    renderNow(code.Component);
    await vi.waitFor(() => expect(container.textContent).toBe("panel"));
    expect(load).toHaveBeenCalledTimes(2);
  });
});
