#!/usr/bin/env bash
# Home activity benchmark: a cold get_home_activity (the downloads scan and
# the recent-files scan side by side) on a home whose Downloads folder holds
# 20,000 files and 20 subfolders of 500 files, with a recently-used.xbel of
# 2,000 bookmarks, against
#   find Downloads -maxdepth 2 -type f -printf '%T@ %p\n' | sort -rn | head -24
# on the same tree, page cache dropped before each run when allowed. Also
# checks the 200 ms budget and that a cached answer takes under 1 ms.
# BENCH_SCALE=0.05 for a quick run. Prints the figures and, last, ratio=
# (our time / the pipeline's time).
source "$(dirname "$0")/bench_lib.sh" python3 find

files=$(scaled 20000)
sub_files=$(scaled 500)
bookmarks=$(scaled 2000)
home="$work/home"
echo "data: Downloads with $files files + 20 subfolders of $sub_files files, $bookmarks bookmarks, in $home"
python3 - "$home" "$files" "$sub_files" "$bookmarks" <<'PY'
import os, sys, time
home, files, sub_files, bookmarks = sys.argv[1], *map(int, sys.argv[2:])
downloads = os.path.join(home, "Downloads")
now = time.time()
def make(folder, count, prefix):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        path = os.path.join(folder, f"{prefix}{i:06d}.bin")
        with open(path, "wb"):
            pass
        stamp = now - (i * 37 % 100000)
        os.utime(path, (stamp, stamp))
make(downloads, files, "file")
for s in range(20):
    make(os.path.join(downloads, f"sub{s:02d}"), sub_files, f"s{s:02d}-")
docs = os.path.join(home, "Documents")
os.makedirs(docs, exist_ok=True)
share = os.path.join(home, ".local", "share")
os.makedirs(share, exist_ok=True)
def stamp(t):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(t))
with open(os.path.join(share, "recently-used.xbel"), "w") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<xbel version="1.0"'
              ' xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"'
              ' xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">\n')
    for i in range(bookmarks):
        path = os.path.join(docs, f"doc{i:05d}.txt")
        if i % 2 == 0:
            open(path, "wb").close()
        t = stamp(now - i * 60)
        out.write(f'  <bookmark href="file://{path}" added="{t}" modified="{t}" visited="{t}">\n'
                  f'    <info><metadata owner="http://freedesktop.org">'
                  f'<mime:mime-type type="text/plain"/><bookmark:applications>'
                  f'<bookmark:application name="editor" exec="&apos;editor %u&apos;"'
                  f' modified="{t}" count="1"/></bookmark:applications></metadata></info>\n'
                  f'  </bookmark>\n')
    out.write('</xbel>\n')
PY

export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
ours=$(ours_best '' "$work" home 24)
cp "$work/last.txt" "$work/ours.txt"
cached=$(sed -n 's/.*cached_seconds=\([0-9.]*\).*/\1/p' "$work/ours.txt")
grep -q "downloads=24 recent_items=24" "$work/ours.txt" || {
  echo "unexpected answer: $(cat "$work/ours.txt")"
  exit 1
}
newest() (
  cd "$home" && find Downloads -maxdepth 2 -type f -printf '%T@ %p\n' | sort -rn | head -24
)
theirs=$(best_of '' newest)
[ "$(wc -l <"$work/last.txt")" = 24 ] || {
  echo "find gave $(wc -l <"$work/last.txt") lines"
  exit 1
}
ours_ms=$(awk -v s="$ours" 'BEGIN { printf "%.1f", s * 1000 }')
cached_ms=$(awk -v s="$cached" 'BEGIN { printf "%.3f", s * 1000 }')
r=$(ratio "$ours" "$theirs")
echo "page cache dropped before each run: $cold_cache; best of $runs (cached answer: the last run)"
echo "ours (get_home_activity, both scans)=${ours}s find|sort|head=${theirs}s"
echo "last answer: $(cat "$work/ours.txt")"
echo "budget: cold answer ${ours_ms} ms within 200 ms: $(meets "$ours_ms" 200)"
echo "cached answer: ${cached_ms} ms under 1 ms: $(meets "$cached_ms" 1)"
echo "goal: ratio <= 1.0: $(meets "$r" 1.0)"
echo "ratio=$r"
