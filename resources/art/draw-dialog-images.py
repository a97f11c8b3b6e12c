#!/usr/bin/python3
# Draws the images of the dialogs' own controls into the resource archive (resources/zrc/res):
# the message box icons, the hover button and bitmap panel pieces, and the pill caps of the
# calendar list. Run it again after changing a value below; the PNGs it writes are committed,
# so the build needs no generator. Needs Debian's python3-cairo:
#   /usr/bin/python3 resources/art/draw-dialog-images.py
import math
import os

import cairo

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zrc", "res")

# Our light family's colours (r, g, b in 0..255), as in draw-builtin-images.py.
INK = (28, 31, 36)
CARD = (247, 248, 250)
ACCENT = (45, 127, 249)
WARN = (232, 160, 20)
ERROR = (214, 58, 48)
QUESTION = (60, 140, 90)
PILL = (131, 144, 158)
PILL_DARK = (124, 111, 97)


def rgb(c, a=1.0):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def save(s, name):
    s.write_to_png(os.path.join(OUT, name))


def glyph(cr, text, cx, cy, size):
    """A white bold glyph centred on (cx, cy)."""
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    cr.move_to(cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.show_text(text)


def round_icon(name, colour, text):
    """A filled disc with a white glyph: information, question, error."""
    size = 48
    s, cr = surface(size, size)
    cr.arc(size / 2, size / 2, size / 2 - 2, 0, 2 * math.pi)
    cr.set_source_rgba(*rgb(colour))
    cr.fill_preserve()
    cr.set_line_width(1.5)
    cr.set_source_rgba(0, 0, 0, 0.25)
    cr.stroke()
    glyph(cr, text, size / 2, size / 2, 28)
    save(s, name)


def warning_icon():
    size = 48
    s, cr = surface(size, size)
    cr.move_to(size / 2, 4)
    cr.line_to(size - 3, size - 5)
    cr.line_to(3, size - 5)
    cr.close_path()
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_source_rgba(*rgb(WARN))
    cr.fill_preserve()
    cr.set_line_width(1.5)
    cr.set_source_rgba(0, 0, 0, 0.25)
    cr.stroke()
    glyph(cr, "!", size / 2, size / 2 + 6, 26)
    save(s, "icon-warning.png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    round_icon("icon-information.png", ACCENT, "i")
    round_icon("icon-question.png", QUESTION, "?")
    round_icon("icon-error.png", ERROR, "\u00d7")
    warning_icon()
