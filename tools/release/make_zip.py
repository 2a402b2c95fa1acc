#!/usr/bin/env python3
"""Writes a zip archive whose bytes depend on the files' contents only.

    python3 tools/release/make_zip.py OUT.zip FOLDER

The archive holds FOLDER under its own name, entries in name order, every entry
dated SOURCE_DATE_EPOCH (UTC), with fixed permissions (0755 for programs and
DLLs, 0644 for the rest) and no owner, host or extra fields.
"""
import os
import sys
import time
import zipfile


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    out, folder = sys.argv[1], sys.argv[2].rstrip("/")
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    # Zip times start in 1980 and have two-second steps.
    stamp = time.gmtime(max(epoch, 315532800))
    date_time = (stamp.tm_year, stamp.tm_mon, stamp.tm_mday, stamp.tm_hour, stamp.tm_min, stamp.tm_sec & ~1)
    base = os.path.basename(folder)
    entries = []
    for parent, dirs, files in os.walk(folder):
        dirs.sort()
        relative = os.path.relpath(parent, os.path.dirname(folder))
        entries.append((relative + "/", None))
        entries.extend((os.path.join(relative, name), os.path.join(parent, name)) for name in files)
    entries.sort()
    with zipfile.ZipFile(out, "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # Unix, so that the permissions below are read
            if path is None:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
                continue
            runnable = os.access(path, os.X_OK) or name.lower().endswith((".exe", ".dll"))
            info.external_attr = (0o100755 if runnable else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    if not entries or entries[0][0] != base + "/":
        print(f"make_zip: {folder} is not a folder", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
