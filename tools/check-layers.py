#!/usr/bin/env python3
"""Checks that every #include of the tree's own headers follows the layer map.

    tools/check-layers.py [ROOT] [--table FILE]

ROOT is the top of the tree (default: the folder above this script); the map is FILE
(default: layers.txt beside this script), whose head says how it reads. Every include of a
header that exists in the tree (found beside the including file, else from the top) is
checked; a forbidden one is reported as FILE:LINE with the two units. A table that names a
unit twice, builds on an unknown unit or goes round in a circle is reported too. The exit
status is 0 when everything follows the map, 1 when something does not, 2 on a usage error.
"""

import argparse
import os
import re
import sys

SOURCE = re.compile(r"\.(h|hh|hpp|c|cc|cpp|cxx|inc|ipp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
EVERYTHING = "*"


class Table:
    """The units and what each builds on, read from the table file."""

    def __init__(self, path):
        self.path = path
        self.builds_on = {}  # unit -> [(unit, line)]
        self.line_of = {}
        self.errors = []
        with open(path, encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                self._read_line(text, number)
        self._check_names()
        if not self.errors:
            self._check_circles()
        self._below = {}

    def _read_line(self, text, number):
        text = text.split("#", 1)[0].strip()
        if not text:
            return
        if ":" not in text:
            self.errors.append(f"{self.path}:{number}: a line is 'unit: units it builds on'")
            return
        unit, rest = text.split(":", 1)
        unit = unit.strip().strip("/")
        if unit in self.builds_on:
            self.errors.append(f"{self.path}:{number}: unit '{unit}' is named twice")
            return
        self.builds_on[unit] = [(name.strip("/"), number) for name in rest.split()]
        self.line_of[unit] = number

    def _check_names(self):
        for unit, deps in self.builds_on.items():
            for dep, number in deps:
                if dep != EVERYTHING and dep not in self.builds_on:
                    self.errors.append(f"{self.path}:{number}: unit '{unit}' builds on '{dep}', which is no unit")

    def _check_circles(self):
        state = {}  # unit -> 1 while being visited, 2 when done
        for start in self.builds_on:
            if start in state:
                continue
            path = [start]
            state[start] = 1
            stack = [iter(self._named(start))]
            while stack:
                dep = next(stack[-1], None)
                if dep is None:
                    state[path.pop()] = 2
                    stack.pop()
                elif state.get(dep) == 1:
                    circle = path[path.index(dep):] + [dep]
                    self.errors.append(
                        f"{self.path}:{self.line_of[dep]}: units build on each other in a circle: "
                        + " -> ".join(circle))
                elif dep not in state:
                    state[dep] = 1
                    path.append(dep)
                    stack.append(iter(self._named(dep)))

    def _named(self, unit):
        return [dep for dep, _ in self.builds_on[unit] if dep != EVERYTHING]

    def unit_of(self, folder):
        """The unit a folder (relative to the top, '/' separated) belongs to, or None."""
        while True:
            if folder in self.builds_on:
                return folder
            if not folder:
                return None
            folder = folder.rpartition("/")[0]

    def below(self, unit):
        """Every unit `unit` builds on, directly or through others; None for everything."""
        if unit not in self._below:
            if any(dep == EVERYTHING for dep, _ in self.builds_on[unit]):
                self._below[unit] = None
            else:
                found, todo = set(), self._named(unit)
                while todo:
                    dep = todo.pop()
                    if dep not in found:
                        found.add(dep)
                        todo.extend(self._named(dep))
                self._below[unit] = found
        return self._below[unit]

    def allows(self, unit, other):
        below = self.below(unit)
        return unit == other or below is None or other in below


def sources(root):
    """Every source file below `root`, relative and '/' separated, leaving out hidden folders
    and build trees (folders with a CMakeCache.txt)."""
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".") and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        for name in sorted(files):
            if SOURCE.search(name):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, header):
    """The tree's file that `#include header` in `including` reads, or None for a header of
    the system or a library: beside the including file first, then from the top."""
    for candidate in (os.path.join(os.path.dirname(including), header), header):
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root, table):
    """The findings (texts) and the number of includes of tree headers that were checked."""
    findings, checked = list(table.errors), 0
    if table.errors:
        return findings, checked
    for path in sources(root):
        unit = table.unit_of(os.path.dirname(path))
        if unit is None:
            findings.append(f"{path}:1: its folder belongs to no unit of {table.path}")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                if target is None:
                    continue
                checked += 1
                other = table.unit_of(os.path.dirname(target))
                if other is None:
                    findings.append(f"{path}:{number}: includes {target}, whose folder belongs to no unit")
                elif not table.allows(unit, other):
                    findings.append(f"{path}:{number}: '{unit}' may not include {target} ('{other}')")
    return findings, checked


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Checks the tree's includes against the layer map.")
    parser.add_argument("root", nargs="?", default=os.path.dirname(here), help="the top of the tree")
    parser.add_argument("--table", default=os.path.join(here, "layers.txt"), help="the layer map")
    args = parser.parse_args(argv)
    if not os.path.isdir(args.root) or not os.path.isfile(args.table):
        print(f"check-layers: no tree at {args.root} or no table at {args.table}", file=sys.stderr)
        return 2
    findings, checked = check(args.root, Table(args.table))
    for finding in findings:
        print(finding)
    if findings:
        print(f"check-layers: {len(findings)} finding(s); the layer map is {args.table}", file=sys.stderr)
        return 1
    print(f"check-layers: {checked} includes follow the layer map")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
