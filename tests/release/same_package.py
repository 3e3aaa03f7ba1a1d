"""same_package.py DEB DEB: two packages install the same thing, as the one
CMake's CPack makes and the one dpkg-buildpackage makes from debian/ must: the same
paths, each of the same type, mode, owner and link target, the same bytes in
every file but the programs (which differ by their build flags), and the same
control fields but the installed size, with the same dependencies in any
order. Prints every difference and exits 1 if there is one."""
import hashlib
import io
import subprocess
import sys
import tarfile

# The fields a package's user meets; Installed-Size follows the program's bytes.
FIELDS = ["Package", "Version", "Architecture", "Maintainer", "Section", "Priority",
          "Depends", "Recommends", "Suggests", "Conflicts", "Breaks", "Provides", "Description"]
LISTS = {"Depends", "Recommends", "Suggests", "Conflicts", "Breaks", "Provides"}


def members(deb):
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True, capture_output=True).stdout
    found = {}
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        for m in tar:
            # CPack's archive has no entry for the root itself, which dpkg leaves alone.
            if m.name in (".", "./"):
                continue
            content = tar.extractfile(m).read() if m.isfile() else b""
            digest = "program" if content.startswith(b"\x7fELF") else hashlib.sha256(content).hexdigest()
            found[m.name.lstrip(".").rstrip("/") or "/"] = (
                f"type {m.type.decode()}", f"mode {m.mode:o}", f"owner {m.uid}:{m.gid}",
                f"link {m.linkname}", f"content {digest}")
    return found


def fields(deb):
    control = subprocess.run(["dpkg-deb", "-f", deb] + FIELDS, check=True, capture_output=True, text=True).stdout
    values, name = {}, None
    for line in control.splitlines():
        if line.startswith(" "):
            values[name] += "\n" + line
        else:
            name, _, value = line.partition(": ")
            values[name] = value
    for name in LISTS & values.keys():
        values[name] = ", ".join(sorted(item.strip() for item in values[name].split(",")))
    return values


def differences(kind, first, second):
    for key in sorted(first.keys() | second.keys()):
        a, b = first.get(key), second.get(key)
        if a != b:
            yield f"{kind} {key}:\n  first:  {a}\n  second: {b}"


def main():
    first, second = sys.argv[1:3]
    found = list(differences("path", members(first), members(second)))
    found += differences("field", fields(first), fields(second))
    for difference in found:
        print(difference)
    if found:
        print(f"FAIL: {first} (first) and {second} (second) differ")
        sys.exit(1)
    print(f"{first} and {second} install the same files, modes and dependencies")


if __name__ == "__main__":
    main()
