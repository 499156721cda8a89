#!/usr/bin/env python3
"""The Dask example (doc/dask_scan.py) writes, for a tree of every kind of file that holds an
archive among files that hold none, the JSON Lines that `sfxtool scan -r --json` writes, and ends
with the same status. Exits 77 (skipped) with the reason when the sfx module cannot be imported,
Dask's distributed scheduler is missing, or no local cluster starts.

Usage: check_dask_scan.py SFXTOOL EXAMPLE
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77


def skip(reason):
    print("skipped: " + reason)
    return SKIPPED


def run_tool(tool, *args, cwd):
    subprocess.run([tool, *args], cwd=cwd, check=True, capture_output=True)


def dos_program_with(archive):
    # An MZ header for an image of 2 pages with 64 bytes used in the last (576 bytes), then the archive.
    image = bytearray(b"\xcc" * 576)
    image[0:6] = b"MZ\x40\x00\x02\x00"
    return bytes(image) + archive


def make_tree(tool, work):
    os.makedirs(os.path.join(work, "in"))
    with open(os.path.join(work, "in", "a.txt"), "w") as f:
        f.write("hello\n")
    with open(os.path.join(work, "in", "b.dat"), "wb") as f:
        f.write(b"b" * 5000)
    tree = os.path.join(work, "tree")
    for folder in ("m/deep/er", "a", "m/w"):
        os.makedirs(os.path.join(tree, folder))
    run_tool(tool, "create", "tree/m/deep/er/setup", "in/a.txt", "in/b.dat", cwd=work)
    run_tool(tool, "create", "--for", "dos", "--comment", "Gr\u00fc\u00dfe\nfrom us", "tree/Z.jpg",
             "in/a.txt", cwd=work)
    run_tool(tool, "create", "--archive-only", "tree/a.b", "in/a.txt", "in/b.dat", cwd=work)
    with open(os.path.join(tree, "a.b"), "rb") as f:
        archive = f.read()
    with open(os.path.join(tree, "m", "game"), "wb") as f:
        f.write(dos_program_with(archive))
    with open(os.path.join(tree, "a", "found"), "wb") as f:
        f.write(b"j" * 333 + archive)
    with open(os.path.join(os.fsencode(tree), b"caf\xe9.arc"), "wb") as f:
        f.write(archive)
    with open(os.path.join(tree, "m", "w", "cut"), "wb") as f:
        f.write(archive[:-8])
    with open(os.path.join(tree, "notes.txt"), "w") as f:
        f.write("nothing here\n")
    with open(os.path.join(tree, "m", "xterm"), "wb") as f:
        f.write(b"\x1a\x01\x30\x00\x26\x00\x0f\x00\x9d\x01")
    open(os.path.join(tree, "a", "empty"), "w").close()
    shutil.copy(tool, os.path.join(tree, "m", "sfxtool"))
    os.symlink(os.path.join(tree, "a.b"), os.path.join(tree, "link"))


def main():
    tool, example = sys.argv[1], sys.argv[2]
    try:
        import sfx  # noqa: F401
    except ImportError as error:
        return skip("the sfx module cannot be imported (%s)" % error)
    try:
        from dask.distributed import Client, LocalCluster
    except ImportError as error:
        return skip("Dask's distributed scheduler cannot be imported (%s)" % error)
    try:
        with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
            with Client(cluster):
                pass
    except Exception as error:  # whatever keeps a cluster from starting here
        return skip("no local cluster starts (%s)" % error)

    work = tempfile.mkdtemp(prefix="dask-scan-")
    try:
        make_tree(tool, work)
        expected = subprocess.run([tool, "scan", "-r", "--json", "-q", "tree"], cwd=work, capture_output=True)
        written = subprocess.run([sys.executable, example, "--workers", "2", "--batch", "3", "tree"], cwd=work,
                                 capture_output=True)
    finally:
        shutil.rmtree(work)
    if written.stdout != expected.stdout or written.returncode != expected.returncode:
        print("sfxtool scan (status %d):\n%s" % (expected.returncode, expected.stdout.decode("utf-8", "replace")))
        print("the example (status %d):\n%s" % (written.returncode, written.stdout.decode("utf-8", "replace")))
        print(written.stderr.decode("utf-8", "replace"))
        return 1
    lines = expected.stdout.count(b"\n")
    if lines != 7:
        print("the tree should hold 7 archives, scan found %d" % lines)
        return 1
    print("the same %d lines, exit status %d" % (lines, expected.returncode))
    return 0


if __name__ == "__main__":
    sys.exit(main())
