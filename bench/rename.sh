#!/usr/bin/env bash
# Bulk rename benchmark: 10,000 files in one folder, renamed by one regular
# expression with a running number. The preview (preview_bulk_rename through
# the bridge) is timed against `rename -n` with the same expression, and the
# execution (execute_bulk_rename, two renames per entry) against `rename`;
# the undo of the same batch is reported. BENCH_SCALE=0.05 for a quick run.
# Prints the figures and, last, ratio= (our preview / rename -n).
source "$(dirname "$0")/bench_lib.sh" rename xargs

files=$(scaled 10000)
echo "data: $files files in one folder, in $work"
mkdir -p "$work/many"
(cd "$work/many" && seq -f 'file_%05g.txt' 1 "$files" | xargs touch)

# The same rule twice: a numbered prefix in front of the captured digits.
rule='{"find":"^file_(\\d+)","replace":"doc_$1","use_regex":true,"case_sensitive":true,"prefix":"{n}_","suffix":"","case_mode":"none","numbering_start":1,"numbering_pad":5,"include_extension":false}'
perl_rule='our $n; s/^file_(\d+)/sprintf("%05d_doc_%s", ++$n, $1)/e'
restore='(cd "$work/many" && rename "s/^\d+_doc_(\d+)/file_\$1/" -- *)'

# rename_in ARGS...: Debian's rename over every file of the folder, from inside it.
rename_in() { (cd "$work/many" && rename "$@" -- *); }

ours_preview=$(ours_best ':' "$work" rename-preview many "$rule")
ours_rows=$(sed -n 's/.*rows=\([0-9]*\).*/\1/p' "$work/last.txt")
ours_first=$(sed -n 's/.*first_seconds=\([0-9.]*\).*/\1/p' "$work/last.txt")
perl_preview=$(best_of ':' rename_in -n "$perl_rule")
perl_rows=$(wc -l <"$work/last.txt")

ours_execute=$(ours_best ':' "$work" rename-execute many "$rule")
ours_line=$(cat "$work/last.txt")
perl_execute=$(best_of "$restore" rename_in "$perl_rule")
eval "$restore"
first=$(ls "$work/many" | sed -n 1p)

preview_ratio=$(ratio "$ours_preview" "$perl_preview")
execute_ratio=$(ratio "$ours_execute" "$perl_execute")
preview_ms=$(awk -v s="$ours_preview" 'BEGIN { printf "%.1f", s * 1000 }')
echo "page cache dropped before each run: $cold_cache; best of $runs"
echo "preview: ours=${ours_preview}s (first call of a process ${ours_first}s; $ours_rows rows) rename -n=${perl_preview}s ($perl_rows lines)"
echo "preview through the bridge: ${preview_ms} ms (goal < 100 ms for 10,000 rows: $(awk -v m="$preview_ms" 'BEGIN { print (m < 100 ? "met" : "MISSED") }'))"
echo "execution: ours=${ours_execute}s rename=${perl_execute}s; ours: $ours_line"
echo "folder restored: $first"
echo "execute_ratio=$execute_ratio (goal <= 1.5: $(meets "$execute_ratio" 1.5))"
echo "goal: ratio <= 1.0 for the preview: $(meets "$preview_ratio" 1.0)"
echo "ratio=$preview_ratio"
