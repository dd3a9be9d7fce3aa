#!/bin/sh
# Carving speed and exactness against reading the image with dd and against
# foremost, in the same run.
#
# Builds (not committed) a 2 GiB disk image in tmpfs holding 400 JPEG and
# PNG pictures among random bytes: baseline, progressive and camera-style
# JPEGs (Exif with an embedded thumbnail), RGB, palette, grey and 16-bit
# PNGs, one in eight directly after the one before. Then times, from the
# page cache, `dd bs=1M` over the image, `dravel-cli carve` of the JPEG and
# PNG types (as found, and with --trim) into tmpfs, and `foremost -q -t
# jpg,png`. Targets: at most 2x dd, faster than foremost; every picture
# carved with its bytes as a prefix, and exactly with --trim.
#
# Needs imagemagick, libimage-exiftool-perl, foremost, python3, /usr/bin/time.
#
# usage: bench/carve.sh [BUILD_DIR] [WORK_DIR (tmpfs)]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
work=${2:-/dev/shm/dravel-carve-bench}
cli="$build/bin/dravel-cli"
[ -x "$cli" ] || { echo "carve.sh: $cli is missing; build first" >&2; exit 1; }
for tool in foremost python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "carve.sh: $tool is missing" >&2; exit 1; }
done
image="$work/carve.img"
truth="$work/truth.tsv"

bench/make-carve-image.sh "$work"

# best of three wall-clock seconds of a command
best() {
  b=""
  for _ in 1 2 3; do
    rm -rf "$work/out" && mkdir -p "$work/out"
    /usr/bin/time -f %e -o "$work/time.txt" "$@" > "$work/last.txt" 2>/dev/null
    t=$(tail -n 1 "$work/time.txt")
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

cat "$image" > /dev/null  # into the page cache
dd_time=$(best dd if="$image" of=/dev/null bs=1M)
carve_time=$(best "$cli" --images-only --image "$image" carve 0 "$work/out" --types JPG,PNG)
python3 bench/carve-image.py check "$truth" "$image" "$work/last.txt" "$work/out" prefix || true
written=$(du -sm "$work/out" | cut -f1)
trim_time=$(best "$cli" --images-only --image "$image" carve 0 "$work/out" --types JPG,PNG --trim)
python3 bench/carve-image.py check "$truth" "$image" "$work/last.txt" "$work/out" exact || true
trim_written=$(du -sm "$work/out" | cut -f1)
foremost_time=$(best foremost -q -t jpg,png -i "$image" -o "$work/out/f")
python3 bench/carve-image.py foremost "$truth" "$work/out/f"

echo "dd bs=1M:              ${dd_time}s"
echo "carve (as found):      ${carve_time}s  ($(echo "scale=2; $carve_time / $dd_time" | bc) x dd, ${written} MiB written)"
echo "carve --trim:          ${trim_time}s  ($(echo "scale=2; $trim_time / $dd_time" | bc) x dd, ${trim_written} MiB written)"
echo "foremost -q -t jpg,png: ${foremost_time}s  ($(echo "scale=2; $foremost_time / $dd_time" | bc) x dd)"
