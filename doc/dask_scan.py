#!/usr/bin/env python3
"""Scans folder trees on a Dask cluster through the sfx module.

Writes the JSON Lines that `sfxtool scan -r --json FOLDER...` writes for the same trees, in the
same order: one object per file that holds an archive. The walk runs here and is cheap; reading
the files is the work, and it goes to the workers, one task per batch of files.

    python3 doc/dask_scan.py FOLDER... > found.jsonl                 # a local cluster
    python3 doc/dask_scan.py --workers 8 --batch 500 FOLDER...
    python3 doc/dask_scan.py --scheduler tcp://host:8786 FOLDER...   # a cluster already running

On a cluster of several machines every worker must see the folders under the same paths (a
shared file system) and have the sfx module installed.
"""

import argparse
import json
import os
import re
import stat
import sys

import sfx
from dask.distributed import Client, LocalCluster

METHOD_NAMES = {2: "stored", 3: "run", 8: "lzw+run", 9: "lzw", 10: "dict", 11: "window"}


def walk(paths, errors):
    """The regular files named and below the named folders, in sfxtool scan's order: the paths as
    named, each folder's entries by the bytes of their names. Links are never followed and the walk
    stays on the device of the folder it was named with."""
    for path in paths:
        yield from walk_entry(path, None, errors)


def walk_entry(path, device, errors):
    """The path if it is a regular file, the files below it if it is a folder on device (any device
    for a named folder, device None)."""
    try:
        info = os.lstat(path)
    except OSError as error:
        errors.append((path, error.strerror))
        return
    if stat.S_ISREG(info.st_mode):
        yield path
    elif stat.S_ISDIR(info.st_mode) and device in (None, info.st_dev):
        yield from walk_folder(path, info.st_dev, errors)


def walk_folder(folder, device, errors):
    try:
        names = sorted(os.listdir(os.fsencode(folder)))
    except OSError as error:
        errors.append((folder, error.strerror))
        return
    for name in names:
        path = (folder if folder.endswith("/") else folder + "/") + os.fsdecode(name)
        yield from walk_entry(path, device, errors)


def dos_date(date):
    return "%04d-%02d-%02d" % (1980 + (date >> 9), date >> 5 & 0xF, date & 0x1F)


def dos_time(time):
    return "%02d:%02d:%02d" % (time >> 11, time >> 5 & 0x3F, (time & 0x1F) * 2)


def member_object(member):
    ratio = None
    if member.expanded_size:
        ratio = (member.packed_size * 100 + member.expanded_size // 2) // member.expanded_size
    return {
        "name": member.name, "method": member.method,
        "methodName": METHOD_NAMES.get(member.method, "unsupported"),
        "packedSize": member.packed_size, "expandedSize": member.expanded_size, "ratio": ratio,
        "date": dos_date(member.dos_date), "time": dos_time(member.dos_time),
        "crc": "%04X" % member.crc, "comment": member.comment,
    }


def archive_object(path, archive):
    """The object of `sfxtool list --json`, with "path" as scan adds it."""
    return {
        "file": path, "kind": archive.kind, "archiveOffset": archive.offset,
        "selfName": archive.self_name, "comment": archive.comment,
        "members": [member_object(member) for member in archive.members],
        "damage": [damage.text for damage in archive.damage], "path": path,
    }


def json_line(value):
    # A path's bytes that are not UTF-8 are lone surrogates here (surrogateescape); written as
    # \\udcXX escapes they survive, and sfxtool writes them the same way.
    text = json.dumps(value, ensure_ascii=False)
    return re.sub("[\udc80-\udcff]", lambda match: "\\u%04x" % ord(match.group()), text) + "\n"


def scan_batch(paths):
    """Runs on a worker: for each file that holds an archive its JSON line and whether the archive
    is damaged; for each file that cannot be read the message."""
    results = []
    for path in paths:
        try:
            with sfx.open(path) as archive:
                value = archive_object(path, archive)
                results.append(("line", json_line(value), bool(value["damage"])))
        except sfx.NotAnArchive:
            pass
        except (sfx.Error, OSError) as error:
            results.append(("error", "%s: %s" % (path, error), True))
    return results


def batches(paths, size):
    batch = []
    for path in paths:
        batch.append(path)
        if len(batch) == size:
            yield batch
            batch = []
    if batch:
        yield batch


def scan(client, folders, batch_size, out, err):
    """Writes the lines to out in the walk's order; returns the exit status as sfxtool scan's."""
    errors = []
    futures = client.map(scan_batch, list(batches(walk(folders, errors), batch_size)), pure=False)
    status = 0
    for path, message in errors:
        err.write("sfxtool: %s: %s\n" % (path, message))
        status = 2
    for future in futures:
        for kind, text, damaged in future.result():
            if kind == "line":
                out.write(text.encode("utf-8"))
                status = max(status, 1 if damaged else 0)
            else:
                err.write("dask_scan: %s\n" % text)
                status = 2
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folders", nargs="+", metavar="FOLDER")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="local worker processes")
    parser.add_argument("--batch", type=int, default=200, help="files per task")
    parser.add_argument("--scheduler", help="the address of a running scheduler, instead of a local cluster")
    options = parser.parse_args()
    if options.scheduler:
        client = Client(options.scheduler)
    else:
        cluster = LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    with client:
        return scan(client, options.folders, options.batch, sys.stdout.buffer, sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
