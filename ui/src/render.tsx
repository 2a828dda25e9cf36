// The interface: React's renderer and the application root, drawn into the page.
import { createRoot } from "react-dom/client";

import { App } from "./App";

createRoot(document.getElementById("root")!).render(<App />);
