#!/usr/bin/env python3
"""The README's layer drawing is the build's: its rows of the shell and the
page folders are ZT_PAGE_ROWS of cmake/ZtLayers.cmake and its rows below the
pages ZT_LAYER_ROWS, top to bottom, and no source of a row includes a header
of a row above it (the page rows above all the others). The model halves of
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
m = re.search(r"set\(ZT_PAGE_ROWS((?:\s+\"[^\"]*\")+)\s*\)", cmake)
if not m:
    sys.exit("cmake/ZtLayers.cmake sets no ZT_PAGE_ROWS")
page_rows = [r.split() for r in re.findall(r"\"([^\"]*)\"", m.group(1))]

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
# The page rows: the lines indented by six under "client/<page folders>".
drawn_pages = []
for line in layout.split("    client/<", 1)[-1].split("\n    client/", 1)[0].splitlines()[1:]:
    if re.match(r"      \S", line):
        folders = re.split(r"\s{2,}", line.strip(), maxsplit=1)[0].split()
        drawn_pages.append([f.rstrip("/") for f in folders])
if drawn_pages != page_rows:
    problems.append("the README draws the page rows %s, cmake/ZtLayers.cmake's ZT_PAGE_ROWS are %s"
                    % (drawn_pages, page_rows))

# Every include against the rows: a folder's row number, the page rows above
# the others; a file is in the page folder of the longest path that holds it.
all_rows = page_rows + rows
row_of = {f: i for i, row in enumerate(all_rows) for f in row}
homes_by_length = sorted(row_of, key=len, reverse=True)


def folder_of(path):
    rel = path.relative_to(client).as_posix()
    for f in homes_by_length:
        if rel.startswith(f + "/"):
            return f
    return rel.split("/", 1)[0]


model_halves = set()
reach = re.search(r"set\(ZT_MODEL_REACH([^)]*)\)", cmake)
model_halves.update(pathlib.Path(h).name for h in reach.group(1).split() if h.endswith(".h"))
for lists in client.rglob("CMakeLists.txt"):
    text = lists.read_text(encoding="utf-8")
    for block in re.findall(r"(?:set\(model|zt_model_sources\(|zt_subsystem_model\()([^)]*)\)", text):
        model_halves.update(w for w in block.split() if w.endswith(".h"))
where = {}
for h in client.rglob("*.h"):
    where.setdefault(h.name, set()).add(folder_of(h))
for src in sorted(client.rglob("*")):
    if src.suffix not in (".h", ".cpp"):
        continue
    d = folder_of(src)
    if d not in row_of:
        continue
    for n, line in enumerate(src.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        inc = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
        if not inc:
            continue
        name = pathlib.Path(inc.group(1)).name
        homes = {"model" if name in model_halves else h for h in where.get(name, set())}
        if not homes or d in homes:
            continue
        # Above when every folder holding that name is above (a folder of no row is -1).
        if all(row_of.get(h, -1) < row_of[d] for h in homes):
            problems.append("%s:%d includes %s of client/%s, above it" % (
                src.relative_to(root), n, inc.group(1), "/".join(sorted(homes))))

if problems:
    print("the layer drawing, the build and the includes differ:")
    print("\n".join("  " + p for p in problems))
    sys.exit(1)
print("the README draws the build's rows, and every include runs down")
