#!/usr/bin/env python3
"""Builds the carving benchmark's disk image and checks carved files against it.

  carve-image.py make PICTURES_DIR IMAGE TRUTH SIZE_MIB
      lays the pictures (sorted by name) on a disk of random bytes, each at a
      sector boundary, most with a random gap before it and one in eight
      directly after the previous one (the next sector), and writes the truth:
      type, start sector, length, sha256, source name (tab-separated).
  carve-image.py check TRUTH IMAGE CARVE_OUTPUT DEST MODE
      CARVE_OUTPUT holds dravel-cli carve's lines; MODE is "prefix" (each
      picture's bytes begin the file carved at its sector) or "exact". Prints
      how many of the pictures pass; exit 1 unless all do.
  carve-image.py foremost TRUTH FOREMOST_DIR
      how many pictures foremost carved exactly (it names a file by its sector).
"""
import hashlib
import os
import random
import sys

SECTOR = 512


def make(pictures_dir, image, truth, size_mib):
    rng = random.Random(2024)
    names = sorted(n for n in os.listdir(pictures_dir) if n.lower().endswith((".jpg", ".png")))
    size = size_mib * 1024 * 1024
    total = sum(os.path.getsize(os.path.join(pictures_dir, n)) for n in names)
    sectors_left = (size - total) // SECTOR - len(names) - 2048
    mean_gap = max(1, sectors_left // len(names))
    rows = []
    with open(image, "wb") as out:
        out.write(os.urandom(2048 * SECTOR))
        for i, name in enumerate(names):
            data = open(os.path.join(pictures_dir, name), "rb").read()
            if i == 0 or rng.random() >= 0.125:
                gap = rng.randint(1, 2 * mean_gap - 1)
                out.write(os.urandom(gap * SECTOR))
            start = out.tell() // SECTOR
            out.write(data)
            pad = -len(data) % SECTOR
            out.write(os.urandom(pad))
            kind = "JPG" if name.lower().endswith(".jpg") else "PNG"
            rows.append((kind, start, len(data), hashlib.sha256(data).hexdigest(), name))
        left = size - out.tell()
        while left > 0:
            chunk = min(left, 64 << 20)
            out.write(os.urandom(chunk))
            left -= chunk
    with open(truth, "w") as t:
        for row in rows:
            t.write("\t".join(str(x) for x in row) + "\n")


def read_truth(truth):
    rows = []
    for line in open(truth):
        kind, start, length, sha, name = line.rstrip("\n").split("\t")
        rows.append((kind, int(start), int(length), sha, name))
    return rows


def check(truth, image, carve_output, dest, mode):
    carved = {}
    for line in open(carve_output):
        f = line.rstrip("\n").split("\t")
        if len(f) == 7:
            carved.setdefault(int(f[3]), []).append(f)
    good = 0
    bad = []
    for kind, start, length, sha, name in read_truth(truth):
        ok = False
        for f in carved.get(start, []):
            data = open(os.path.join(dest, f[6]), "rb").read()
            part = data if mode == "exact" else data[:length]
            if f[1] == kind and len(part) == length and hashlib.sha256(part).hexdigest() == sha:
                ok = True
        good += ok
        if not ok:
            bad.append(name)
    print("%s: %d of %d pictures%s" % (mode, good, len(read_truth(truth)), (" (not: " + ", ".join(bad[:5]) + ")") if bad else ""))
    return 0 if not bad else 1


def foremost(truth, out_dir):
    files = {}
    for sub in ("jpg", "png"):
        d = os.path.join(out_dir, sub)
        if os.path.isdir(d):
            for n in os.listdir(d):
                files[int(n.split(".")[0].split("_")[0])] = os.path.join(d, n)
    good = 0
    rows = read_truth(truth)
    for kind, start, length, sha, name in rows:
        path = files.get(start)
        if path and hashlib.sha256(open(path, "rb").read()).hexdigest() == sha:
            good += 1
    print("foremost exact: %d of %d pictures" % (good, len(rows)))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    elif command == "check":
        sys.exit(check(*sys.argv[2:7]))
    elif command == "foremost":
        foremost(sys.argv[2], sys.argv[3])
