import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vitest/config";

// The page is served from the root of its origin (the shell's scheme or the
// loopback bridge), so asset URLs stay absolute: "/assets/<name>-<hash>.<ext>".
export default defineConfig({
  plugins: [tailwindcss()],
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
  },
});
