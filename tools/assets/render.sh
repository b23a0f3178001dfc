#!/usr/bin/env bash
# Regenerates the raster images of the app's asset bundle from the SVG sources
# in this folder and writes them to app/assets/images/.
#
#   Usage:  tools/assets/render.sh            (from anywhere inside the repository)
#
# Needs:   rsvg-convert (Debian/Ubuntu package librsvg2-bin) and ImageMagick `convert`
#          (for the JPEG). Optional: pngquant and optipng, which shrink the PNGs when present.
#          The store badge uses the fonts "Noto Sans" or "DejaVu Sans" (fonts-noto-core /
#          fonts-dejavu-core); any sans-serif font works as a fallback.
#
# Each source `<name>.svg` carries its own pixel size (width/height attributes), so
# `<name>.png` is rendered at exactly that size; background_image.svg becomes a JPEG.
# The vector icons (app/assets/icons/*.svg) are hand-written and used as they are.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/../../app/assets/images"
mkdir -p "$out"

command -v rsvg-convert >/dev/null || { echo "rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }

shrink_png() {
  local f="$1"
  if command -v pngquant >/dev/null; then
    pngquant --force --skip-if-larger --quality 80-98 --speed 1 --strip --output "$f" -- "$f" || true
  fi
  if command -v optipng >/dev/null; then
    optipng -quiet -o5 -strip all "$f" || true
  fi
}

for name in app_logo verified_badge user_placeholder empty camera apple_store_badge; do
  rsvg-convert --format png --output "$out/$name.png" "$here/$name.svg"
  shrink_png "$out/$name.png"
  echo "wrote $out/$name.png"
done

command -v convert >/dev/null || { echo "ImageMagick convert not found" >&2; exit 1; }
tmp="$(mktemp --suffix .png)"
trap 'rm -f "$tmp"' EXIT
rsvg-convert --format png --background-color '#FFFFFF' --output "$tmp" "$here/background_image.svg"
# A touch of noise keeps the smooth gradients from banding once compressed.
convert "$tmp" -attenuate 0.35 +noise Gaussian -strip -interlace Plane \
  -sampling-factor 4:2:0 -quality 82 "$out/background_image.jpg"
echo "wrote $out/background_image.jpg"
