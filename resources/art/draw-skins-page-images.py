#!/usr/bin/python3
# Draws the images of the options dialog's Skins page into the resource archive
# (resources/zrc/res): the trees' icons (a skin of either kind, the alarm, Today, tooltip and
# tray icon windows, an ordinary window with and without filters, a folder) and the two arrow
# buttons, light and dark. Run it again after changing a value below; the PNGs it writes are
# committed, so the build needs no generator. Needs Debian's python3-cairo:
#   /usr/bin/python3 resources/art/draw-skins-page-images.py
import math

import cairo

from drawing import ACCENT, CARD, INK, WARN, rgb, rounded_rect, save, surface

# Colours of this page's icons besides the shared ones (r, g, b in 0..255).
INK_DARK = (232, 234, 237)
ACCENT_DARK = (90, 155, 255)
OLD = (131, 144, 158)
FOLDER = (214, 170, 70)
STROKE = 1.2
SIZE = 16


def card(cr, colour, x=1.5, y=2.5, w=13, h=11):
    """A window card: a filled title strip over a light body."""
    rounded_rect(cr, x, y, w, h, 2)
    cr.set_source_rgba(*rgb(CARD))
    cr.fill_preserve()
    cr.set_source_rgba(*rgb(colour))
    cr.set_line_width(STROKE)
    cr.stroke()
    cr.rectangle(x + 0.6, y + 0.6, w - 1.2, 3)
    cr.fill()


def icon(name, draw):
    s, cr = surface(SIZE, SIZE)
    draw(cr)
    save(s, "icons/" + name)


def skin(colour):
    def draw(cr):
        # Two cards overlapping: a skin is a set of windows.
        card(cr, colour, 4.5, 1.5, 10, 8)
        card(cr, colour, 1.5, 6.5, 10, 8)
    return draw


def clock(cr):
    cr.arc(8, 8, 6.2, 0, 2 * math.pi)
    cr.set_source_rgba(*rgb(CARD))
    cr.fill_preserve()
    cr.set_source_rgba(*rgb(ACCENT))
    cr.set_line_width(STROKE)
    cr.stroke()
    cr.set_source_rgba(*rgb(INK))
    cr.move_to(8, 8)
    cr.line_to(8, 4)
    cr.move_to(8, 8)
    cr.line_to(11, 9.5)
    cr.stroke()


def date(cr):
    card(cr, ACCENT, 1.5, 2.5, 13, 12)
    cr.set_source_rgba(*rgb(INK))
    for row in range(2):
        for col in range(3):
            cr.rectangle(4 + col * 3, 8 + row * 3, 2, 2)
    cr.fill()


def comment(cr):
    rounded_rect(cr, 1.5, 2.5, 13, 9, 2.5)
    cr.set_source_rgba(*rgb(CARD))
    cr.fill_preserve()
    cr.set_source_rgba(*rgb(ACCENT))
    cr.set_line_width(STROKE)
    cr.stroke()
    cr.move_to(4.5, 11.5)
    cr.line_to(4.5, 14.5)
    cr.line_to(8, 11.5)
    cr.set_source_rgba(*rgb(ACCENT))
    cr.fill()
    cr.set_source_rgba(*rgb(INK))
    for y in (5.5, 8.5):
        cr.move_to(4, y)
        cr.line_to(12, y)
    cr.stroke()


def tray(cr):
    # A panel strip with one lit square: the tray icon.
    rounded_rect(cr, 0.5, 9.5, 15, 5, 1.5)
    cr.set_source_rgba(*rgb(INK))
    cr.fill()
    cr.rectangle(9.5, 10.5, 3, 3)
    cr.set_source_rgba(*rgb(ACCENT_DARK))
    cr.fill()
    card(cr, ACCENT, 3.5, 1.5, 9, 6)


def window(filtered):
    def draw(cr):
        card(cr, ACCENT)
        if filtered:
            # A funnel in the corner: the window shows only some calendars or categories.
            cr.move_to(7, 7)
            cr.line_to(15.5, 7)
            cr.line_to(12.5, 11)
            cr.line_to(12.5, 15)
            cr.line_to(10, 13.5)
            cr.line_to(10, 11)
            cr.close_path()
            cr.set_source_rgba(*rgb(WARN))
            cr.fill_preserve()
            cr.set_source_rgba(*rgb(INK))
            cr.set_line_width(1)
            cr.stroke()
    return draw


def folder(cr):
    cr.move_to(1.5, 4)
    cr.line_to(6, 4)
    cr.line_to(7.5, 5.5)
    cr.line_to(14.5, 5.5)
    cr.line_to(14.5, 13.5)
    cr.line_to(1.5, 13.5)
    cr.close_path()
    cr.set_source_rgba(*rgb(FOLDER))
    cr.fill_preserve()
    cr.set_source_rgba(*rgb(INK, 0.6))
    cr.set_line_width(1)
    cr.stroke()


def arrow(name, pointing_right, colour):
    w, h = 20, 20
    s, cr = surface(w, h)
    cr.set_source_rgba(*rgb(colour))
    cr.set_line_width(2.2)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    if pointing_right:
        cr.move_to(4, 10)
        cr.line_to(15, 10)
        cr.move_to(10.5, 5.5)
        cr.line_to(15, 10)
        cr.line_to(10.5, 14.5)
    else:
        cr.move_to(16, 10)
        cr.line_to(5, 10)
        cr.move_to(9.5, 5.5)
        cr.line_to(5, 10)
        cr.line_to(9.5, 14.5)
    cr.stroke()
    save(s, name)


icon("skin-xml.png", skin(ACCENT))
icon("skin-ini.png", skin(OLD))
icon("clock.png", clock)
icon("date.png", date)
icon("comment.png", comment)
icon("calendar_view_day.png", tray)
icon("application.png", window(False))
icon("application_filtered.png", window(True))
icon("folder.png", folder)
arrow("arrow-left.png", False, INK)
arrow("arrow-right.png", True, INK)
arrow("arrow-left-dark.png", False, INK_DARK)
arrow("arrow-right-dark.png", True, INK_DARK)
