#!/usr/bin/env python3
"""Cuts the page's own font from a TrueType font: only the characters that
the page's texts use (every character of the given files, and printable
ASCII), as WOFF. Stops when the font lacks one of the Thai characters.

    page_font.py --font Loma.ttf --out kltt-thai.woff FILE...

The page's font is cut from Loma (Debian package fonts-tlwg-loma-ttf
1:0.7.3-1, /usr/share/fonts/truetype/tlwg/Loma.ttf), GPL-2+ with the font
exception; see platform/web/FONT.md. Needs Debian's python3-fonttools.
"""
import argparse
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--font', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()

    wanted = {chr(c) for c in range(0x20, 0x7f)}
    for name in args.files:
        with open(name, encoding='utf-8') as f:
            wanted |= {c for c in f.read() if c >= ' ' and c != '\x7f'}
    # SARA AM is drawn as NIKHAHIT and SARA AA by the browser's Thai shaper.
    if '\u0e33' in wanted:
        wanted |= {'\u0e4d', '\u0e32'}
    font = TTFont(args.font)
    cmap = font.getBestCmap()
    missing = sorted(c for c in wanted if 0x0e00 <= ord(c) <= 0x0e7f and ord(c) not in cmap)
    if missing:
        sys.exit(f'{args.font} lacks ' + ' '.join(f'U+{ord(c):04X}' for c in missing))
    text = ''.join(sorted(c for c in wanted if ord(c) in cmap))

    options = subset.Options()
    options.flavor = 'woff'
    options.layout_features = ['*']  # the marks' places above and below
    options.name_IDs = ['*']         # the copyright and licence stay in the font
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    font.flavor = 'woff'
    font.save(args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
