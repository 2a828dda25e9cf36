#!/usr/bin/env python3
"""Judges find_duplicate_files' report against an outside tool's groups.

  compare_groups.py REPORT_JSON TOOL_LIST ROOT

REPORT_JSON holds the reply (its last line is the JSON); TOOL_LIST is an
fdupes-style list (one path per line, groups parted by blank lines) of the
files under ROOT, which B:\\ maps to. The report keeps only the 100 largest
groups, so it agrees when each reported group is one of the tool's groups,
it holds min(100, the tool's count) groups, and its total_wasted_bytes equals
the waste of all the tool's groups. Prints "yes" or "NO: why".
"""
import json
import os
import sys

report = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
root = sys.argv[3]

theirs, group = set(), []
for line in list(open(sys.argv[2])) + ["\n"]:
    line = line.rstrip("\n")
    if line:
        group.append(line)
    elif group:
        theirs.add(frozenset(group))
        group = []

ours = [
    frozenset(root + "/" + f["path"][3:].replace("\\", "/") for f in g["files"])
    for g in report["duplicate_groups"]
]
waste = sum(os.path.getsize(next(iter(g))) * (len(g) - 1) for g in theirs)
problems = []
if any(g not in theirs for g in ours):
    problems.append("a reported group is not one of the tool's")
if len(ours) != min(100, len(theirs)):
    problems.append(f"{len(ours)} groups reported, the tool found {len(theirs)}")
if report["total_wasted_bytes"] != waste:
    problems.append(f"waste {report['total_wasted_bytes']} against the tool's {waste}")
print("yes" if not problems else "NO: " + "; ".join(problems))
