#!/bin/sh
# Regenerates docs/screenshots/: the main window and the Basic and Deep Search
# windows with the project's disk images attached; a Basic Search of
# sample.img's FAT32 partition while it reads (basic-search-progress.png, its
# reads slowed down so that the estimate shows), its result sorted by date with
# the deleted items marked (basic-search-result.png), and the summary after
# saving its Documents folder (save-summary.png); a finished Deep Search of
# deep-fat32.img, whose boot sectors and root are gone
# (deep-search-result.png), the Signature and Video Search windows before,
# during and after a scan of the sample, and the Photo Search window with its
# thumbnails during and after one; all drawn headless.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target dravel-screenshots dravel_fixture_images
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen build/bin/dravel-screenshots docs/screenshots \
  build/fixtures/sample.img build/fixtures/mbr-mixed.img build/fixtures/gpt-mixed.img \
  build/fixtures/deep-fat32.img
