#!/usr/bin/env bash
# ZIP benchmark: compressing 1 GiB of mixed files (half text-like and
# compressible, half random; about 3,000 files in 30 folders) through the
# operation queue against `zip -6 -r -q`, then extracting zip's archive
# against `unzip -qo`, on the same data in the same run, page cache warm for
# both sides. BENCH_SCALE=0.05 for a quick run. Prints the figures and, last,
# ratio= (our compression time / zip's; the extraction ratio comes before).
: "${BENCH_DROP_CACHES:=0}"
source "$(dirname "$0")/bench_lib.sh" python3 zip unzip

total_mib=$(scaled 1024)
files=$(scaled 3000)
echo "data: ${total_mib} MiB in ${files} files, in $work"
python3 - "$work/data" "$total_mib" "$files" <<'PY'
import os, random, sys
root, total, count = sys.argv[1], int(sys.argv[2]) << 20, int(sys.argv[3])
random.seed(11)
words = [w.encode() for w in (
    "el la de que y en un ser se no haber por con su para como estar tener le lo todo "
    "pero más hacer o poder decir este ir otro ese si me ya ver porque dar cuando él muy "
    "sin vez mucho saber qué sobre mi alguno mismo yo también hasta año dos querer entre "
    "informe factura proyecto copia archivo carpeta 2024 12.5 total=1834 id:42 <p> </p>").split()]
text = bytearray()
while len(text) < 16 << 20:
    line = b" ".join(random.choices(words, k=random.randint(4, 16)))
    text += line + b"\n"
per_file = total // count
for i in range(count):
    folder = os.path.join(root, "carpeta%02d" % (i % 30))
    os.makedirs(folder, exist_ok=True)
    size = max(1, int(per_file * random.uniform(0.2, 1.8)))
    if i % 2 == 0:
        start = random.randrange(0, len(text) - size) if size < len(text) else 0
        data = bytes(text[start:start + size])
        name = "texto%05d.txt" % i
    else:
        data = os.urandom(size)
        name = "datos%05d.bin" % i
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
PY
echo "data bytes: $(du -sb "$work/data" | cut -f1)"


ours_zip=$(ours_best 'rm -f "$work/ours.zip"' "$work" operation compress_zip ours.zip data)
ours_zip_events=$(grep -o 'events=.*' "$work/last.txt")
theirs_zip=$(best_of 'rm -f "$work/theirs.zip"' \
  bash -c "cd '$work' && exec zip -6 -r -q theirs.zip data")
unzip -tq "$work/ours.zip" >/dev/null
python3 -m zipfile -t "$work/ours.zip" >/dev/null
echo "archives: ours=$(stat -c %s "$work/ours.zip") bytes, zip's=$(stat -c %s "$work/theirs.zip") bytes (ours passes unzip -t and python3 zipfile -t)"

ours_unzip=$(ours_best 'rm -rf "$work/out"' "$work" operation extract_zip out theirs.zip)
ours_unzip_events=$(grep -o 'events=.*' "$work/last.txt")
theirs_unzip=$(best_of 'rm -rf "$work/out"' unzip -qo "$work/theirs.zip" -d "$work/out")
diff -r "$work/data" "$work/out/data" >/dev/null

extract_ratio=$(ratio "$ours_unzip" "$theirs_unzip")
compress_ratio=$(ratio "$ours_zip" "$theirs_zip")
echo "warm page cache; best of $runs"
echo "compress: ours=${ours_zip}s zip -6=${theirs_zip}s ($ours_zip_events)"
echo "extract: ours=${ours_unzip}s unzip=${theirs_unzip}s ($ours_unzip_events)"
echo "compress events: $(events_check "$ours_zip_events")"
echo "extract events: $(events_check "$ours_unzip_events")"
echo "extract_ratio=$extract_ratio (goal <= 1.2: $(meets "$extract_ratio" 1.2))"
echo "goal: ratio <= 1.2 for compression: $(meets "$compress_ratio" 1.2)"
echo "ratio=$compress_ratio"
