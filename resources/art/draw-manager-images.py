#!/usr/bin/python3
# Draws the manager window's images into the resource archive (resources/zrc/res): the icons of
# its tool buttons (32 x 32) and of its Events and Tasks buttons (50 x 42, as the side bar
# buttons of the other dialogs), each normal and hovered, for light and dark themes, and the
# 16 x 16 icons of its menus (res/icons), and the marks its item list draws on a row (16 x 16
# status, priority, alarm, url, attachment and recurrence marks and the small arrow that offers a
# row's description), each also in a "-dark" variant for dark themes. The PNGs it writes are committed, so the build needs
# no generator. Needs Debian's python3-cairo:
#   /usr/bin/python3 resources/art/draw-manager-images.py
import math

from drawing import ACCENT, CARD, ERROR, GOOD, INK, MUTED, WARN, menu_icon, pen, rgb, save, surface, themed_icon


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


# ---- The menus' icons (16 x 16) ----------------------------------------------------------------
# Menus draw them as they are on light and dark themes alike: outlines in a middle grey.

def small_page(cr, x, y, w=8, h=11):
    cr.rectangle(x, y, w, h)
    cr.stroke()


def menu_add(cr):   # a green plus
    pen(cr, GOOD, 2.2)
    cr.move_to(8, 2.5)
    cr.line_to(8, 13.5)
    cr.move_to(2.5, 8)
    cr.line_to(13.5, 8)
    cr.stroke()


def menu_pencil(cr):
    pen(cr, MUTED, 1.4)
    cr.move_to(2.5, 13.5)
    cr.line_to(3.5, 10)
    cr.line_to(11, 2.5)
    cr.line_to(13.5, 5)
    cr.line_to(6, 12.5)
    cr.close_path()
    cr.stroke()
    pen(cr, WARN, 1.4)
    cr.move_to(9.5, 4)
    cr.line_to(12, 6.5)
    cr.stroke()


def menu_copy(cr):   # two pages
    pen(cr, MUTED, 1.3)
    small_page(cr, 2.5, 1.5)
    pen(cr, ACCENT, 1.3)
    small_page(cr, 5.5, 4.5)


def menu_move(cr):   # a page and an arrow out of it
    pen(cr, MUTED, 1.3)
    small_page(cr, 1.5, 1.5)
    pen(cr, ACCENT, 1.5)
    cr.move_to(6, 11.5)
    cr.line_to(14, 11.5)
    cr.move_to(11, 8.5)
    cr.line_to(14, 11.5)
    cr.line_to(11, 14.5)
    cr.stroke()


def menu_asterisk(cr):   # an orange asterisk
    pen(cr, WARN, 2)
    for i in range(3):
        a = math.pi / 2 + i * math.pi / 3
        cr.move_to(8 - 5.5 * math.cos(a), 8 - 5.5 * math.sin(a))
        cr.line_to(8 + 5.5 * math.cos(a), 8 + 5.5 * math.sin(a))
    cr.stroke()


def tray(cr):   # an open box that files go into or come out of
    pen(cr, MUTED, 1.3)
    cr.move_to(2, 9)
    cr.line_to(2, 14)
    cr.line_to(14, 14)
    cr.line_to(14, 9)
    cr.stroke()


def arrow(cr, x, y0, y1, colour):   # a vertical arrow from y0 to y1
    pen(cr, colour, 1.6)
    cr.move_to(x, y0)
    cr.line_to(x, y1)
    head = 3 if y1 > y0 else -3
    cr.move_to(x - 3, y1 - head)
    cr.line_to(x, y1)
    cr.line_to(x + 3, y1 - head)
    cr.stroke()


def menu_import(cr):   # an arrow into the tray
    tray(cr)
    arrow(cr, 8, 1.5, 11, GOOD)


def menu_export(cr):   # an arrow out of the tray
    tray(cr)
    arrow(cr, 8, 11, 1.5, ACCENT)


def archive(cr):   # a box with a lid
    pen(cr, MUTED, 1.3)
    cr.rectangle(1.5, 2, 13, 3.5)
    cr.stroke()
    cr.rectangle(2.5, 5.5, 11, 8.5)
    cr.stroke()


def menu_backup(cr):   # an arrow down into the archive
    archive(cr)
    arrow(cr, 8, 7, 12.5, GOOD)


def menu_restore(cr):   # an arrow up out of the archive
    archive(cr)
    arrow(cr, 8, 12.5, 7, ACCENT)


def rows(cr, marked):   # three rows, each with a box, ticked where marked
    for i, tick in enumerate(marked):
        y = 2 + 4.5 * i
        pen(cr, MUTED, 1.1)
        cr.rectangle(1.5, y, 3.5, 3.5)
        cr.stroke()
        cr.move_to(7, y + 1.75)
        cr.line_to(14.5, y + 1.75)
        cr.stroke()
        if tick:
            cr.rectangle(1.5, y, 3.5, 3.5)
            cr.set_source_rgba(*rgb(ACCENT))
            cr.fill()


def menu_select_toggle(cr):   # every other row marked
    rows(cr, (True, False, True))


def menu_select_dupes(cr):   # two equal rows marked, one not
    rows(cr, (True, True, False))
    pen(cr, WARN, 1.3)
    cr.move_to(15, 2.5)
    cr.line_to(15, 9.5)
    cr.stroke()


# ---- The item list's row marks -----------------------------------------------------------------
# Each mark is drawn twice: on the list's light rows and, as "<name>-dark.png", on its dark rows,
# where the ink is light and the colours a little brighter.
def lighter(c):
    return tuple(min(255, int(v + (255 - v) * 0.35)) for v in c)


def row_mark(name, draw, w=16, h=16):
    for dark, suffix in ((False, ""), (True, "-dark")):
        s, cr = surface(w, h)
        ink = CARD if dark else INK
        tone = (lambda c: lighter(c)) if dark else (lambda c: c)
        draw(cr, ink, tone)
        save(s, name + suffix + ".png")


def disc(cr, colour, r=6.5):
    cr.arc(8, 8, r, 0, 2 * math.pi)
    cr.set_source_rgba(*rgb(colour))
    cr.fill()


def status_completed(cr, ink, tone):   # a green disc with a tick
    disc(cr, tone(GOOD))
    pen(cr, (255, 255, 255), 1.8)
    cr.move_to(4.8, 8.2)
    cr.line_to(7.0, 10.5)
    cr.line_to(11.3, 5.6)
    cr.stroke()


def status_cancelled(cr, ink, tone):   # a red disc with a cross
    disc(cr, tone(ERROR))
    pen(cr, (255, 255, 255), 1.8)
    for a, b in (((5.3, 5.3), (10.7, 10.7)), ((10.7, 5.3), (5.3, 10.7))):
        cr.move_to(*a)
        cr.line_to(*b)
    cr.stroke()


def status_inprogress(cr, ink, tone):   # a ring, half filled
    pen(cr, tone(ACCENT), 1.6)
    cr.arc(8, 8, 5.8, 0, 2 * math.pi)
    cr.stroke()
    cr.move_to(8, 8)
    cr.arc(8, 8, 5.8, -math.pi / 2, math.pi / 2)
    cr.close_path()
    cr.set_source_rgba(*rgb(tone(ACCENT)))
    cr.fill()


def status_notstarted(cr, ink, tone):   # an empty ring
    pen(cr, tone(MUTED), 1.6)
    cr.arc(8, 8, 5.8, 0, 2 * math.pi)
    cr.stroke()


def priority_bars(cr, colour, count):   # rising bars, the first `count` of them coloured
    for i, height in enumerate((5, 8, 11)):
        x = 3 + i * 4
        cr.rectangle(x, 13.5 - height, 2.6, height)
        cr.set_source_rgba(*rgb(colour if i < count else MUTED, 1.0 if i < count else 0.35))
        cr.fill()


def priority_high(cr, ink, tone):
    priority_bars(cr, tone(ERROR), 3)


def priority_medium(cr, ink, tone):
    priority_bars(cr, tone(WARN), 2)


def priority_low(cr, ink, tone):
    priority_bars(cr, tone(ACCENT), 1)


def bell(cr, colour):
    pen(cr, colour, 1.4)
    cr.move_to(3.5, 11.5)
    cr.line_to(12.5, 11.5)
    cr.move_to(4.7, 11.5)
    cr.curve_to(4.7, 9, 4.7, 3.2, 8, 3.2)
    cr.curve_to(11.3, 3.2, 11.3, 9, 11.3, 11.5)
    cr.stroke()
    cr.arc(8, 13, 1.3, 0, math.pi)
    cr.fill()


def alarm(cr, ink, tone):
    bell(cr, tone(WARN))


def dismissed_alarm(cr, ink, tone):   # the bell greyed and struck out
    bell(cr, MUTED if ink == INK else lighter(MUTED))
    pen(cr, tone(ERROR), 1.5)
    cr.move_to(2.5, 2.5)
    cr.line_to(13.5, 13.5)
    cr.stroke()


def snoozed(cr, ink, tone):   # a smaller bell with a "z"
    cr.save()
    cr.translate(-1, -1.5)
    cr.scale(0.8, 0.8)
    bell(cr, tone(ACCENT))
    cr.restore()
    pen(cr, ink, 1.3)
    cr.move_to(10.5, 9.5)
    cr.line_to(14.5, 9.5)
    cr.line_to(10.5, 14)
    cr.line_to(14.5, 14)
    cr.stroke()


def url(cr, ink, tone):   # two chain links
    pen(cr, tone(ACCENT), 1.5)
    for dx in (0, 5):
        cr.save()
        cr.translate(3.5 + dx, 8)
        cr.rotate(-math.pi / 4)
        cr.new_sub_path()
        cr.arc(-1.4, 0, 2, math.pi / 2, 3 * math.pi / 2)
        cr.arc(1.4, 0, 2, -math.pi / 2, math.pi / 2)
        cr.close_path()
        cr.restore()
        cr.stroke()


def attachment(cr, ink, tone):   # a paper clip, leaning
    pen(cr, ink, 1.3)
    cr.save()
    cr.translate(8, 8)
    cr.rotate(math.pi / 5)
    cr.move_to(1.8, -3)
    cr.line_to(1.8, 3.5)
    cr.arc(0, 3.5, 1.8, 0, math.pi)
    cr.line_to(-1.8, -4.5)
    cr.arc(0.6, -4.5, 2.4, math.pi, 0)
    cr.line_to(3, 4.2)
    cr.arc(0, 4.2, 3, 0, math.pi)
    cr.line_to(-3, -2)
    cr.restore()
    cr.stroke()


def recurring(cr, ink, tone):   # two arrows around a circle
    pen(cr, ink, 1.5)
    for start in (0.25, math.pi + 0.25):
        cr.arc(8, 8, 5, start, start + math.pi - 0.7)
        cr.stroke()
        end = start + math.pi - 0.7
        x, y = 8 + 5 * math.cos(end), 8 + 5 * math.sin(end)
        cr.save()
        cr.translate(x, y)
        cr.rotate(end + math.pi / 2)
        cr.move_to(-2.6, -1.6)
        cr.line_to(0.6, 0)
        cr.line_to(-1.2, 2.8)
        cr.restore()
        cr.stroke()


def arrow_down_small(cr, ink, tone):   # a small chevron
    pen(cr, MUTED if ink == INK else lighter(MUTED), 1.5)
    cr.move_to(1.5, 1.5)
    cr.line_to(5, 4.5)
    cr.line_to(8.5, 1.5)
    cr.stroke()


def menu_zoom(cr):   # a magnifying glass, in a colour that reads on light and dark menus
    pen(cr, ACCENT, 1.6)
    cr.arc(6.5, 6.5, 4.2, 0, 2 * math.pi)
    cr.stroke()
    pen(cr, ACCENT, 2.4)
    cr.move_to(9.8, 9.8)
    cr.line_to(14, 14)
    cr.stroke()


def menu_accept(cr):   # a green tick
    pen(cr, GOOD, 2.2)
    cr.move_to(2.5, 8.5)
    cr.line_to(6.2, 12.2)
    cr.line_to(13.5, 3.8)
    cr.stroke()


def row_marks():
    for name, draw in (("icon-status-completed", status_completed), ("icon-status-cancelled", status_cancelled),
                       ("icon-status-inprogress", status_inprogress), ("icon-status-notstarted", status_notstarted),
                       ("icon-priority-high", priority_high), ("icon-priority-medium", priority_medium),
                       ("icon-priority-low", priority_low), ("manager-icon-alarm", alarm),
                       ("manager-icon-dismissed-alarm", dismissed_alarm), ("manager-icon-snoozed", snoozed),
                       ("manager-icon-url", url), ("icon-attachment", attachment),
                       ("manager-icon-recurring", recurring)):
        row_mark(name, draw)
    row_mark("arrow-down-small", arrow_down_small, 10, 6)


if __name__ == "__main__":
    for name, draw, colour in (("original", draw_original, ACCENT), ("current", draw_current, ACCENT),
                               ("upcoming", draw_upcoming, ACCENT), ("sort", draw_sort, ACCENT),
                               ("add", draw_add, ACCENT), ("edit", draw_edit, ACCENT),
                               ("delete", draw_delete, ERROR), ("copy", draw_copy, ACCENT),
                               ("move", draw_move, ACCENT), ("change", draw_change, ACCENT)):
        themed_icon("toolbutton-" + name, 32, 32, colour, draw, 32)
    themed_icon("button-manager-events", 50, 42, ACCENT, draw_events, 32)
    themed_icon("button-manager-tasks", 50, 42, ACCENT, draw_tasks, 32)
    for name, draw in (("add.png", menu_add), ("pencil.png", menu_pencil), ("page_white_copy.png", menu_copy),
                       ("page_white_move.png", menu_move), ("asterisk_orange.png", menu_asterisk),
                       ("import.png", menu_import), ("export.png", menu_export), ("backup.png", menu_backup),
                       ("restore.png", menu_restore), ("select-all.png", lambda cr: rows(cr, (True,) * 3)),
                       ("select-none.png", lambda cr: rows(cr, (False,) * 3)),
                       ("select-toggle.png", menu_select_toggle), ("select-dupes.png", menu_select_dupes),
                       ("zoom.png", menu_zoom), ("accept.png", menu_accept)):
        menu_icon(name, draw)
    row_marks()
