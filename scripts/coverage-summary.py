#!/usr/bin/env python3
"""coverage-summary.py REPORT.json FOLDER: from the JSON that gcovr wrote, writes FOLDER/folders.txt (per folder of
src/: lines, functions and branches reached) and FOLDER/functions.txt (each function that never ran, by file)."""
import collections
import json
import os
import sys


def main():
    report, folder = sys.argv[1], sys.argv[2]
    with open(report) as stream:
        files = json.load(stream)["files"]
    totals = collections.defaultdict(lambda: [0] * 6)
    never = collections.defaultdict(list)
    for entry in files:
        path = entry["file"]
        parts = path.split("/")
        name = parts[1] if parts[0] == "src" and len(parts) > 2 else os.path.dirname(path)
        row = totals[name]
        for line in entry["lines"]:
            if line["gcovr/noncode"] or line["gcovr/excluded"]:
                continue
            row[0] += 1
            row[1] += line["count"] > 0
            for branch in line["branches"]:
                row[4] += 1
                row[5] += branch["count"] > 0
        # An inline function has one entry per copy; it ran if any copy did.
        functions = {}
        for function in entry["functions"]:
            key = (function["lineno"], function["name"])
            functions[key] = functions.get(key, 0) + function["execution_count"]
        for (lineno, function), count in sorted(functions.items()):
            row[2] += 1
            row[3] += count > 0
            if count == 0:
                never[path].append(f"{lineno:6}  {function}")

    def percent(reached, total):
        return f"{100 * reached / total:5.1f}%" if total else "    -"

    with open(os.path.join(folder, "folders.txt"), "w") as stream:
        stream.write(f"{'folder':14} {'lines':>16} {'functions':>16} {'branches':>16}\n")
        grand = [0] * 6
        for name in sorted(totals) + ["all"]:
            row = grand if name == "all" else totals[name]
            if name != "all":
                grand = [a + b for a, b in zip(grand, row)]
            cells = [f"{percent(row[i + 1], row[i])} of {row[i]:5}" for i in (0, 2, 4)]
            stream.write(f"{name:14} {cells[0]:>16} {cells[1]:>16} {cells[2]:>16}\n")
    with open(os.path.join(folder, "functions.txt"), "w") as stream:
        for path in sorted(never):
            stream.write(path + "\n" + "\n".join(never[path]) + "\n")


main()
