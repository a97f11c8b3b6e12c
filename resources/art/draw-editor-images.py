#!/usr/bin/python3
# Draws the images of the event and task editors into the resource archive (resources/zrc/res):
# the page buttons of the editor's side bar, the add-alarm, link-dates, speaker and remove
# buttons, the information bar's icon and the icons of the editor's File and Template menus.
# Run it again after changing a value below; the PNGs it writes are committed, so the build
# needs no generator. Needs Debian's python3-cairo: /usr/bin/python3 resources/art/draw-editor-images.py
import math

from drawing import (ACCENT, CARD, ERROR, GOOD, INK, MUTED, MUTED_DARK, WARN, menu_icon, pen, rgb, save, surface,
                     themed_icon)

ICON_W, ICON_H = 50, 42    # the side bar's icons


# ---- The side bar's page buttons -----------------------------------------------------------

def side_icon(name, draw):
    themed_icon(name, ICON_W, ICON_H, ACCENT, draw)


def draw_general(cr):   # a sheet with lines of text
    cr.rectangle(14, 6, 22, 30)
    cr.stroke()
    for y in (14, 20, 26):
        cr.move_to(19, y)
        cr.line_to(31, y)
        cr.stroke()


def draw_additional(cr):   # a sheet with a plus
    cr.rectangle(12, 6, 22, 30)
    cr.stroke()
    cr.move_to(36, 22)
    cr.line_to(36, 34)
    cr.move_to(30, 28)
    cr.line_to(42, 28)
    cr.stroke()


def draw_recurrence(cr):   # two arrows going round
    cx, cy, r = ICON_W / 2, ICON_H / 2, 12
    for start in (0.15, 1.15):
        cr.arc(cx, cy, r, math.pi * start, math.pi * (start + 0.75))
        cr.stroke()
        a = math.pi * (start + 0.75)
        ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
        tangent = a + math.pi / 2
        for side in (-0.6, 0.6):
            cr.move_to(ex, ey)
            cr.line_to(ex - 6 * math.cos(tangent + side), ey - 6 * math.sin(tangent + side))
        cr.stroke()


# ---- Buttons of the fields --------------------------------------------------------------------

def add_alarm(name, colour):   # a bell with a plus
    s, cr = surface(24, 24)
    pen(cr, colour, 1.8)
    cr.move_to(5, 17)
    cr.curve_to(7, 15, 6, 6, 12, 5)
    cr.curve_to(18, 6, 17, 15, 19, 17)
    cr.close_path()
    cr.stroke()
    cr.arc(12, 19, 2, 0, math.pi)
    cr.stroke()
    pen(cr, GOOD, 2)
    cr.move_to(19, 2)
    cr.line_to(19, 9)
    cr.move_to(15.5, 5.5)
    cr.line_to(22.5, 5.5)
    cr.stroke()
    save(s, name)


def link(name, closed, colour):   # two chain links, apart when open
    s, cr = surface(16, 44)
    pen(cr, colour, 1.8)
    gap = 0 if closed else 5
    for top in (6 - gap / 2, 22 + gap / 2):
        cr.new_sub_path()
        cr.arc(8, top + 4, 4, math.pi, 2 * math.pi)
        cr.arc(8, top + 12, 4, 0, math.pi)
        cr.close_path()
        cr.stroke()
    if closed:
        cr.move_to(8, 17)
        cr.line_to(8, 27)
        cr.stroke()
    save(s, name)


def speaker():   # filled in the page colour and outlined in ink, so it reads on light and dark
    s, cr = surface(16, 16)
    cr.move_to(2, 6)
    cr.line_to(5, 6)
    cr.line_to(9, 2)
    cr.line_to(9, 14)
    cr.line_to(5, 10)
    cr.line_to(2, 10)
    cr.close_path()
    cr.set_source_rgba(*rgb(CARD))
    cr.fill_preserve()
    pen(cr, INK, 1.5)
    cr.stroke()
    for colour, width in ((CARD, 3.5), (INK, 1.5)):
        pen(cr, colour, width)
        cr.arc(9, 8, 4, -math.pi / 3, math.pi / 3)
        cr.stroke()
    save(s, "speaker.png")


def remove():   # a red cross
    s, cr = surface(16, 16)
    pen(cr, ERROR, 2)
    cr.move_to(4, 4)
    cr.line_to(12, 12)
    cr.move_to(12, 4)
    cr.line_to(4, 12)
    cr.stroke()
    save(s, "remove.png")


def information():   # a blue disc with an i
    s, cr = surface(16, 16)
    cr.arc(8, 8, 7, 0, 2 * math.pi)
    cr.set_source_rgba(*rgb(ACCENT))
    cr.fill()
    pen(cr, CARD, 2)
    cr.move_to(8, 7)
    cr.line_to(8, 12)
    cr.stroke()
    cr.arc(8, 4.5, 1.2, 0, 2 * math.pi)
    cr.fill()
    save(s, "icons/information.png")


# ---- The File menu's icons (16 x 16) ------------------------------------------------------------

def disk(cr, plus=False):
    pen(cr, ACCENT, 1.4)
    cr.rectangle(2, 2, 12, 12)
    cr.stroke()
    cr.rectangle(5, 2, 6, 4)
    cr.stroke()
    cr.rectangle(4.5, 9, 7, 5)
    cr.stroke()
    if plus:
        pen(cr, GOOD, 2)
        cr.move_to(13, 9)
        cr.line_to(13, 15)
        cr.move_to(10, 12)
        cr.line_to(16, 12)
        cr.stroke()


def printer(cr):   # filled in the page colour and outlined in ink, so it reads on light and dark
    for x, y, w, h in ((4, 2, 8, 4), (2, 6, 12, 6), (4, 10, 8, 4)):
        cr.rectangle(x, y, w, h)
        cr.set_source_rgba(*rgb(CARD))
        cr.fill_preserve()
        pen(cr, INK, 1.4)
        cr.stroke()


def delete(cr):   # a bin
    pen(cr, ERROR, 1.4)
    cr.move_to(3, 4)
    cr.line_to(13, 4)
    cr.move_to(6, 4)
    cr.line_to(6, 2.5)
    cr.line_to(10, 2.5)
    cr.line_to(10, 4)
    cr.stroke()
    cr.move_to(4, 4)
    cr.line_to(5, 14)
    cr.line_to(11, 14)
    cr.line_to(12, 4)
    cr.stroke()


def tick(cr):
    pen(cr, GOOD, 2)
    cr.move_to(3, 8.5)
    cr.line_to(6.5, 12)
    cr.line_to(13, 4)
    cr.stroke()


def cross(cr):
    pen(cr, ERROR, 2)
    cr.move_to(4, 4)
    cr.line_to(12, 12)
    cr.move_to(12, 4)
    cr.line_to(4, 12)
    cr.stroke()


# ---- The Template menu's icons (16 x 16): a brick, and what is done with it ---------------------

def brick(cr, small=False):
    w, h = (9, 6) if small else (12, 8)
    pen(cr, WARN, 1.3)
    cr.rectangle(2, 2.5, w, h)
    cr.stroke()
    cr.move_to(2, 2.5 + h / 2)
    cr.line_to(2 + w, 2.5 + h / 2)
    cr.move_to(2 + w / 2, 2.5)
    cr.line_to(2 + w / 2, 2.5 + h / 2)
    cr.move_to(2 + w / 4, 2.5 + h / 2)
    cr.line_to(2 + w / 4, 2.5 + h)
    cr.move_to(2 + 3 * w / 4, 2.5 + h / 2)
    cr.line_to(2 + 3 * w / 4, 2.5 + h)
    cr.stroke()


def brick_add(cr):
    brick(cr, True)
    pen(cr, GOOD, 2)
    cr.move_to(12, 8)
    cr.line_to(12, 15)
    cr.move_to(8.5, 11.5)
    cr.line_to(15.5, 11.5)
    cr.stroke()


def brick_delete(cr):
    brick(cr, True)
    pen(cr, ERROR, 2)
    cr.move_to(9, 9)
    cr.line_to(15, 15)
    cr.move_to(15, 9)
    cr.line_to(9, 15)
    cr.stroke()


def brick_go(cr):
    brick(cr, True)
    pen(cr, ACCENT, 2)
    cr.move_to(8, 12)
    cr.line_to(15, 12)
    cr.move_to(12, 9)
    cr.line_to(15, 12)
    cr.line_to(12, 15)
    cr.stroke()


if __name__ == "__main__":
    side_icon("button-editor-general", draw_general)
    side_icon("button-editor-additional", draw_additional)
    side_icon("button-editor-recurrence", draw_recurrence)
    add_alarm("add-alarm.png", INK)
    add_alarm("add-alarm-dark.png", CARD)
    link("link-closed.png", True, MUTED)
    link("link-open.png", False, MUTED)
    link("link-closed-dark.png", True, MUTED_DARK)
    link("link-open-dark.png", False, MUTED_DARK)
    speaker()
    remove()
    information()
    menu_icon("disk.png", disk)
    menu_icon("disk_add.png", lambda cr: disk(cr, True))
    menu_icon("printer.png", printer)
    menu_icon("delete.png", delete)
    menu_icon("tick.png", tick)
    menu_icon("cross.png", cross)
    menu_icon("brick.png", brick)
    menu_icon("brick_add.png", brick_add)
    menu_icon("brick_delete.png", brick_delete)
    menu_icon("brick_go.png", brick_go)
