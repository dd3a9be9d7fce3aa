#!/bin/sh
# The Photo Search window with its thumbnails against the same scan without
# the window, in the same run.
#
# On the 2 GiB image of 400 JPEG and PNG pictures that bench/carve.sh uses
# (built in tmpfs when missing), times, from the page cache and best of
# three, `dravel-cli carve --photo` of the whole image and the Photo Search
# window driven headless over it (dravel-bench-photo: from Next until the
# scan has ended and every picture's thumbnail is shown). Prints both, their
# ratio, how many thumbnails were shown while the scan still ran, and the
# most pictures waiting for their thumbnails at once. Target: the window
# within 1.5x the scan alone; every picture carved and shown.
#
# Needs imagemagick, libimage-exiftool-perl, python3, /usr/bin/time, bc.
#
# usage: bench/photo-search.sh [BUILD_DIR] [WORK_DIR (tmpfs)]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
work=${2:-/dev/shm/dravel-carve-bench}
cli="$build/bin/dravel-cli"
window="$build/bin/dravel-bench-photo"
for program in "$cli" "$window"; do
  [ -x "$program" ] || { echo "photo-search.sh: $program is missing; build first" >&2; exit 1; }
done
for tool in python3 /usr/bin/time bc; do
  command -v "$tool" >/dev/null || { echo "photo-search.sh: $tool is missing" >&2; exit 1; }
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
scan_time=$(best "$cli" --images-only --image "$image" carve --photo 0 "$work/out")
python3 bench/carve-image.py check "$truth" "$image" "$work/last.txt" "$work/out" prefix || true
found=$(wc -l < "$work/last.txt")

# The window's own figures: seconds, found, shown, shown while scanning,
# most waiting, deferred, dropped; the best run's are kept.
wb=""
for _ in 1 2 3; do
  rm -rf "$work/out" && mkdir -p "$work/out"
  line=$(QT_QPA_PLATFORM=offscreen /usr/bin/time -f %e -o "$work/time.txt" "$window" "$image" "$work/out" 2>/dev/null) || {
    echo "photo-search.sh: the window did not show every picture: $line" >&2; exit 1; }
  t=$(tail -n 1 "$work/time.txt")
  if [ -z "$wb" ] || [ "$(echo "$t < $wb" | bc)" = 1 ]; then wb=$t; wline=$line; fi
done
set -- $wline

echo "carve --photo (no window):  ${scan_time}s  (${found} files)"
echo "Photo Search window:        ${wb}s  ($(echo "scale=2; $wb / $scan_time" | bc) x the scan alone; from Next to the last thumbnail ${1}s)"
echo "pictures found ${2}, thumbnails shown ${3}, ${4} of them while the scan ran"
echo "most pictures waiting for their thumbnail at once: ${5} (deferred ${6}, dropped ${7})"
