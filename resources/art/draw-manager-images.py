#!/usr/bin/python3
# Draws the manager window's images into the resource archive (resources/zrc/res): the icons of
# its tool buttons (32 x 32) and of its Events and Tasks buttons (50 x 42, as the side bar
# buttons of the other dialogs), each normal and hovered, for light and dark themes. The PNGs
# it writes are committed, so the build needs no generator. Needs Debian's python3-cairo:
#   /usr/bin/python3 resources/art/draw-manager-images.py
import math
import os

import cairo

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zrc", "res")

# Our light family's colours, as in draw-dialog-images.py.
INK = (28, 31, 36)
CARD = (247, 248, 250)
ACCENT = (45, 127, 249)
ERROR = (214, 58, 48)


def rgb(c):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 1.0)


def icon(name, w, h, colour, draw):
    for state, col in (("normal", INK), ("hover", colour), ("normal-dark", CARD), ("hover-dark", colour)):
        s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        cr = cairo.Context(s)
        cr.translate((w - 32) / 2, (h - 32) / 2)
        cr.set_source_rgba(*rgb(col))
        cr.set_line_width(2.5)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        draw(cr)
        s.write_to_png(os.path.join(OUT, "%s-%s.png" % (name, state)))


def page(cr, x=8, y=5, w=16, h=22):
    cr.rectangle(x, y, w, h)
    cr.stroke()


def draw_original(cr):   # a page with lines
    page(cr)
    for y in (12, 17, 22):
        cr.move_to(12, y)
        cr.line_to(20, y)
    cr.stroke()


def draw_current(cr):   # a clock
    cr.arc(16, 16, 11, 0, 2 * math.pi)
    cr.stroke()
    cr.move_to(16, 9)
    cr.line_to(16, 16)
    cr.line_to(21, 19)
    cr.stroke()


def draw_upcoming(cr):   # an arrow to the right, out of a bar
    cr.move_to(6, 8)
    cr.line_to(6, 24)
    cr.move_to(11, 16)
    cr.line_to(26, 16)
    cr.move_to(20, 10)
    cr.line_to(26, 16)
    cr.line_to(20, 22)
    cr.stroke()


def draw_sort(cr):   # three bars of falling length
    for i, length in enumerate((20, 14, 8)):
        cr.move_to(6, 9 + 7 * i)
        cr.line_to(6 + length, 9 + 7 * i)
    cr.stroke()


def draw_add(cr):
    cr.move_to(16, 6)
    cr.line_to(16, 26)
    cr.move_to(6, 16)
    cr.line_to(26, 16)
    cr.stroke()


def draw_edit(cr):   # a pencil
    cr.move_to(8, 24)
    cr.line_to(10, 18)
    cr.line_to(22, 6)
    cr.line_to(26, 10)
    cr.line_to(14, 22)
    cr.close_path()
    cr.stroke()


def draw_delete(cr):
    cr.move_to(8, 8)
    cr.line_to(24, 24)
    cr.move_to(24, 8)
    cr.line_to(8, 24)
    cr.stroke()


def draw_copy(cr):   # two pages
    page(cr, 6, 5, 14, 18)
    page(cr, 12, 10, 14, 18)


def draw_move(cr):   # a page and an arrow
    page(cr, 5, 5, 13, 18)
    cr.move_to(14, 24)
    cr.line_to(27, 24)
    cr.move_to(23, 20)
    cr.line_to(27, 24)
    cr.line_to(23, 28)
    cr.stroke()


def draw_change(cr):   # an asterisk
    for i in range(3):
        a = i * math.pi / 3
        cr.move_to(16 - 10 * math.cos(a), 16 - 10 * math.sin(a))
        cr.line_to(16 + 10 * math.cos(a), 16 + 10 * math.sin(a))
    cr.stroke()


def draw_events(cr):   # a calendar sheet
    cr.rectangle(4, 6, 24, 22)
    cr.stroke()
    cr.move_to(4, 12)
    cr.line_to(28, 12)
    cr.move_to(10, 3)
    cr.line_to(10, 8)
    cr.move_to(22, 3)
    cr.line_to(22, 8)
    cr.stroke()
    for x in (9, 16, 23):
        for y in (17, 23):
            cr.rectangle(x - 1, y - 1, 2, 2)
    cr.fill()


def draw_tasks(cr):   # a box with a tick
    cr.rectangle(5, 5, 22, 22)
    cr.stroke()
    cr.move_to(10, 16)
    cr.line_to(15, 21)
    cr.line_to(23, 10)
    cr.stroke()


if __name__ == "__main__":
    for name, draw, colour in (("original", draw_original, ACCENT), ("current", draw_current, ACCENT),
                               ("upcoming", draw_upcoming, ACCENT), ("sort", draw_sort, ACCENT),
                               ("add", draw_add, ACCENT), ("edit", draw_edit, ACCENT),
                               ("delete", draw_delete, ERROR), ("copy", draw_copy, ACCENT),
                               ("move", draw_move, ACCENT), ("change", draw_change, ACCENT)):
        icon("toolbutton-" + name, 32, 32, colour, draw)
    icon("button-manager-events", 50, 42, ACCENT, draw_events)
    icon("button-manager-tasks", 50, 42, ACCENT, draw_tasks)
