#!/usr/bin/env python3
"""Checks a PDS product with third-party readers: the label by the PVL parser @cumulus/pvl
(through pvl_label.js, with node), the table by Python's csv module. The label must parse; its
SPREADSHEET object's ROWS and FILE_RECORDS must equal the table's rows, FIELDS its FIELD objects
and every row's field count once the VALUES field's ITEMS are counted, and no row may be longer
than ROW_BYTES (CR LF included). Usage: third_party_check.py LABEL TABLE NODE_MODULES"""
import csv
import json
import os
import subprocess
import sys


def main(label, table, node_modules):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pvl_label.js")
    parsed = subprocess.run(["node", script, label], capture_output=True, text=True,
                            env=dict(os.environ, NODE_PATH=node_modules))
    if parsed.returncode != 0:
        return "the label does not parse: " + parsed.stderr
    info = json.loads(parsed.stdout)
    problems = []
    if info["fields"] != len(info["fieldObjects"]):
        problems.append("FIELDS %d, FIELD objects %d" % (info["fields"], len(info["fieldObjects"])))
    columns = sum(field["items"] for field in info["fieldObjects"])
    with open(table, newline="", encoding="latin-1") as stream:
        rows = list(csv.reader(stream))
    with open(table, "rb") as stream:
        longest = max(len(line) for line in stream.read().split(b"\r\n")[:-1]) + 2
    for number, row in enumerate(rows, 1):
        if len(row) != columns:
            problems.append("row %d has %d fields, the label %d" % (number, len(row), columns))
    for keyword in ("rows", "fileRecords"):
        if info[keyword] != len(rows):
            problems.append("%s %d, table rows %d" % (keyword, info[keyword], len(rows)))
    if longest > info["rowBytes"]:
        problems.append("longest row %d bytes, ROW_BYTES %d" % (longest, info["rowBytes"]))
    return "; ".join(problems)


if __name__ == "__main__":
    problem = main(*sys.argv[1:4])
    if problem:
        print(problem)
        sys.exit(1)
