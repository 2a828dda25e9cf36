#!/usr/bin/env bash
# Cloud listing benchmark: parse, nodes and sort of a 500-item Drive answer
# (about 270 KB) in our code against python3's json.loads + sorted(key=str.lower)
# on the same bytes. Prints both medians and, last, ratio= (ours / python's).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/tools_lib.sh
need_tools python3 uptime
build=${BUILD:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DOLVANE_CORE_ONLY=ON >/dev/null
ninja -C "$build" olvane_cloud_list_timing >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/body.json" <<'PY'
import json, random, sys
random.seed(7)
files = []
for i in range(500):
    folder = i % 9 == 0
    name = "".join(random.choice("abcdefghijklmnopqrstuvwxyzÁÉÍ_ -") for _ in range(random.randint(8, 40)))
    item = {
        "id": "1" + "".join(random.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop0123456789_-") for _ in range(32)),
        "name": name if folder else name + random.choice([".pdf", ".jpg", ".docx", ".txt", ""]),
        "mimeType": "application/vnd.google-apps.folder" if folder else random.choice(["application/pdf", "image/jpeg", "text/plain"]),
        "modifiedTime": "2024-%02d-%02dT12:34:56.789Z" % (random.randint(1, 12), random.randint(1, 28)),
        "createdTime": "2023-%02d-%02dT01:02:03.000Z" % (random.randint(1, 12), random.randint(1, 28)),
        "webViewLink": "https://drive.google.com/file/d/%d/view?usp=drivesdk&x=%s" % (i, "q" * 120),
        "thumbnailLink": "https://lh3.googleusercontent.com/drive-storage/%s=s220" % ("t" * 200),
    }
    if not folder:
        item["size"] = str(random.randint(0, 10**9))
    files.append(item)
open(sys.argv[1], "w").write(json.dumps({"files": files}, indent=1, ensure_ascii=False))
PY
ours=$("$build/bench/olvane_cloud_list_timing" "$work/body.json" 300)
echo "ours: $ours"
ours_ms=$(echo "$ours" | sed 's/.*median_ms=//')
python_ms=$(python3 - "$work/body.json" <<'PY'
import sys, timeit, statistics
body = open(sys.argv[1], "rb").read()
def run():
    import json
    files = json.loads(body)["files"]
    sorted(files, key=lambda f: str.lower(f.get("name", "")))
times = timeit.repeat(run, number=1, repeat=300)
print("%.3f" % (statistics.median(times) * 1000))
PY
)
echo "python3 json.loads + sorted: median_ms=$python_ms"
echo "load: $(uptime | sed 's/.*load average: //')"
python3 -c "print('ratio=%.2f' % ($ours_ms / $python_ms))"
