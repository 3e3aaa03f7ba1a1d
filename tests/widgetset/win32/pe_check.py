#!/usr/bin/env python3
"""pe_check.py EXE x86|x64 --version X.Y.Z [--at-most BYTES]: checks a Windows
program as a file: its machine and PE format, the GUI subsystem, imports from
Windows' own DLLs only, the resources TFORM1, MAINICON and exactly one
manifest, a version resource that names the product, describes the file,
gives the version X.Y.Z and a copyright, Windows' exploit mitigations
(DYNAMIC_BASE, NX_COMPAT, TERMINAL_SERVER_AWARE, and HIGH_ENTROPY_VA for x64)
with no section both writable and executable, and, if asked, its size."""
import argparse
import os
import struct
import sys

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll",
               "shell32.dll", "ole32.dll", "oleaut32.dll", "uxtheme.dll", "comdlg32.dll", "winspool.drv",
               "ntdll.dll"}
FORMATS = {"x86": (0x14C, 0x10B, "PE32 (i386)"), "x64": (0x8664, 0x20B, "PE32+ (x86-64)")}
RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 10, 14, 16, 24
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
VERSION_STRINGS = ("ProductName", "FileDescription", "FileVersion", "ProductVersion", "LegalCopyright")
GUI = 2
MITIGATIONS = {"x86": {"DYNAMIC_BASE": 0x40, "NX_COMPAT": 0x100, "TERMINAL_SERVER_AWARE": 0x8000}}
MITIGATIONS["x64"] = {**MITIGATIONS["x86"], "HIGH_ENTROPY_VA": 0x20}
SCN_MEM_EXECUTE, SCN_MEM_WRITE = 0x20000000, 0x80000000


class Image:
    def __init__(self, data):
        self.data = data
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise SystemExit("not a PE file")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        self.optional = pe + 24
        self.magic = self.u16(self.optional)
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, self.optional + 68)
        directories = self.optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        table = self.optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]
        self.section_flags = {data[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("ascii", "replace"):
                              self.u32(table + 40 * i + 36) for i in range(sections)}
        self.leaves = {}

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def offset(self, rva):
        for size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw
        raise SystemExit(f"address {rva:#x} is in no section")

    def string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imports(self):
        rva = self.directories[1][0]
        names = []
        while rva:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if not (lookup or name or thunks):
                break
            names.append(self.string(name))
            rva += 20
        return names

    def resources(self):
        """{type: [(name, count of languages)]} from the resource directory."""
        if not self.directories[2][0]:
            return {}
        base = self.offset(self.directories[2][0])

        def entries(at):
            named, numbered = struct.unpack_from("<HH", self.data, base + at + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + at + 16 + 8 * i)
                if key & 0x80000000:
                    at_name = base + (key & 0x7FFFFFFF)
                    length = self.u16(at_name)
                    key = self.data[at_name + 2:at_name + 2 + 2 * length].decode("utf-16-le")
                yield key, target & 0x7FFFFFFF

        found = {}
        for kind, names in entries(0):
            found[kind] = []
            for name, languages in entries(names):
                leaves = [leaf for _, leaf in entries(languages)]
                found[kind].append((name, len(leaves)))
                self.leaves[(kind, name)] = [base + leaf for leaf in leaves]
        return found

    def resource_data(self, kind, name):
        """The bytes of the first language of resource (kind, name)."""
        rva, size = struct.unpack_from("<II", self.data, self.leaves[(kind, name)][0])
        at = self.offset(rva)
        return self.data[at:at + size]


def align4(at):
    return (at + 3) & ~3


def version_block(data, at):
    """One block of a VS_VERSIONINFO tree: (key, value, children, length)."""
    length, value_length, text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while key_end < end and data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = align4(key_end + 2)
    if text:
        # Resource compilers disagree on whether the length of a text value
        # counts characters or bytes; the text ends at its NUL either way.
        value = data[value_at:end].decode("utf-16-le", "replace").split("\0")[0] if value_length else ""
        child = align4(value_at + 2 * value_length) if value_length else value_at
    else:
        value = data[value_at:value_at + value_length]
        child = align4(value_at + value_length)
    children = []
    while child < end:
        block = version_block(data, child)
        if not block[3]:
            raise ValueError(f"a block of length 0 in {key!r}")
        children.append(block)
        child = align4(child + block[3])
    return key, value, children, length


def version_info(data):
    """(file version, product version, {name: text}) of a version resource."""
    key, fixed, children, _ = version_block(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise ValueError(f"not a VS_VERSIONINFO block: {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
    if signature != VS_FIXEDFILEINFO_SIGNATURE:
        raise ValueError(f"VS_FIXEDFILEINFO signature {signature:#x}")

    def quad(ms, ls):
        return ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF

    strings = {}
    for block_key, _, tables, _ in children:
        if block_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                strings.update((name, value) for name, value, _, _ in entries)
    return quad(file_ms, file_ls), quad(product_ms, product_ls), strings


def check_version(image, resources, version):
    """Failures of the version resource against the project's version."""
    names = [name for name, _ in resources.get(RT_VERSION, [])]
    if not names:
        return ["no version resource"]
    try:
        file_version, product_version, strings = version_info(image.resource_data(RT_VERSION, names[0]))
    except (ValueError, struct.error, IndexError) as error:
        return [f"unreadable version resource: {error}"]
    expected = tuple(int(part) for part in version.split(".")) + (0,) * (4 - len(version.split(".")))
    failures = [f"{what} {'.'.join(map(str, got))} in the version resource, not {version}"
                for what, got in (("file version", file_version), ("product version", product_version))
                if got != expected]
    for name in VERSION_STRINGS:
        if not strings.get(name, "").strip():
            failures.append(f"version resource has no {name}")
    failures += [f"{name} is {strings[name]!r}, not {version}" for name in ("FileVersion", "ProductVersion")
                 if strings.get(name) and strings[name] != version]
    if strings.get("LegalCopyright") and "copyright" not in strings["LegalCopyright"].lower():
        failures.append(f"LegalCopyright {strings['LegalCopyright']!r} is no copyright notice")
    return failures


def check_mitigations(image, arch):
    """Failures of the exploit mitigations the program must be marked for."""
    failures = [f"not marked {name}" for name, bit in MITIGATIONS[arch].items()
                if not image.dll_characteristics & bit]
    both = SCN_MEM_EXECUTE | SCN_MEM_WRITE
    failures += [f"section {name} is both writable and executable"
                 for name, flags in image.section_flags.items() if flags & both == both]
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("arch", choices=sorted(FORMATS))
    parser.add_argument("--version", required=True, help="the project's version, X.Y.Z")
    parser.add_argument("--at-most", type=int, help="the largest size the file may have, in bytes")
    args = parser.parse_args()
    machine, magic, format_name = FORMATS[args.arch]
    image = Image(open(args.exe, "rb").read())
    failures = []
    if (image.machine, image.magic) != (machine, magic):
        failures.append(f"not {format_name}: machine {image.machine:#x}, magic {image.magic:#x}")
    if image.subsystem != GUI:
        failures.append(f"subsystem {image.subsystem}, not the GUI subsystem")
    foreign = [dll for dll in image.imports() if dll.lower() not in SYSTEM_DLLS]
    if foreign:
        failures.append(f"imports DLLs that are not Windows' own: {', '.join(foreign)}")
    resources = image.resources()
    for kind, name in ((RT_RCDATA, "TFORM1"), (RT_GROUP_ICON, "MAINICON")):
        if name not in [n for n, _ in resources.get(kind, [])]:
            failures.append(f"no resource {name} of type {kind}")
    manifests = sum(count for _, count in resources.get(RT_MANIFEST, []))
    if manifests != 1:
        failures.append(f"{manifests} manifests instead of one")
    failures += check_version(image, resources, args.version)
    failures += check_mitigations(image, args.arch)
    size = os.path.getsize(args.exe)
    if args.at_most is not None and size > args.at_most:
        failures.append(f"{size:,} bytes, more than {args.at_most:,}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    _, _, strings = version_info(image.resource_data(RT_VERSION, resources[RT_VERSION][0][0]))
    print(f"PASS: {format_name}, GUI, {size:,} bytes, imports {', '.join(image.imports())}; "
          f"{', '.join(MITIGATIONS[args.arch])}; TFORM1, MAINICON, one manifest; version " +
          "; ".join(f"{name} {strings[name]!r}" for name in VERSION_STRINGS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
