#!/bin/sh
# The partition search over a 64 GiB disk whose table was wiped, against
# reading the same number of single sectors with a bare pread loop.
#
# Builds (not committed) a sparse 64 GiB image with no partition table and
# one FAT32 volume of 40 MiB near its end, on a 1 MiB boundary, then times
# `dravel-cli find-partitions 0` (best of three) and a Python loop that
# preads one 512-byte sector at every 1 MiB boundary of the disk, in the same
# run, and prints both with their ratio and the search's peak memory. The
# search reads every 1 MiB boundary and both cylinder boundaries of each
# cylinder: about 82,000 single-sector reads, the loop 65,536. Target: well
# under a second from the page cache (holes of a sparse file cost no disk
# reads), and a ratio of at most 1: the search's reads cost no more than the
# bare loop's, whose interpreter adds its own cost per read.
#
# Needs dosfstools (mkfs.fat), python3, coreutils and /usr/bin/time.
#
# usage: bench/partition-search.sh [BUILD_DIR] [WORK_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
work=${2:-/tmp/dravel-bench}
cli="$build/bin/dravel-cli"
[ -x "$cli" ] || { echo "partition-search.sh: $cli is missing; build first" >&2; exit 1; }
for tool in mkfs.fat python3 truncate /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "partition-search.sh: $tool is missing" >&2; exit 1; }
done
mkdir -p "$work"

disk="$work/wiped-64g.img"
disk_sectors=$((64 * 1024 * 2048))
volume_sectors=$((40 * 2048))
volume_start=$((disk_sectors - 64 * 2048))   # 64 MiB before the end

if [ ! -e "$disk" ]; then
  rm -f "$disk.part" "$work/volume.img"
  truncate -s $((disk_sectors * 512)) "$disk.part"
  truncate -s $((volume_sectors * 512)) "$work/volume.img"
  mkfs.fat -F 32 -s 1 -h "$volume_start" -n BENCHVOL "$work/volume.img" >/dev/null
  dd if="$work/volume.img" of="$disk.part" bs=1M seek=$((volume_start / 2048)) conv=notrunc,sparse status=none
  rm -f "$work/volume.img"
  mv "$disk.part" "$disk"
fi

# seconds and peak KiB of a command, output discarded
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
    { cat "$work/stderr.txt" >&2; exit 1; }
  cat "$work/time.txt"
}

best_of_three() {
  best='' peak=''
  for _ in 1 2 3; do
    out=$(measure "$@")
    seconds=${out% *}
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds peak=${out#* }
    fi
  done
  echo "$best $peak"
}

found=$("$cli" --images-only --image "$disk" find-partitions 0)
expected=$(printf '0\t1\tFAT32\t%s\t' "$volume_start")
case "$found" in
  "$expected"*) ;;
  *) echo "partition-search.sh: the volume at $volume_start was not found: $found" >&2; exit 1 ;;
esac

search=$(best_of_three "$cli" --images-only --image "$disk" find-partitions 0)
reads=$(best_of_three python3 -c '
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
for sector in range(0, int(sys.argv[2]), 2048):
    os.pread(fd, 512, sector * 512)
' "$disk" "$disk_sectors")

set -- $search $reads
awk -v s="$1" -v m="$2" -v r="$3" -v n=$((disk_sectors / 2048)) 'BEGIN {
  printf "Partition search of a 64 GiB disk (sparse, wiped table, a volume 64 MiB before its end):\n"
  printf "  find-partitions %6.2f s  peak %6.1f MiB\n", s, m / 1024
  printf "  pread loop      %6.2f s  (%d single sectors, one per MiB)\n", r, n
  printf "  ratio           %6.2f\n", (r > 0 ? s / r : 0) }'
