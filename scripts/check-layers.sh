#!/usr/bin/env bash
# Fails when a file of src/ includes a header of an area on its own floor or above.
#
# The areas are the folders of src/ (core, grid, assets, terminal, ...); each is
# built as one or more libraries. A library's floor follows from the link order the
# CMakeLists.txt files give: a library that links nothing of the program stands on
# floor 0, any other one floor above the highest library it links (a source it
# compiles in from another folder counts as a link to that folder's library). A
# header stands as high as the highest library of its folder and the folders
# beneath it, because that folder is read as one unit: a model kept beside the
# forms that use it stands with those forms. An include of another area must go
# down to a floor below the including file's library; includes inside one area
# are that area's own business and its link order is checked by the build.
#
# Usage: scripts/check-layers.sh [--floors] [--root DIR]
#   --floors   also prints every library's floor
#   --root     checks the tree at DIR instead of this checkout
set -euo pipefail
root="$(dirname "$0")/.."
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root=$2; shift 2 ;;
    --floors) args+=(--floors); shift ;;
    *) echo "usage: $0 [--floors] [--root DIR]" >&2; exit 2 ;;
  esac
done
cd "$root"
exec python3 - "${args[@]}" <<'PY'
import os
import re
import sys

SRC = "src"
show_floors = "--floors" in sys.argv[1:]
if not os.path.isdir(SRC):
    sys.exit("check-layers: no src/ folder in " + os.getcwd())


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def calls(text, command):
    """The argument lists of every call of command (one level of parentheses)."""
    for m in re.finditer(r"\b%s\s*\(" % re.escape(command), text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield text[m.end():i - 1].split()


def source_path(folder, word):
    """A listed source as a path from the top; None for a variable."""
    if "${" in word:
        return None
    return os.path.normpath(word if word.startswith(SRC + "/") else os.path.join(folder, word))


# --- the targets of src/ and what they link -----------------------------------
targets = {}        # name -> {"dir": folder of its CMakeLists.txt, "links": set, "files": set}
include_roots = [SRC]

def walk(top):
    """The folders under top in a fixed order, with their file names."""
    for folder, folders, files in os.walk(top):
        folders.sort()
        yield folder, sorted(files)


for folder, files in walk(SRC):
    if "CMakeLists.txt" not in files:
        continue
    text = strip_comments(open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read())
    here = lambda word: word.replace("${CMAKE_CURRENT_SOURCE_DIR}", folder) \
                            .replace("${CMAKE_SOURCE_DIR}/", "")
    for args in calls(text, "temvora_add_library"):
        if not args:
            continue
        name, links, sources, mode = args[0], set(), set(), None
        for word in args[1:]:
            if word in ("SOURCES", "DEPS", "NO_UNITY"):
                mode = word
            elif mode == "DEPS":
                links.add(word)
            elif mode == "SOURCES":
                sources.add(source_path(folder, here(word)))
        targets[name] = {"dir": folder, "links": links, "files": sources}
    for command in ("add_library", "add_executable"):
        for args in calls(text, command):
            if not args or args[0] in targets:
                continue
            sources = {source_path(folder, here(w)) for w in args[1:]
                       if w not in ("STATIC", "SHARED", "OBJECT", "INTERFACE")}
            targets[args[0]] = {"dir": folder, "links": set(), "files": sources}
    for args in calls(text, "target_link_libraries"):
        if args and args[0] in targets:
            targets[args[0]]["links"].update(args[1:])
    for args in calls(text, "target_include_directories"):
        for word in args[1:]:
            w = here(word)
            if w.startswith(SRC) and os.path.isdir(w) and w not in include_roots:
                include_roots.append(w)


def owner_dir(path):
    """The folder of the CMakeLists.txt that declares path's library."""
    d = os.path.dirname(path)
    while d.startswith(SRC):
        if any(t["dir"] == d for t in targets.values()):
            return d
        d = os.path.dirname(d)
    return None


# "${TEMVORA_PROGRAM_LIBS}" is every area library: the program stands on them all.
for name, t in targets.items():
    links = set()
    for word in t["links"]:
        if word == "${TEMVORA_PROGRAM_LIBS}":
            links.update(n for n, u in targets.items()
                         if not (u["dir"] + "/").startswith((SRC + "/app/", SRC + "/tools/")))
        elif word in targets and word != name:
            links.add(word)
    # A source compiled in from another folder makes this target stand on that
    # folder's library.
    for f in t["files"]:
        d = owner_dir(f) if f else None
        if d and d != t["dir"]:
            links.update(n for n, u in targets.items() if u["dir"] == d)
    links.discard(name)
    t["links"] = links

floors, visiting = {}, []


def floor(name):
    if name in floors:
        return floors[name]
    if name in visiting:
        cycle = visiting[visiting.index(name):] + [name]
        sys.exit("check-layers: the libraries link in a circle: " + " -> ".join(cycle))
    visiting.append(name)
    floors[name] = 1 + max((floor(n) for n in targets[name]["links"]), default=-1)
    visiting.pop()
    return floors[name]


for name in targets:
    floor(name)


def area(path):
    return path.split("/")[1]


def file_floor(path):
    """The floor of the library a file of src/ is compiled into."""
    d = owner_dir(path)
    if d is None:
        return None
    here = [n for n, t in targets.items() if t["dir"] == d]
    listed = [n for n in here if path in targets[n]["files"]]
    return max(floors[n] for n in (listed or here))


def header_floor(path):
    """The floor a header stands on: the highest library of its folder and below."""
    d = owner_dir(path)
    if d is None:
        return None
    return max(floors[n] for n, t in targets.items()
               if t["dir"] == d or t["dir"].startswith(d + "/"))


# --- the includes ---------------------------------------------------------------
include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
faults = []
for folder, files in walk(SRC):
    for f in files:
        if not f.endswith((".h", ".hpp", ".cpp", ".c")):
            continue
        path = os.path.join(folder, f)
        own = file_floor(path)
        if own is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as lines:
            for number, line in enumerate(lines, 1):
                m = include.match(line)
                if not m:
                    continue
                name = m.group(1)
                candidates = [os.path.join(folder, name)] + [os.path.join(r, name) for r in include_roots]
                target = next((os.path.normpath(c) for c in candidates if os.path.isfile(c)), None)
                if target is None or not target.startswith(SRC + "/") or area(target) == area(path):
                    continue
                high = header_floor(target)
                if high is not None and high >= own:
                    faults.append("%s:%d: includes %s (area %s, floor %d) from floor %d"
                                  % (path, number, name, area(target), high, own))

if show_floors:
    for name in sorted(floors, key=lambda n: (floors[n], n)):
        print("floor %2d  %-16s %s" % (floors[name], name, targets[name]["dir"]))
if faults:
    print("\n".join(faults))
    print("check-layers: %d include(s) of a floor not below the including library" % len(faults))
    sys.exit(1)
print("check-layers: every include of another area goes down (%d libraries)" % len(floors))
PY
