#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and running vuemark need.
# Idempotent: only missing packages are installed, and nothing is printed when none is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # engine libraries
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libdeflate-dev liblcms2-dev libhwy-dev
  # WebP, AVIF (decoded by dav1d, encoded by aom), HEIF, JPEG XL and camera raw
  libwebp-dev libavif-dev libheif-dev libjxl-dev libraw-dev
  # desktop
  qt6-base-dev qt6-svg-dev libgl-dev fonts-wqy-microhei
  # the faces the memo layout tests measure with (DejaVu Sans, DejaVu Sans Mono)
  fonts-dejavu-core
  # tests, fuzzing and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth
  # end-to-end test through the accessibility bus: a session bus (dbus-run-session is in dbus-daemon),
  # the AT-SPI bus and registry, the Python client, and pointer moves under Xvfb
  dbus-daemon at-spi2-core python3-pyatspi xdotool
  # outside tools used as oracles and peers
  imagemagick netpbm libtiff-tools giflib-tools libjpeg-turbo-progs libimage-exiftool-perl pngcheck
  hyperfine libvips-tools python3-pil
  # printed PDF files: page count and size, rasterising, embedded images
  poppler-utils
  # desktop integration in a temporary home: default application, desktop entry check, GSettings
  xdg-utils desktop-file-utils libglib2.0-bin gsettings-desktop-schemas
  # colour management: the X11 root window's display profile, and the profile oracles
  libxcb1-dev liblcms2-utils icc-profiles-free colord-data
  # the reference tools of WebP, AVIF, HEIF, JPEG XL, camera raw and SVG
  webp libavif-bin libheif-examples libjxl-tools libraw-bin
  # metafile oracles: LibreOffice exports, wmf2gd (with its fonts), emf2svg-conv and rsvg-convert
  libreoffice-draw libwmf-bin fonts-urw-base35 emf2svg librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
