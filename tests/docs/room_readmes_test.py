#!/usr/bin/env python3
"""The face rooms' READMEs (client/faceID/<room>/README.md) list every header
of their room, one line each, as "- `name.h`: <the opening comment's first
sentence, or its first few>", and name only table models that are where
they say.

    room_readmes_test.py <source root>          checks, exit status 1 on a difference
    room_readmes_test.py <source root> --write  writes the header lists anew
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
write = "--write" in sys.argv[2:]
rooms = root / "client" / "faceID"


def opening_comment(header):
    """The header's opening comment as one line, and where its sentences end."""
    words = []
    for line in header.read_text(encoding="utf-8").splitlines():
        if not line.startswith("//"):
            break
        words.append(line[2:].strip())
    text = " ".join(w for w in words if w)
    ends = [m.end() for m in re.finditer(r"\.(?=\s+[A-Z\"(`]|$)", text)] or [len(text)]
    return text, ends


def line_of(header, have):
    """The README's line for a header: the one it has when that is the
    opening comment's first sentences, else the first sentence."""
    text, ends = opening_comment(header)
    lines = ["- `%s`: %s" % (header.name, text[:e]) for e in ends]
    return have if have in lines else lines[0]


def header_list(folder, have):
    return [line_of(h, next((l for l in have if l.startswith("- `%s`: " % h.name)), None))
            for h in sorted(folder.glob("*.h"), key=lambda p: p.name)]


problems = []
for readme in sorted(rooms.glob("*/README.md")):
    room = readme.parent
    rel = readme.relative_to(root)
    text = readme.read_text(encoding="utf-8")
    lines = text.split("\n")
    try:
        start = lines.index("Headers:") + 2
    except ValueError:
        problems.append(f"{rel}: no \"Headers:\" list")
        continue
    end = start
    while end < len(lines) and lines[end].startswith("- "):
        end += 1
    want = header_list(room, lines[start:end])
    if lines[start:end] != want:
        if write:
            lines[start:end] = want
            readme.write_text("\n".join(lines), encoding="utf-8")
        else:
            have = set(lines[start:end])
            for w in want:
                if w not in have:
                    problems.append(f"{rel}: wants the line {w!r}")
            for h in lines[start:end]:
                if h not in want:
                    problems.append(f"{rel}: has the line {h!r}, which its header does not say")
    # "... models are in `folder`: ... `a.h`, `b.h`." names files of that folder.
    for folder, names in re.findall(r" (?:is|are) in `([^`]+)`: (.*)", text):
        for name in re.findall(r"`([^`]+\.h)`", names):
            if not (root / folder / name).is_file():
                problems.append(f"{rel}: {folder}/{name} does not exist")

if problems:
    print("the face rooms' READMEs and their headers differ (room_readmes_test.py <root> --write lists them anew):")
    print("\n".join("  " + p for p in problems))
    sys.exit(1)
print("every room README lists its headers as they open")
