#!/bin/sh
# Loading a recovery log of 100,000 folders (and 400,000) against building
# the same result as a scan's tree building does, each in a process of its
# own: time and peak memory. Targets: a load under 2 s for 100,000 folders,
# its peak memory within 2x the scan-built result's.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bin/dravel-bench-log"
[ -x "$bench" ] || cmake --build "$build" --target dravel-bench-log
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

for n in 100000 400000; do
  "$bench" make "$n" "$work/bench.zvt"
  size=$(stat -c %s "$work/bench.zvt")
  echo "$n folders: log of $((size / 1024)) KiB"
  "$bench" scan "$n"
  "$bench" load "$work/bench.zvt"
  scan_kib=$(peak "$bench" scan "$n")
  load_kib=$(peak "$bench" load "$work/bench.zvt")
  echo "  peak memory: scan-built $((scan_kib / 1024)) MiB, loaded $((load_kib / 1024)) MiB" \
    "($(awk "BEGIN { printf \"%.2f\", $load_kib / $scan_kib }")x)"
done
