#!/usr/bin/python3
"""pe_check.py EXE x86|x64 --version X.Y.Z [--at-most BYTES]: checks a Windows
program as a file: its machine and PE format, the GUI subsystem, imports from
Windows' own DLLs only, the resources TFORM1, MAINICON and exactly one
manifest, a version resource that names the product, describes the file,
gives the version X.Y.Z and a copyright, Windows' exploit mitigations
(DYNAMIC_BASE, NX_COMPAT, TERMINAL_SERVER_AWARE, and HIGH_ENTROPY_VA for x64)
with no section both writable and executable, and, if asked, its size."""
import argparse
import os
import sys

import pefile

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll",
               "shell32.dll", "ole32.dll", "oleaut32.dll", "uxtheme.dll", "comdlg32.dll", "winspool.drv",
               "ntdll.dll"}
FORMATS = {"x86": (pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"], pefile.OPTIONAL_HEADER_MAGIC_PE, "PE32 (i386)"),
           "x64": (pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"], pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS,
                   "PE32+ (x86-64)")}
RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = (pefile.RESOURCE_TYPE[f"RT_{kind}"]
                                                     for kind in ("RCDATA", "GROUP_ICON", "VERSION", "MANIFEST"))
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
VERSION_STRINGS = ("ProductName", "FileDescription", "FileVersion", "ProductVersion", "LegalCopyright")
GUI = pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]
MITIGATIONS = {arch: {name: pefile.DLL_CHARACTERISTICS[f"IMAGE_DLLCHARACTERISTICS_{name}"] for name in names}
               for arch, names in (("x86", ("DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVER_AWARE")),
                                   ("x64", ("DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVER_AWARE", "HIGH_ENTROPY_VA")))}
SCN_MEM_EXECUTE, SCN_MEM_WRITE = (pefile.SECTION_CHARACTERISTICS[f"IMAGE_SCN_MEM_{access}"]
                                  for access in ("EXECUTE", "WRITE"))


def load(path):
    """The PE file, its imports and resources parsed (pefile), or SystemExit."""
    try:
        pe = pefile.PE(path, fast_load=True)
    except pefile.PEFormatError as error:
        raise SystemExit(f"not a PE file: {error}")
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[f"IMAGE_DIRECTORY_ENTRY_{name}"]
                                           for name in ("IMPORT", "RESOURCE")])
    return pe


def imports(pe):
    return [entry.dll.decode("ascii") for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]


def resources(pe):
    """{type: [(name, count of languages)]} from the resource directory."""
    def key(entry):
        return str(entry.name) if entry.name is not None else entry.id

    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    return {key(kind): [(key(name), len(name.directory.entries)) for name in kind.directory.entries]
            for kind in (root.entries if root else [])}


def version_info(pe):
    """(file version, product version, {name: text}) of the version resource."""
    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        raise ValueError("no fixed file information")
    fixed = pe.VS_FIXEDFILEINFO[0]
    if fixed.Signature != VS_FIXEDFILEINFO_SIGNATURE:
        raise ValueError(f"VS_FIXEDFILEINFO signature {fixed.Signature:#x}")

    def quad(ms, ls):
        return ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF

    strings = {}
    for block in (block for blocks in getattr(pe, "FileInfo", []) for block in blocks):
        for table in getattr(block, "StringTable", []):
            strings.update((name.decode(), value.decode()) for name, value in table.entries.items())
    return (quad(fixed.FileVersionMS, fixed.FileVersionLS), quad(fixed.ProductVersionMS, fixed.ProductVersionLS),
            strings)


def check_version(pe, found, version):
    """Failures of the version resource against the project's version."""
    if not found.get(RT_VERSION):
        return ["no version resource"]
    try:
        file_version, product_version, strings = version_info(pe)
    except (ValueError, UnicodeDecodeError) as error:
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


def check_mitigations(pe, arch):
    """Failures of the exploit mitigations the program must be marked for."""
    failures = [f"not marked {name}" for name, bit in MITIGATIONS[arch].items()
                if not pe.OPTIONAL_HEADER.DllCharacteristics & bit]
    both = SCN_MEM_EXECUTE | SCN_MEM_WRITE
    failures += [f"section {section.Name.rstrip(bytes(1)).decode('ascii', 'replace')} is both writable and executable"
                 for section in pe.sections if section.Characteristics & both == both]
    return failures


def check_format(pe, arch):
    """Failures of the file's machine, format, subsystem and imports."""
    machine, magic, format_name = FORMATS[arch]
    failures = []
    found = (pe.FILE_HEADER.Machine, pe.OPTIONAL_HEADER.Magic)
    if found != (machine, magic):
        failures.append(f"not {format_name}: machine {found[0]:#x}, magic {found[1]:#x}")
    if pe.OPTIONAL_HEADER.Subsystem != GUI:
        failures.append(f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not the GUI subsystem")
    foreign = [dll for dll in imports(pe) if dll.lower() not in SYSTEM_DLLS]
    if foreign:
        failures.append(f"imports DLLs that are not Windows' own: {', '.join(foreign)}")
    return failures


def check_resources(found):
    """Failures of the form, the icon and the manifest among the resources."""
    failures = [f"no resource {name} of type {kind}" for kind, name in ((RT_RCDATA, "TFORM1"), (RT_GROUP_ICON, "MAINICON"))
                if name not in [n for n, _ in found.get(kind, [])]]
    manifests = sum(count for _, count in found.get(RT_MANIFEST, []))
    if manifests != 1:
        failures.append(f"{manifests} manifests instead of one")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("arch", choices=sorted(FORMATS))
    parser.add_argument("--version", required=True, help="the project's version, X.Y.Z")
    parser.add_argument("--at-most", type=int, help="the largest size the file may have, in bytes")
    args = parser.parse_args()
    pe = load(args.exe)
    found = resources(pe)
    failures = check_format(pe, args.arch) + check_resources(found) + check_version(pe, found, args.version)
    failures += check_mitigations(pe, args.arch)
    size = os.path.getsize(args.exe)
    if args.at_most is not None and size > args.at_most:
        failures.append(f"{size:,} bytes, more than {args.at_most:,}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    _, _, strings = version_info(pe)
    print(f"PASS: {FORMATS[args.arch][2]}, GUI, {size:,} bytes, imports {', '.join(imports(pe))}; "
          f"{', '.join(MITIGATIONS[args.arch])}; TFORM1, MAINICON, one manifest; version " +
          "; ".join(f"{name} {strings[name]!r}" for name in VERSION_STRINGS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
