// The page's entry imports this first: modules run in the order they are
// imported, so the first commands leave once the store exists, before React's
// renderer and the components have even been evaluated.
import { startAppOnce } from "./store/startOnce";

startAppOnce();
