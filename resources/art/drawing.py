# The drawing helpers our image scripts share (draw-*-images.py import it): where the images
# go, our light family's colours, and the surfaces, pens and shapes every icon is made of.
# Needs Debian's python3-cairo.
import math
import os

import cairo

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zrc", "res")

# Our light family's colours (r, g, b in 0..255).
INK = (28, 31, 36)          # text and outlines
CARD = (247, 248, 250)      # page colour
ACCENT = (45, 127, 249)     # today, selection, links
GOOD = (46, 140, 80)        # adding, done
WARN = (232, 160, 20)
ERROR = (214, 58, 48)       # deleting, errors
MUTED = (110, 118, 129)
MUTED_DARK = (176, 183, 192)   # the muted colour on dark pages


def rgb(c, a=1.0):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def save(s, name):
    """Writes the surface under the archive's res folder (name may hold a sub-folder)."""
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    s.write_to_png(path)


def pen(cr, colour, width):
    cr.set_source_rgba(*rgb(colour))
    cr.set_line_width(width)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def themed_icon(name, w, h, hover, draw, content=None):
    """A line icon in four states: <name>-normal, -hover, -normal-dark and -hover-dark.png,
    drawn in ink (light) or card colour (dark) and in `hover` when hovered. With `content`
    (its side) the drawing is made in a square of that side centred on the image."""
    for state, colour in (("normal", INK), ("hover", hover), ("normal-dark", CARD), ("hover-dark", hover)):
        s, cr = surface(w, h)
        if content:
            cr.translate((w - content) / 2, (h - content) / 2)
        pen(cr, colour, 2.5)
        draw(cr)
        save(s, "%s-%s.png" % (name, state))


def menu_icon(name, draw):
    """A 16 x 16 menu icon, icons/<name>."""
    s, cr = surface(16, 16)
    draw(cr)
    save(s, "icons/" + name)
