#!/bin/sh
# Hostile disks: what a damaged FAT costs the listing and the save.
#
#  - `dravel-cli basic` of a 128 MiB FAT32 volume whose every directory
#    chain runs on to the volume's end (2,000 folders, 10,000 files),
#    against `dd bs=1M` of the partition's bytes in the same run. Target:
#    under 1 second.
#  - `dravel-cli save` of a 33 MB FAT32 volume holding 20,000 folders each
#    inside the one before (one small file in each), against `cp -r` of the
#    saved tree in the same run, with peak memory. Target: under 5 seconds
#    and 200 MiB.
#
# Both images are written by dravel-bench-hostile-images (not committed).
# Times are the best of three, from the page cache; the saves go to
# SAVE_DIR (default /dev/shm, so that the disk's own speed at making and
# removing 20,000 folders is not what is measured).
#
# usage: bench/hostile.sh [BUILD_DIR] [WORK_DIR (default BUILD_DIR/bench-hostile)] [SAVE_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
work=${2:-$build/bench-hostile}
saves=${3:-/dev/shm}
cli="$build/bin/dravel-cli"
images="$build/bin/dravel-bench-hostile-images"
for tool in "$cli" "$images"; do
  [ -x "$tool" ] || { echo "hostile.sh: $tool is missing; build first" >&2; exit 1; }
done
command -v /usr/bin/time >/dev/null || { echo "hostile.sh: /usr/bin/time is missing" >&2; exit 1; }
[ -d "$saves" ] && [ -w "$saves" ] || saves=$work
mkdir -p "$work"
[ -e "$work/nested.img" ] && [ -e "$work/chains.img" ] || "$images" "$work"
out="$saves/dravel-hostile-saved" copy="$saves/dravel-hostile-copied"

# seconds and peak KiB of a command, output discarded
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" ||
    { cat "$work/stderr.txt" >&2; exit 1; }
  cat "$work/time.txt"
}

# The best of three runs (the machine may be shared): the shortest time
# and the largest peak; CLEAN runs before each.
best() {  # CLEAN COMMAND...
  clean=$1 && shift
  times=""
  for _ in 1 2 3; do
    sh -c "$clean"
    times="$times$(measure "$@")
"
  done
  printf '%s' "$times" | sort -n | awk 'NR == 1 { t = $1 } $2 > m { m = $2 } END { print t, m }'
}

# The partition's first sector and sector count, as the command line lists them.
partition() { "$cli" --images-only --image "$1" partitions | awk -F '\t' 'NR == 1 { print $4, $5 - $4 }'; }

cat "$work/chains.img" "$work/nested.img" >/dev/null  # page cache
set -- $(partition "$work/chains.img")
list=$(best true "$cli" --images-only --image "$work/chains.img" basic 0 1)
dd=$(best true dd if="$work/chains.img" of=/dev/null bs=1M iflag=skip_bytes,count_bytes skip=$(($1 * 512)) count=$(($2 * 512)))
set -- $list $dd
awk -v t="$1" -v m="$2" -v d="$3" 'BEGIN {
  printf "basic, 128 MiB volume, chains to its end: %5.2f s (target < 1 s), %4.1fx dd of the partition (%5.2f s), peak %5.1f MiB\n",
    t, (d > 0 ? t / d : 0), d, m / 1024 }'

save=$(best "rm -rf '$out' && mkdir -p '$out'" "$cli" --images-only --image "$work/nested.img" save 0 1 "$out")
folders=$(find "$out" -type d | wc -l)
files=$(find "$out" -type f | wc -l)
cp=$(best "rm -rf '$copy'" cp -r "$out" "$copy")
rm -rf "$out" "$copy"
set -- $save $cp
awk -v t="$1" -v m="$2" -v c="$3" -v cm="$4" -v d="$folders" -v f="$files" 'BEGIN {
  printf "save, 20,000 nested folders: %5.2f s (target < 5 s), peak %5.1f MiB (target < 200 MiB); %d folders, %d files; %4.1fx cp -r of the saved tree (%5.2f s, peak %4.1f MiB)\n",
    t, m / 1024, d - 1, f, (c > 0 ? t / c : 0), c, cm / 1024 }'
