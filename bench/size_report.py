#!/usr/bin/python3
"""size_report.py EXE MAP: what each part of a linked Windows program costs.

Reads the section table of the PE file EXE and the GNU ld link map MAP that
produced it, and attributes every byte of the file to a part: the program's
own objects, each runtime library, the import tables, the resources, the
relocations, and the headers and padding that are left. The parts add up to
the file's size. Prints a table; measure.py puts the same table, for each
Windows exe, in the benchmark's report.

    size_report.py EXE MAP [EXE MAP ...]
"""
import collections
import os
import re
import sys

import pefile

import report

# The first pattern that matches an input file's path names its part.
PARTS = (
    (r"libstdc\+\+\.a\(cp-demangle\.o\)", "libstdc++: demangler"),
    (r"libstdc\+\+\.a\(vterminate\.o\)", "libstdc++: verbose terminate handler"),
    (r"libstdc\+\+\.a", "libstdc++: the rest"),
    (r"libgcc_eh\.a", "unwinder (libgcc_eh)"),
    (r"libgcc\.a", "libgcc"),
    (r"libwinpthread\.a|libpthread\.a", "winpthread"),
    (r"lib(kernel32|user32|gdi32|comctl32|msvcrt|advapi32|shell32|ole32|oleaut32|uxtheme|comdlg32)\.a\(",
     "import tables"),
    (r"lib(mingw32|mingwex|moldname|msvcrt)\.a|crt2\.o|crtbegin\.o|crtend\.o|dllcrt2\.o", "MinGW C runtime"),
    (r"\.rc\.res$", "resources (form, icon, manifest, version)"),
    (r"/src/|^src/|unit1\.dir|zhmi\.dir", "program: src"),
    (r"components\.dir", "component library: lib"),
    (r"TerminateHandler|RuntimeErrorStrings", "runtime stand-ins: terminate handler, string members"),
    (r"widgetset_win32\.dir|/widgetset/", "widget set: win32"),
    (r"ltrans", "program, library and widget set (LTO)"),
    (r"^dll stuff$", "base relocations"),
)
HEADERS = "headers and padding"
# Parts the Windows programs keep out of their link; the table lists them even
# at zero bytes, so that one coming back shows.
KEPT_OUT = ("libstdc++: demangler", "libstdc++: verbose terminate handler", "winpthread")

INPUT = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$")
OUTPUT = re.compile(r"^(\.\S+)")


def file_sections(path):
    """The file's size and {section name: bytes it occupies in the file} from
    the PE section table."""
    with pefile.PE(path, fast_load=True) as pe:
        sections = {section.Name.rstrip(b"\0").decode("ascii"):
                    min(section.Misc_VirtualSize, section.SizeOfRawData) if section.Misc_VirtualSize
                    else section.SizeOfRawData for section in pe.sections}
    return os.path.getsize(path), sections


def part_of(origin):
    for pattern, part in PARTS:
        if re.search(pattern, origin):
            return part
    return "other: " + os.path.basename(origin)


def map_contributions(path, kept):
    """{part: bytes} of the input sections the map places in the sections kept."""
    parts = collections.Counter()
    section = None
    pending = None
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        output = OUTPUT.match(line)
        if output:
            # PE section names are cut to eight characters in the file.
            section = output.group(1)[:8]
            continue
        if section not in kept:
            continue
        if re.match(r"^ \.\S+$", line):
            pending = line
            continue
        found = INPUT.match(line)
        if found and (found.group(1) or pending):
            size, origin = int(found.group(3), 16), found.group(4).strip()
            if size and not origin.startswith("*") and not re.match(r"^0x|^\[", origin):
                parts[part_of(origin)] += size
        pending = None
    return parts


def attribute(exe, link_map):
    total, sections = file_sections(exe)
    parts = map_contributions(link_map, {name for name, size in sections.items() if size})
    parts[HEADERS] = total - sum(parts.values())
    return total, parts


def markdown_table(columns):
    """A Markdown table of the parts of each (label, total, parts) column, in
    bytes, the largest part of the first column first."""
    names = [part for part, _ in columns[0][2].most_common()]
    names += sorted({part for _, _, parts in columns for part in parts} - set(names))
    names += [part for part in KEPT_OUT if part not in names]
    rows = [[part] + [f"{parts[part]:,}" for _, _, parts in columns] for part in names]
    rows.append(["**total**"] + [f"**{total:,}**" for _, total, _ in columns])
    return report.table(["Part"] + [label for label, _, _ in columns], rows, right=range(1, len(columns) + 1))


def main(paths):
    if not paths or len(paths) % 2:
        sys.exit(__doc__)
    columns = [(exe, *attribute(exe, link_map)) for exe, link_map in zip(paths[::2], paths[1::2])]
    print(markdown_table(columns))


if __name__ == "__main__":
    main(sys.argv[1:])
