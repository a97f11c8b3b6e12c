#!/usr/bin/python3
# Draws the images of the dialogs' own controls into the resource archive (resources/zrc/res):
# the message box icons, the hover button and bitmap panel pieces, and the pill caps of the
# calendar list. Run it again after changing a value below; the PNGs it writes are committed,
# so the build needs no generator. Needs Debian's python3-cairo:
#   /usr/bin/python3 resources/art/draw-dialog-images.py
import math

import cairo

from drawing import ACCENT, CARD, ERROR, INK, WARN, rgb, rounded_rect, save, surface, themed_icon

# More of our light family's colours (r, g, b in 0..255).
QUESTION = (60, 140, 90)
PILL = (131, 144, 158)
PILL_DARK = (124, 111, 97)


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


# ---- Side bar (hover buttons on a vertical bitmap panel) --------------------------------------
SIDEBAR = (226, 230, 236)
SIDEBAR_EDGE = (200, 205, 213)
BAR_W, BAR_H = 100, 90
ICON_W, ICON_H = 50, 42


SIDEBAR_DARK = (48, 51, 56)
SIDEBAR_EDGE_DARK = (30, 32, 35)


def sidebar_bg(name, top, dark=False):
    """The side bar's background: a flat column with a hairline at its right edge; the top
    variant (under the selected button) carries a soft shadow at its top."""
    s, cr = surface(BAR_W, BAR_H)
    cr.set_source_rgba(*rgb(SIDEBAR_DARK if dark else SIDEBAR))
    cr.paint()
    cr.set_source_rgba(*rgb(SIDEBAR_EDGE_DARK if dark else SIDEBAR_EDGE))
    cr.rectangle(BAR_W - 1, 0, 1, BAR_H)
    cr.fill()
    if top:
        g = cairo.LinearGradient(0, 0, 0, 8)
        g.add_color_stop_rgba(0, 0, 0, 0, 0.18)
        g.add_color_stop_rgba(1, 0, 0, 0, 0)
        cr.set_source(g)
        cr.rectangle(0, 0, BAR_W, 8)
        cr.fill()
    save(s, name)


def draw_general(cr):   # a gear: a ring with eight teeth
    cx, cy = ICON_W / 2, ICON_H / 2
    for i in range(8):
        a = i * math.pi / 4
        cr.move_to(cx + 11 * math.cos(a), cy + 11 * math.sin(a))
        cr.line_to(cx + 16 * math.cos(a), cy + 16 * math.sin(a))
    cr.stroke()
    cr.arc(cx, cy, 11, 0, 2 * math.pi)
    cr.stroke()
    cr.arc(cx, cy, 4, 0, 2 * math.pi)
    cr.stroke()


def draw_calendars(cr):   # a calendar sheet with two rings
    x, y, w, h = 11, 7, 28, 28
    cr.rectangle(x, y, w, h)
    cr.stroke()
    cr.move_to(x, y + 8)
    cr.line_to(x + w, y + 8)
    cr.stroke()
    for rx in (x + 7, x + w - 7):
        cr.move_to(rx, y - 3)
        cr.line_to(rx, y + 3)
        cr.stroke()
    for r in range(2):
        for c in range(3):
            cr.rectangle(x + 5 + c * 7, y + 13 + r * 7, 3, 3)
            cr.fill()


def draw_skins(cr):   # a brush over a window
    cr.rectangle(9, 10, 26, 20)
    cr.stroke()
    cr.move_to(42, 6)
    cr.line_to(26, 26)
    cr.stroke()


def draw_advanced(cr):   # three sliders
    for i, k in enumerate((0.3, 0.7, 0.5)):
        y = 11 + i * 10
        cr.move_to(10, y)
        cr.line_to(40, y)
        cr.stroke()
        cr.arc(10 + 30 * k, y, 3.5, 0, 2 * math.pi)
        cr.fill()


def draw_help(cr):   # a question mark in a ring
    cr.arc(ICON_W / 2, ICON_H / 2, 14, 0, 2 * math.pi)
    cr.stroke()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(18)
    ext = cr.text_extents("?")
    cr.move_to(ICON_W / 2 - ext.width / 2 - ext.x_bearing, ICON_H / 2 - ext.height / 2 - ext.y_bearing)
    cr.show_text("?")


def draw_reset(cr):   # a circular arrow
    cx, cy = ICON_W / 2, ICON_H / 2
    cr.arc(cx, cy, 13, math.pi * 0.25, math.pi * 1.85)
    cr.stroke()
    ex, ey = cx + 13 * math.cos(math.pi * 1.85), cy + 13 * math.sin(math.pi * 1.85)
    cr.move_to(ex - 6, ey - 3)
    cr.line_to(ex + 1, ey)
    cr.line_to(ex - 2, ey + 7)
    cr.stroke()


# ---- The calendar list's source-type pill ------------------------------------------------------
def pill_caps():
    for dark, suffix in ((False, ""), (True, "-dark")):
        colour = PILL_DARK if dark else PILL
        for side in ("left", "right"):
            s, cr = surface(8, 16)
            cx = 8 if side == "left" else 0
            cr.arc(cx, 8, 8, 0, 2 * math.pi)
            cr.set_source_rgba(*rgb(colour))
            cr.fill()
            save(s, "manager-category-%s%s.png" % (side, suffix))


if __name__ == "__main__":
    round_icon("icon-information.png", ACCENT, "i")
    round_icon("icon-question.png", QUESTION, "?")
    round_icon("icon-error.png", ERROR, "\u00d7")
    warning_icon()
    sidebar_bg("button-settings-bg-normal.png", False)
    sidebar_bg("button-settings-bg-top.png", True)
    sidebar_bg("button-settings-bg-normal-dark.png", False, True)
    sidebar_bg("button-settings-bg-top-dark.png", True, True)
    themed_icon("button-settings-general", ICON_W, ICON_H, ACCENT, draw_general)
    themed_icon("button-settings-calendars", ICON_W, ICON_H, ACCENT, draw_calendars)
    themed_icon("button-settings-skins", ICON_W, ICON_H, ACCENT, draw_skins)
    themed_icon("button-settings-advanced", ICON_W, ICON_H, ACCENT, draw_advanced)
    themed_icon("button-settings-help", ICON_W, ICON_H, ACCENT, draw_help)
    themed_icon("button-settings-reset", ICON_W, ICON_H, ERROR, draw_reset)
    pill_caps()
