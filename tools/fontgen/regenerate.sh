#!/bin/sh
# Makes the tutor's fonts again from the installed X11 bitmap fonts:
#   tools/fontgen/regenerate.sh [OUTDIR]
# writes OUTDIR/screen/font_tables.cpp and OUTDIR/data/Font1.Big, Font2.Big
# (OUTDIR is the repository by default). Needs pcf2bdf, a C++20 compiler and
# the packages xfonts-thai-manop, xfonts-intl-asian and xfonts-base.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$(cd "$here/../.." && pwd)}
fonts=/usr/share/fonts/X11/misc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for f in thai8x20 8x13 8x13B thai24; do
  pcf2bdf -o "$work/$f.bdf" "$fonts/$f.pcf.gz"
done
${CXX:-c++} -std=c++20 -O1 -o "$work/kltt-fontgen" "$here/fontgen.cpp"
mkdir -p "$out/screen" "$out/data"
"$work/kltt-fontgen" "$work/thai8x20.bdf" "$work/8x13.bdf" "$work/8x13B.bdf" "$work/thai24.bdf" "$out"
