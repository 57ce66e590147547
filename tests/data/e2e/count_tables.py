#!/usr/bin/env python3
"""Prints the tables of the DOCX or RTF file given, one line per table in document order (outer
tables before the tables inside them): "<depth> <rows>x<columns>", counted from the file's own
XML or RTF."""
import re, sys, zipfile
import xml.etree.ElementTree as ET
path = sys.argv[1]
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
out = []
if path.endswith(".docx"):
    root = ET.fromstring(zipfile.ZipFile(path).read("word/document.xml"))
    def walk(el, depth):
        for child in el:
            if child.tag == W + "tbl":
                rows = [c for c in child if c.tag == W + "tr"]
                grid = child.find(W + "tblGrid")
                cols = len(grid.findall(W + "gridCol")) if grid is not None else 0
                if cols == 0:  # no grid: the widest row, spans counted
                    for r in rows:
                        n = 0
                        for tc in r.findall(W + "tc"):
                            span = tc.find(W + "tcPr/" + W + "gridSpan")
                            n += int(span.get(W + "val")) if span is not None else 1
                        cols = max(cols, n)
                out.append("%d %dx%d" % (depth + 1, len(rows), cols))
                walk(child, depth + 1)
            else:
                walk(child, depth)
    walk(root, 0)
else:
    # Tables by nesting depth: a table opens with the first paragraph at its depth and closes
    # at a paragraph of a smaller depth; \row and \nestrow end its rows, \cellx gives the column
    # boundaries (their distinct positions make the columns). The boundaries of nested rows are
    # those inside their \nesttableprops group.
    data = open(path, "rb").read().decode("latin-1")
    tokens = re.finditer(r"\\([a-z]+)(-?\d+)?|([{}])|\\.", data)
    open_tables = []  # [index in out, rows, set of boundaries]
    records = []
    depth = 0      # the depth of the current paragraph
    pending = []   # boundaries of the top-level row being defined
    nest_pending = []  # boundaries of the nested row being defined
    nest_level = None  # the group level of the open \nesttableprops group
    stack = []
    level = 0
    for m in tokens:
        word, num, brace = m.group(1), m.group(2), m.group(3)
        if brace == "{":
            level += 1
            stack.append(depth)
            continue
        if brace == "}":
            if nest_level is not None and level == nest_level:
                nest_level = None
            level -= 1
            depth = stack.pop() if stack else depth
            continue
        if word is None:
            continue
        if word == "pard":
            depth = 0
        elif word == "intbl":
            depth = max(depth, 1)
        elif word == "itap":
            depth = int(num)
        elif word == "nesttableprops":
            nest_level = level
        elif word == "cellx":
            (nest_pending if nest_level is not None else pending).append(int(num))
        elif word in ("par", "cell", "nestcell") or word in ("row", "nestrow"):
            d = depth
            while len(open_tables) > d:
                open_tables.pop()
            while len(open_tables) < d:
                records.append([len(open_tables) + 1, 0, set()])
                open_tables.append(records[-1])
            if word in ("row", "nestrow") and open_tables:
                t = open_tables[-1]
                t[1] += 1
                t[2].update(pending if word == "row" else nest_pending)
            if word == "row":
                pending = []
            elif word == "nestrow":
                nest_pending = []
    out = ["%d %dx%d" % (d, r, len(b)) for d, r, b in records]
print("\n".join(out))
