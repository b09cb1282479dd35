#!/usr/bin/env python3
"""The README's layer drawing is the build's: its rows below the pages are
ZT_LAYER_ROWS of cmake/ZtLayers.cmake, top to bottom, and no source of a row
includes a header of a row above it or of a page folder. The model halves of
the page folders (ZT_MODEL_REACH, and what their CMakeLists give
zt_model_sources and zt_subsystem_model) are the model's, as the build has
them.

    layer_drawing_test.py <source root>
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
client = root / "client"
problems = []

# The build's rows.
cmake = (root / "cmake" / "ZtLayers.cmake").read_text(encoding="utf-8")
m = re.search(r"set\(ZT_LAYER_ROWS((?:\s+\"[^\"]*\")+)\s*\)", cmake)
if not m:
    sys.exit("cmake/ZtLayers.cmake sets no ZT_LAYER_ROWS")
rows = [r.split() for r in re.findall(r"\"([^\"]*)\"", m.group(1))]

# The README's drawing: the indented lines under "## Layout" that begin with
# "client/", each a row of folders up to the text beside them.
readme = (root / "README.md").read_text(encoding="utf-8")
layout = readme.split("## Layout", 1)[1].split("\n## ", 1)[0]
drawn = []
for line in layout.splitlines():
    if not line.startswith("    client/") or line.startswith("    client/<"):
        continue
    folders = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0].split()
    drawn.append([f.strip("/").removeprefix("client/") for f in folders])
if drawn != rows:
    problems.append("the README draws the rows %s, cmake/ZtLayers.cmake's ZT_LAYER_ROWS are %s" % (drawn, rows))

# Every include against the rows: a folder's row number, the page folders above all.
row_of = {f: i for i, row in enumerate(rows) for f in row}
model_halves = set()
reach = re.search(r"set\(ZT_MODEL_REACH([^)]*)\)", cmake)
model_halves.update(pathlib.Path(h).name for h in reach.group(1).split() if h.endswith(".h"))
for lists in client.rglob("CMakeLists.txt"):
    text = lists.read_text(encoding="utf-8")
    for block in re.findall(r"(?:set\(model|zt_model_sources\(|zt_subsystem_model\()([^)]*)\)", text):
        model_halves.update(w for w in block.split() if w.endswith(".h"))
folders = [d.name for d in client.iterdir() if d.is_dir()]
where = {}
for d in folders:
    for h in (client / d).rglob("*.h"):
        where.setdefault(h.name, set()).add(d)
for d in folders:
    if d not in row_of:
        continue
    for src in sorted((client / d).rglob("*")):
        if src.suffix not in (".h", ".cpp"):
            continue
        for n, line in enumerate(src.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            inc = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
            if not inc:
                continue
            name = pathlib.Path(inc.group(1)).name
            homes = {"model" if name in model_halves else h for h in where.get(name, set())}
            if not homes or d in homes:
                continue
            # Above when every folder holding that name is above (a page folder is -1).
            if all(row_of.get(h, -1) < row_of[d] for h in homes):
                problems.append("%s:%d includes %s of client/%s, above it" % (
                    src.relative_to(root), n, inc.group(1), "/".join(sorted(homes))))

if problems:
    print("the layer drawing, the build and the includes differ:")
    print("\n".join("  " + p for p in problems))
    sys.exit(1)
print("the README draws the build's rows, and every include runs down")
