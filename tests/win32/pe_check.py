#!/usr/bin/env python3
"""pe_check.py EXE x86|x64: checks a Windows program as a file: its machine
and PE format, the GUI subsystem, imports from Windows' own DLLs only, and
the resources TFORM1, MAINICON and exactly one manifest."""
import struct
import sys

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll",
               "shell32.dll", "ole32.dll", "oleaut32.dll", "uxtheme.dll", "comdlg32.dll", "winspool.drv",
               "ntdll.dll"}
FORMATS = {"x86": (0x14C, 0x10B, "PE32 (i386)"), "x64": (0x8664, 0x20B, "PE32+ (x86-64)")}
RT_RCDATA, RT_GROUP_ICON, RT_MANIFEST = 10, 14, 24
GUI = 2


class Image:
    def __init__(self, data):
        self.data = data
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise SystemExit("not a PE file")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        self.optional = pe + 24
        self.magic = self.u16(self.optional)
        self.subsystem = self.u16(self.optional + 68)
        directories = self.optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        table = self.optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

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
            found[kind] = [(name, len(list(entries(languages)))) for name, languages in entries(names)]
        return found


def main(path, arch):
    machine, magic, format_name = FORMATS[arch]
    image = Image(open(path, "rb").read())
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
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"PASS: {format_name}, GUI, imports {', '.join(image.imports())}; TFORM1, MAINICON, one manifest")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
