# Sourced by every benchmark, before it builds or starts anything: the check
# of the outside tools it runs, and the bounded wait for a server it starts.

# Debian keeps some servers' programs (nginx) in the system folders, which a
# user's PATH may lack.
PATH=$PATH:/usr/sbin:/sbin

# need_tools TOOL...: ends the run at once, naming every tool that is not on
# the PATH and how to install it.
need_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  case ${#missing[@]} in
    0) return 0 ;;
    1) echo "bench: ${missing[0]} is missing; \`make bench\` installs it" >&2 ;;
    *)
      local others=${missing[*]:0:${#missing[@]}-1}
      echo "bench: ${others// /, } and ${missing[-1]} are missing; \`make bench\` installs them" >&2
      ;;
  esac
  exit 1
}

# await_server SERVER LOG PROBE...: runs PROBE every 50 ms until it succeeds;
# if the server has not answered within 5 s, ends the run with LOG, the file
# its output goes to.
await_server() {
  local server=$1 log=$2 deadline=$((${EPOCHREALTIME//[!0-9]/} + 5000000))
  shift 2
  until "$@" >/dev/null 2>&1; do
    if [ "${EPOCHREALTIME//[!0-9]/}" -ge "$deadline" ]; then
      echo "bench: $server did not answer within 5 s; its output ($log):" >&2
      cat "$log" >&2 2>/dev/null || echo "(none)" >&2
      exit 1
    fi
    sleep 0.05
  done
}
