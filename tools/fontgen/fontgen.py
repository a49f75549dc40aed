#!/usr/bin/env python3
"""Writes the demo's font, font.ttf, and its licence, LICENSE, into OUTDIR.

The font is a Modified Version of Courier Prime Bold from Debian's
fonts-courier-prime package (SIL Open Font License 1.1, Reserved Font Name
"Courier Prime"), renamed Orvalis Mono Bold. It keeps the printable ASCII
glyphs only, with TrueType (quadratic) outlines, scaled so that every glyph
advances exactly 32 pixels at the scroller's size, and vertical metrics that
keep the scroller's descenders on its canvas.

The scroller draws at 32 points and 72 x sqrt(3) DPI: 55.4256 pixels per em,
which the text module hands FreeType as 3547/64 pixels (26.6). With 3547
units per em, FreeType's scale is exactly 1/64 pixel per unit, so an advance
of 2048 units is 32.0 pixels with no rounding anywhere.

Needs Debian's python3-fonttools and fonts-courier-prime; the same input gives
the same bytes.

usage: fontgen.py OUTDIR
"""
import math
import os
import re
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

SOURCE = "/usr/share/fonts/opentype/courier-prime/Courier Prime Bold.otf"
SOURCE_COPYRIGHT = "/usr/share/doc/fonts-courier-prime/copyright"

UNITS_PER_EM = 3547  # round(32 * sqrt(3) * 64)
ADVANCE = 2048       # 32 pixels in 26.6
PRINTABLE = range(0x20, 0x7F)
# Largest distance from the cubic outlines, in font units (0.02 pixel at the
# scroller's size).
MAX_CURVE_ERROR = 1.0

FAMILY = "Orvalis Mono"
STYLE = "Bold"
VERSION = "Version 1.000"
LICENSE_URL = "http://scripts.sil.org/OFL"
OFL_TITLE = "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"


def ofl_text(debian_copyright):
    """The licence text of the "Files: *" paragraph of a Debian copyright file."""
    paragraph = debian_copyright.split("\n\n")[1]
    body = paragraph.split("\nLicense: OFL-1.1\n", 1)[1]
    lines = [line[1:] for line in body.splitlines()]
    return "\n".join("" if line == "." else line for line in lines).strip() + "\n"


def copyright_notice(source_licence):
    """The original's copyright and reserved-name statement, from the first
    paragraph of its licence record, whose commas were turned into line
    breaks: the licence's own form again."""
    notice = ", ".join(source_licence.split("\n\n", 1)[0].split("\n"))
    if "Reserved Font Name" not in notice:
        sys.exit("fontgen: no Reserved Font Name statement in the source's licence record")
    return notice


def licence_record(notice, ofl):
    """The licence as the font's own name record carries it."""
    rule = "-" * len(OFL_TITLE)
    return (f"{notice}\n\nThis Font Software is licensed under the SIL Open Font License, Version 1.1.\n"
            f"This license is copied below, and is also available with a FAQ at:\n{LICENSE_URL}\n\n"
            f"{rule}\n{OFL_TITLE}\n{rule}\n\n{ofl}")


def licence_file(source_version, record):
    return (f"{FAMILY} {STYLE} (font.ttf in this folder)\n\n"
            f"This font is a Modified Version of Courier Prime Bold {source_version}, taken from\n"
            "Debian's fonts-courier-prime package and adapted by tools/fontgen/fontgen.py:\n"
            "only the printable ASCII glyphs are kept, their outlines are made quadratic\n"
            f"and scaled so that every glyph advances {ADVANCE} of {UNITS_PER_EM} units per em,\n"
            "and the vertical metrics are set for the demo's text canvases. \"Courier\n"
            f"Prime\" is a Reserved Font Name, so the Modified Version is named {FAMILY}.\n"
            "Like the original it is licensed under the SIL Open Font License,\n"
            "Version 1.1, copied below; the font carries the same text in its name\n"
            "table.\n\n" + record)


def quadratic_glyphs(source, names, scale):
    """TrueType glyphs of the source's cubic glyphs, scaled by `scale`."""
    glyph_set = source.getGlyphSet()
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(None)
        # CFF outer contours run counter-clockwise, TrueType ones clockwise.
        glyph_set[name].draw(TransformPen(Cu2QuPen(pen, MAX_CURVE_ERROR, reverse_direction=True),
                                          (scale, 0, 0, scale, 0, 0)))
        glyphs[name] = pen.glyph()
    return glyphs


def bounds(glyf, name):
    """(xMin, yMin, xMax, yMax) of a glyph, None for an empty one."""
    glyph = glyf[name]
    glyph.recalcBounds(glyf)
    return (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax) if glyph.numberOfContours else None


def build(source, notice, licence):
    cmap = {code: source.getBestCmap()[code] for code in PRINTABLE}
    order = [".notdef"] + [cmap[code] for code in PRINTABLE]
    # The missing-glyph shape is narrower; it gets the same advance.
    advances = {source["hmtx"][name][0] for name in order[1:]}
    if len(advances) != 1:
        sys.exit(f"fontgen: the source is not monospaced: advances {sorted(advances)}")
    scale = ADVANCE / advances.pop()

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    glyphs = quadratic_glyphs(source, order, scale)
    fb.setupGlyf(glyphs)
    box = {name: bounds(fb.font["glyf"], name) for name in order}
    fb.setupHorizontalMetrics({name: (ADVANCE, box[name][0] if box[name] else 0) for name in order})

    # The engine puts the first baseline one ascent, rounded to a pixel,
    # below the top of the text, and lines one ascent plus descent apart.
    # The ascent covers every letter and digit, so capitals drawn at the top
    # of a canvas stay on it; ascent and descent make one em, so the second
    # line of the credits fits on their canvas and the third lies below it.
    # Some brackets and the grave accent rise a little above the ascent.
    alphanumeric = [cmap[code] for code in PRINTABLE if chr(code).isalnum()]
    ascent = math.ceil(max(box[name][3] for name in alphanumeric))
    descent = UNITS_PER_EM - ascent
    drawn = [b for b in box.values() if b]
    top, bottom = math.ceil(max(b[3] for b in drawn)), math.floor(min(b[1] for b in drawn))
    if -bottom > descent:
        sys.exit(f"fontgen: a glyph reaches {-bottom} units below the baseline, more than the descent {descent}")
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)

    source_os2 = source["OS/2"]
    panose = source_os2.panose
    panose.bWeight = 8  # bold
    panose.bProportion = 9  # monospaced
    fb.setupOS2(version=4, usWeightClass=700, fsType=0,
                fsSelection=1 << 5 | 1 << 7,  # bold, use the typographic metrics
                sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=top, usWinDescent=-bottom,
                sxHeight=math.ceil(box[cmap[ord("x")]][3]), sCapHeight=math.ceil(box[cmap[ord("H")]][3]),
                achVendID="NONE", panose=panose,
                usDefaultChar=0, usBreakChar=0x20, usMaxContext=0)
    fb.setupPost(isFixedPitch=1, underlinePosition=round(source["post"].underlinePosition * scale),
                 underlineThickness=round(source["post"].underlineThickness * scale))
    source_names = source["name"]
    fb.setupNameTable({
        "copyright": notice,
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": f"{FAMILY} {STYLE} {VERSION}",
        "fullName": f"{FAMILY} {STYLE}",
        "version": VERSION,
        "psName": FAMILY.replace(" ", "") + "-" + STYLE,
        "designer": source_names.getDebugName(9),
        "description": f"A Modified Version of Courier Prime Bold for the Orvalis demo: printable ASCII, "
                       f"every glyph {ADVANCE} of {UNITS_PER_EM} units wide.",
        "licenseDescription": licence,
        "licenseInfoURL": LICENSE_URL,
    }, mac=False)
    # No hinting, no kerning (the advances must stay exact) and no request
    # for whole-pixel sizes (flag bit 3), which a hinting rasteriser would
    # follow by rounding the scale.
    fb.updateHead(flags=0x0003, macStyle=1, fontRevision=1.0,
                  created=source["head"].created, modified=source["head"].modified)
    fb.setupMaxp()
    return fb


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    out = argv[1]
    source = TTFont(SOURCE)
    with open(SOURCE_COPYRIGHT, encoding="utf-8") as f:
        ofl = ofl_text(f.read())
    source_version = re.sub(r"^Version\s*", "", source["name"].getDebugName(5)).strip()
    notice = copyright_notice(source["name"].getDebugName(13))
    record = licence_record(notice, ofl)
    fb = build(source, notice, record)
    os.makedirs(out, exist_ok=True)
    fb.save(os.path.join(out, "font.ttf"))
    with open(os.path.join(out, "LICENSE"), "w", encoding="utf-8") as f:
        f.write(licence_file(source_version, record))


if __name__ == "__main__":
    main(sys.argv)
