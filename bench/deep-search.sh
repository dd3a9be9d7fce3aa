#!/bin/sh
# Deep Search speed and memory against reading the same range with dd.
#
# Uses the ~2 GiB FAT32 and NTFS disk images of bench/basic-search.sh (made
# there when missing: a quarter and all of ~20,000 files in ~1,000 folders),
# warms the page cache, then times `dravel-cli deep` over the partition
# against `dd bs=1M` over the same sectors in the same run, with peak
# memory. Targets: at most 1.2x the raw read; peak memory under 300 MiB.
# Then the assignment of 100,000 synthetic lost directories to file
# systems (target: under one second).
#
# usage: bench/deep-search.sh [BUILD_DIR] [WORK_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
work=${2:-/tmp/dravel-bench}
cli="$build/bin/dravel-cli"
[ -x "$cli" ] || { echo "deep-search.sh: $cli is missing; build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "deep-search.sh: /usr/bin/time is missing" >&2; exit 1; }
for fill in quarter full; do
  if [ ! -e "$work/fat32-$fill.img" ] || [ ! -e "$work/ntfs-$fill.img" ]; then
    BUILD_ONLY=1 sh bench/basic-search.sh "$build" "$work"
    break
  fi
done

part_sectors=$((2048 * 2048 - 2048))

measure() {  # seconds and peak KiB of a command, output discarded
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
    { cat "$work/stderr.txt" >&2; exit 1; }
  cat "$work/time.txt"
}

run_one() {  # LABEL IMAGE KIND
  cat "$2" >/dev/null  # page cache
  raw=$(measure dd if="$2" of=/dev/null bs=1M skip=1 count=$((part_sectors / 2048)))
  scan=$(measure "$cli" --images-only --image "$2" deep 0 1 --as "$3")
  lines=$("$cli" --images-only --image "$2" deep 0 1 --as "$3" | wc -l)
  set -- "$1" $raw $scan "$lines"
  awk -v l="$1" -v r="$2" -v s="$4" -v m="$5" -v n="$6" 'BEGIN {
    printf "%-14s %8d lines  dd %6.2f s  deep %6.2f s  ratio %5.2f  peak %6.1f MiB\n", l, n, r, s, (r > 0 ? s / r : 0), m / 1024 }'
}

echo "Deep Search of a 2048 MiB disk's partition, against dd bs=1M of the same sectors (page cache):"
for fill in quarter full; do
  run_one "FAT32 $fill" "$work/fat32-$fill.img" FAT32
  run_one "NTFS $fill" "$work/ntfs-$fill.img" NTFS
done
if [ -x "$build/bin/dravel-bench-pairs" ]; then
  "$build/bin/dravel-bench-pairs" 100000
fi
