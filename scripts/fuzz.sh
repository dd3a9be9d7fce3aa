#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a while
# (default 30 seconds), seeded with pieces of the project's disk images.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}
targets="fuzz_partition_walk fuzz_partition_parameters fuzz_partition_search fuzz_fat_directory fuzz_mft_record
  fuzz_fat_search fuzz_ntfs_search fuzz_deep_search fuzz_save_plan fuzz_signature_database fuzz_carve
  fuzz_recovery_log"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDRAVEL_FUZZ=ON -DDRAVEL_TESTS=OFF -DDRAVEL_GUI=OFF -DDRAVEL_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets

seeds=build-fuzz/seeds
rm -rf "$seeds"
for target in $targets; do mkdir -p "$seeds/$target" "build-fuzz/corpus/$target"; done

# slice IMAGE OFFSET LENGTH OUT
slice() { dd if="$1" of="$4" bs=1 skip="$2" count="$3" status=none 2>/dev/null || true; }

for archive in tests/fixtures/images/*.img.xz samples/*.img.xz; do
  [ -e "$archive" ] || continue
  name=$(basename "$archive" .img.xz)
  image="$seeds/$name.img"
  xz -dc "$archive" > "$image"
  # The tables and the first boot sector sit in the first 64 KiB.
  head -c 65536 "$image" > "$seeds/fuzz_partition_walk/$name"
  # A disk's start and its end (where a backup GPT lies), made one small disk.
  { head -c 32768 "$image"; tail -c 32768 "$image"; } > "$seeds/fuzz_partition_search/$name"
  # Directory sectors: a "." entry (name, ten blanks, directory attribute).
  n=0
  for offset in $(grep -obUaP '\.          \x10' "$image" | cut -d: -f1 | head -n 8); do
    slice "$image" "$((offset / 512 * 512))" 2048 "$seeds/fuzz_fat_directory/$name-$n"
    n=$((n + 1))
  done
  # A volume's first 64 KiB after its boot sector: FATs, root, records.
  for offset in $(grep -obUaP 'FAT(16|32)   ' "$image" | cut -d: -f1 | head -n 2); do
    start=$((offset / 512 * 512 + 512))
    slice "$image" "$start" 65536 "$seeds/fuzz_fat_search/$name-$start"
  done
  for offset in $(grep -obUaP 'FILE0' "$image" | cut -d: -f1 | head -n 1); do
    slice "$image" "$((offset / 512 * 512))" 65536 "$seeds/fuzz_ntfs_search/$name"
  done
  # MFT records: "FILE" at a sector start.
  n=0
  for offset in $(grep -obUaP 'FILE0' "$image" | cut -d: -f1 | head -n 24); do
    [ $((offset % 512)) -eq 0 ] || continue
    slice "$image" "$offset" 1024 "$seeds/fuzz_mft_record/$name-$n"
    n=$((n + 1))
  done
  # Pictures: the sectors from a JPEG or PNG header on.
  n=0
  for offset in $(LC_ALL=C grep -obUaP '\xFF\xD8\xFF|\x89PNG' "$image" | cut -d: -f1 | head -n 64); do
    [ $((offset % 512)) -eq 0 ] || continue
    # The first byte chooses trimming and naming; the disk follows.
    { printf '\001'; dd if="$image" bs=512 skip="$((offset / 512))" count=128 status=none; } > "$seeds/fuzz_carve/$name-$n"
    n=$((n + 1))
    [ "$n" -lt 6 ] || break
  done
  # A Deep Search reads a disk from its start: the first 64 KiB of each
  # volume's FAT or MFT area, as its first sectors.
  for seed in "$seeds/fuzz_fat_search/$name"-* "$seeds/fuzz_ntfs_search/$name"; do
    if [ -e "$seed" ]; then cp "$seed" "$seeds/fuzz_deep_search/$(basename "$seed")"; fi
  done
  rm -f "$image"
done
cp resources/*.dll "$seeds/fuzz_signature_database/"
cp tests/unit/golden/*.zvt "$seeds/fuzz_recovery_log/"

for target in $targets; do
  echo "$target: ${seconds}s"
  ./build-fuzz/bin/$target -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    "build-fuzz/corpus/$target" "$seeds/$target" 2>&1 | tail -n 12
done
