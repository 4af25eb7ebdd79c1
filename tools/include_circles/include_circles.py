#!/usr/bin/env python3
"""Lists circles of #include among the files of a folder.

A folder's files are the sources and headers below it; a quoted include is
followed when it resolves to one of them (next to the including file, then
below each folder above it, then as the unique file of the folder whose path
ends in the included name, which finds include/<name>/ headers). A header
and the source of the same name in the same folder are one unit, so that
a.cpp -> b.h and b.cpp -> a.h is a circle as well as a.h -> b.h -> a.h.

    include_circles.py [--root DIR] [--except SUBFOLDER]... [FOLDER]...

Without FOLDER every top-level folder of the tree is checked. Prints each
circle as 'folder: unit -> unit -> ... -> unit' and exits 1 when there is one.
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SKIPPED_DIRS = {"build", ".git"}


def folder_files(root, folder, skipped):
    files = set()
    for path, dirs, names in os.walk(os.path.join(root, folder)):
        rel = os.path.relpath(path, root)
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and
                         os.path.normpath(os.path.join(rel, d)) not in skipped)
        files.update(os.path.normpath(os.path.join(rel, n)) for n in names if n.endswith(SOURCE_ENDINGS))
    return files


def resolve(name, including, folder, files, by_suffix):
    here = os.path.dirname(including)
    while True:
        candidate = os.path.normpath(os.path.join(here, name))
        if candidate in files:
            return candidate
        if os.path.exists(candidate) or not here:
            # Resolved outside the folder, or nowhere above it.
            break
        here = os.path.dirname(here)
    matches = by_suffix.get(os.path.normpath(name), [])
    return matches[0] if len(matches) == 1 else None


def unit(path):
    return os.path.splitext(path)[0]


def include_graph(root, folder, skipped):
    files = folder_files(root, folder, skipped)
    by_suffix = {}
    for f in files:
        parts = f.split(os.sep)
        for k in range(1, len(parts)):
            by_suffix.setdefault(os.path.join(*parts[k:]), []).append(f)
    graph = {}
    cwd = os.getcwd()
    os.chdir(root)
    try:
        for f in sorted(files):
            with open(f, encoding="utf-8", errors="replace") as src:
                text = src.read()
            edges = graph.setdefault(unit(f), set())
            for name in INCLUDE.findall(text):
                target = resolve(name, f, folder, files, by_suffix)
                if target is not None and unit(target) != unit(f):
                    edges.add(unit(target))
    finally:
        os.chdir(cwd)
    return graph


def strong_components(graph):
    """Tarjan's algorithm, without recursion."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    component.append(top)
                    if top == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return sorted(found)


def shortest_circle(graph, members):
    """One shortest circle through the first member, inside the component."""
    inside = set(members)
    start = members[0]
    previous = {start: None}
    queue = [start]
    for node in queue:
        for child in sorted(graph.get(node, ())):
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return [start] + path[::-1][1:] + [start] if len(path) > 1 else [start, node, start]
            if child in inside and child not in previous:
                previous[child] = node
                queue.append(child)
    return members


def main():
    parser = argparse.ArgumentParser(description="Lists circles of #include inside folders.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--except", dest="skipped", action="append", default=[], metavar="SUBFOLDER",
                        help="leave the files below SUBFOLDER (relative to the root) out")
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    skipped = {os.path.normpath(s) for s in args.skipped}
    folders = args.folders or sorted(
        d for d in os.listdir(root)
        if os.path.isdir(os.path.join(root, d)) and d not in SKIPPED_DIRS and not d.startswith("."))
    circles = 0
    for folder in folders:
        folder = os.path.normpath(folder)
        if not os.path.isdir(os.path.join(root, folder)):
            print(f"{folder}: no such folder", file=sys.stderr)
            return 2
        graph = include_graph(root, folder, skipped)
        for members in strong_components(graph):
            circles += 1
            path = shortest_circle(graph, members)
            others = len(members) - (len(path) - 1)
            more = f" (and {others} more units in the same circle)" if others > 0 else ""
            print(f"{folder}: {' -> '.join(path)}{more}")
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main())
