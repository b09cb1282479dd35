#!/usr/bin/env python3
"""A shared SDK library exports exactly the functions its public headers declare.

    sdk_exports_test.py <library.so> <include folder>
                        [--objects <o1|o2|...> --ninja <ninja> --build-dir <dir>]

The headers are read on their own (every function declared outside a body,
whatever macro marks it), and the library's dynamic symbols come from
`nm -D --defined-only`. Both lists must be equal, apart from the few symbols
the toolchain itself defines in every shared library and those a library it
links takes from it (the gSOAP runtime's element functions).

The library must also load by itself with every symbol bound at once (a
runtime it links may take symbols from it, as gSOAP's does).

With the library's objects, each header function must also be defined in a
source that includes the header declaring it (ninja's record of the object's
includes): in the product build the objects are compiled with hidden
visibility, and only the header's export macro exports a function there.
"""
import os
import pathlib
import re
import subprocess
import sys

# Defined by the linker or the C runtime in a shared library, never by our code.
RUNTIME = {"_init", "_fini", "_edata", "_end", "__bss_start"}


def declared_functions(folder):
    names = {}
    for header in sorted(pathlib.Path(folder).glob("*.h")):
        text = header.read_text(encoding="utf-8")
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
        text = re.sub(r"//[^\n]*", " ", text)
        lines = []
        in_cplusplus = False
        for line in text.split("\n"):
            stripped = line.strip()
            # The extern "C" braces sit between these lines.
            if stripped.startswith("#ifdef __cplusplus"):
                in_cplusplus = True
                continue
            if in_cplusplus:
                in_cplusplus = not stripped.startswith("#endif")
                continue
            if stripped.startswith("#"):
                continue
            lines.append(line)
        text = "\n".join(lines)
        # Bodies of structs, enums and inline functions end a statement.
        flat, depth = [], 0
        for ch in text:
            if ch == "{":
                if depth == 0:
                    flat.append(";")
                depth += 1
            elif ch == "}":
                depth -= 1
            elif depth == 0:
                flat.append(ch)
        for statement in "".join(flat).split(";"):
            statement = " ".join(statement.split())
            if "(" not in statement or statement.startswith(("typedef", "static", "struct", "enum", "union")):
                continue
            match = re.search(r"([A-Za-z_]\w*)\s*\(", statement)
            if match and not re.match(r"__attribute__|sizeof", match.group(1)):
                names[match.group(1)] = header.resolve()
    return names


def dynamic_symbols(library, which):
    out = subprocess.run(["nm", "-D", which, "--format=posix", library],
                         check=True, capture_output=True, text=True).stdout
    return {line.split()[0].split("@")[0] for line in out.splitlines() if line.strip()}


def taken_by_dependencies(library):
    out = subprocess.run(["ldd", library], check=True, capture_output=True, text=True).stdout
    taken = set()
    for path in re.findall(r"=>\s+(/.+?)\s+\(0x", out):
        taken |= dynamic_symbols(path, "--undefined-only")
    return taken


def load_error(library):
    """Loads the library in a fresh process, its sanitizer runtimes first."""
    out = subprocess.run(["ldd", library], check=True, capture_output=True, text=True).stdout
    runtimes = re.findall(r"=>\s+(/\S*lib(?:asan|ubsan|tsan)\.so[^\s(]*)", out)
    env = dict(os.environ, LD_PRELOAD=" ".join(runtimes), ASAN_OPTIONS="detect_leaks=0")
    probe = "import ctypes, os, sys; ctypes.CDLL(sys.argv[1], mode=os.RTLD_NOW)"
    run = subprocess.run([sys.executable, "-c", probe, str(pathlib.Path(library).resolve())],
                         env=env, capture_output=True, text=True)
    return None if run.returncode == 0 else (run.stderr.strip().splitlines() or ["exit %d" % run.returncode])[-1]


def defined_without_their_header(declared, objects, ninja, build_dir):
    """Header functions whose defining object did not include their header."""
    out = subprocess.run(["nm", "--defined-only", "--format=posix"] + objects,
                         check=True, capture_output=True, text=True).stdout
    defined_in, current = {}, None
    for line in out.splitlines():
        if line.endswith(".o:") or (line.endswith(":") and " " not in line):
            current = line[:-1]
        elif line.strip() and current and line.split()[0] in declared and line.split()[1] in "TW":
            defined_in[line.split()[0]] = str(pathlib.Path(build_dir, current).resolve())
    build = pathlib.Path(build_dir).resolve()
    targets = sorted({str(pathlib.Path(o).relative_to(build)) for o in defined_in.values()})
    out = subprocess.run([ninja, "-C", str(build), "-t", "deps"] + targets,
                         check=True, capture_output=True, text=True).stdout
    includes, current = {}, None
    for line in out.splitlines():
        if line and not line.startswith(" "):
            current = str((build / line.split(":")[0]).resolve())
            includes[current] = set()
        elif line.strip() and current:
            includes[current].add((build / line.strip()).resolve())
    return sorted(name for name, obj in defined_in.items() if declared[name] not in includes.get(obj, set()))


args = sys.argv[1:]
options = dict(zip(args[2::2], args[3::2]))
library, folder = args[0], args[1]
declared = declared_functions(folder)
exported = dynamic_symbols(library, "--defined-only") - RUNTIME
missing = sorted(set(declared) - exported)
extra = sorted(exported - set(declared) - taken_by_dependencies(library))
blind = []
if "--objects" in options:
    blind = defined_without_their_header(declared, options["--objects"].split("|"), options["--ninja"],
                                         options["--build-dir"])
unloadable = load_error(library)
print(f"{library}: {len(exported)} exports, {len(declared)} functions in {folder}")
if unloadable:
    print("does not load by itself: " + unloadable)
if missing:
    print("declared but not exported: " + " ".join(missing))
if extra:
    print("exported beyond the headers: " + " ".join(extra))
if blind:
    print("defined where their header is not included (hidden in the product build): " + " ".join(blind))
sys.exit(1 if missing or extra or blind or unloadable else 0)
