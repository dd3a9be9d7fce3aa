#!/bin/sh
# Builds (when missing) the carving benchmarks' 2 GiB disk image in WORK_DIR:
# carve.img, 400 JPEG and PNG pictures among random bytes (baseline,
# progressive and camera-style JPEGs with an Exif thumbnail; RGB, palette,
# grey and 16-bit PNGs; one in eight directly after the one before), and
# truth.tsv, where each lies (see carve-image.py).
#
# Needs imagemagick, libimage-exiftool-perl, python3.
#
# usage: bench/make-carve-image.sh WORK_DIR
set -eu
cd "$(dirname "$0")/.."
work=$1
for tool in convert exiftool python3; do
  command -v "$tool" >/dev/null || { echo "make-carve-image.sh: $tool is missing" >&2; exit 1; }
done
mkdir -p "$work"
pictures="$work/pictures"
image="$work/carve.img"
truth="$work/truth.tsv"

if [ ! -s "$image" ]; then
  rm -rf "$pictures" && mkdir -p "$pictures"
  echo "making 400 pictures..."
  i=0
  while [ $i -lt 400 ]; do
    w=$((640 + (i * 37) % 1000)); h=$((480 + (i * 53) % 700))
    name=$(printf '%03d' $i)
    # A small fractal blown up: real picture statistics, made quickly.
    src="-seed $i -size 160x120 plasma: -resize ${w}x${h}! -attenuate 0.3 +noise Gaussian"
    case $((i % 8)) in
      0) convert $src -quality 85 "$pictures/$name-baseline.jpg" ;;
      1) convert $src -interlace JPEG -quality 80 "$pictures/$name-progressive.jpg" ;;
      2|3) convert $src -quality 92 "$pictures/$name-camera.jpg"
           convert "$pictures/$name-camera.jpg" -resize 160x120 "$work/thumb.jpg"
           exiftool -q -overwrite_original -JFIF:all= -Make=Kestavine -Model="Bench $i" \
             "-ThumbnailImage<=$work/thumb.jpg" "$pictures/$name-camera.jpg" ;;
      4) convert $src -resize 50% "$pictures/$name-rgb.png" ;;
      5) convert $src -resize 50% -colors 200 PNG8:"$pictures/$name-palette.png" ;;
      6) convert $src -resize 50% -colorspace Gray "$pictures/$name-grey.png" ;;
      7) convert $src -resize 40% -depth 16 "$pictures/$name-16bit.png" ;;
    esac
    i=$((i + 1))
  done
  echo "laying them on a 2 GiB disk..."
  python3 bench/carve-image.py make "$pictures" "$image" "$truth" 2048
fi
