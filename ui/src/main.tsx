// The page's entry. The store starts the application first (boot), and the
// interface's code, the larger part, is read after that: the first commands
// are answered while it is read.
import "./boot";
import "./index.css";

void import("./render");
