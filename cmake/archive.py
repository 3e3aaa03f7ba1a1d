#!/usr/bin/env python3
"""archive.py OUT EPOCH FILE...: writes OUT, a .zip or a .tar.gz of the FILEs
under their names alone, in the order given. The same files give the same
bytes whoever makes it, wherever and whenever: every entry is dated EPOCH
(seconds since 1970), owned by root, and has the mode 755 if it is a program,
else 644; the archive records no other time, owner or path."""
import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def mode(path):
    return 0o755 if os.access(path, os.X_OK) else 0o644


def write_zip(out, epoch, paths):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in paths:
            entry = zipfile.ZipInfo(os.path.basename(path), time.gmtime(epoch)[:6])
            entry.create_system = 3
            entry.external_attr = (0o100000 | mode(path)) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                archive.writestr(entry, data.read())


def write_tar_gz(out, epoch, paths):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        for path in paths:
            entry = archive.gettarinfo(path, os.path.basename(path))
            entry.mtime, entry.mode = epoch, mode(path)
            entry.uid = entry.gid = 0
            entry.uname = entry.gname = "root"
            with open(path, "rb") as data:
                archive.addfile(entry, data)
    with open(out, "wb") as file, gzip.GzipFile("", "wb", 9, file, mtime=epoch) as compressed:
        compressed.write(buffer.getvalue())


def main():
    out, epoch, paths = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    if out.endswith(".zip"):
        write_zip(out, epoch, paths)
    elif out.endswith(".tar.gz"):
        write_tar_gz(out, epoch, paths)
    else:
        sys.exit(f"archive.py: {out} is neither a .zip nor a .tar.gz")


if __name__ == "__main__":
    main()
