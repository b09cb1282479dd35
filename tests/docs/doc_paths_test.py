#!/usr/bin/env python3
"""Every repository path the README and the documents it points to name must exist."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
docs = ["README.md", "client/README.md", "docs/DEMO.md", "docs/LIMITS.md", "bench/README.md", "tests/fuzz/README.md",
        "ZTOnvifs/README.md", "tools/devsim/README.md", "tests/README.md"]
missing = []
for doc in docs:
    path = root / doc
    if not path.exists():
        missing.append(f"{doc} (the document itself)")
        continue
    text = path.read_text(encoding="utf-8")
    words = []
    for span in re.findall(r"`([^`\n]+)`", text):
        words += span.split()
    words += re.findall(r"\]\(([^)\s]+)\)", text)  # links and pictures
    for word in words:
        word = word.strip(".,;:()")
        # Build outputs and home folders exist only after a run; flags and URLs are no paths.
        if "/" not in word or word.startswith(("build/", "~", "-", "http", "<", "/")) or "<" in word:
            continue
        # A path is named from the top of the tree or from the document's folder.
        if not (root / word).exists() and not (path.parent / word).exists():
            missing.append(f"{doc}: {word}")
if missing:
    print("paths named in the documents that do not exist:")
    print("\n".join("  " + m for m in missing))
    sys.exit(1)
print("all named paths exist")
