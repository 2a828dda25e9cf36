import { createRoot } from "react-dom/client";

import { App } from "./App";
import { startAppOnce } from "./components/useAppBootstrap";
import "./index.css";

// The first commands leave before React draws the first frame.
startAppOnce();
createRoot(document.getElementById("root")!).render(<App />);
