#!/usr/bin/python3
# Draws the built-in images of the resource archive (resources/zrc/res): the link button, the
# drag area and drag markers that every skin carries, and the default tray icon strip.
# Run it again after changing a value below; the PNGs it writes are committed, so the build
# needs no generator. Needs Debian's python3-cairo: /usr/bin/python3 resources/art/draw-builtin-images.py
import math
import os

import cairo

from drawing import ACCENT, CARD, INK, MUTED, OUT, rgb, rounded_rect, surface

# More of our light family's colours (r, g, b in 0..255).
ACCENT_DARK = (24, 84, 178)
STROKE = 1.5                # one stroke width for all icons


def globe(cr, cx, cy, r, colour):
    """A circle with its equator, two parallels and a meridian ellipse."""
    cr.set_source_rgba(*rgb(colour))
    cr.set_line_width(STROKE)
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.stroke()
    cr.move_to(cx - r, cy)
    cr.line_to(cx + r, cy)
    cr.stroke()
    for dy in (-r * 0.5, r * 0.5):
        half = math.sqrt(r * r - dy * dy)
        cr.move_to(cx - half, cy + dy)
        cr.line_to(cx + half, cy + dy)
        cr.stroke()
    cr.save()
    cr.translate(cx, cy)
    cr.scale(r * 0.45, r)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    cr.stroke()


def draw_globe():
    # Three 16 x 16 frames side by side: at rest, under the pointer, pressed.
    size = 16
    s, cr = surface(size * 3, size)
    for i, colour in enumerate((MUTED, ACCENT, ACCENT_DARK)):
        globe(cr, i * size + size / 2, size / 2, size / 2 - 1.5, colour)
    s.write_to_png(os.path.join(OUT, "globe.png"))


def draw_drag_area():
    # The area a dragged event will take: a translucent accent box with a hairline edge.
    s, cr = surface(16, 16)
    rounded_rect(cr, 0.5, 0.5, 15, 15, 3)
    cr.set_source_rgba(*rgb(ACCENT, 0.30))
    cr.fill_preserve()
    cr.set_source_rgba(*rgb(ACCENT, 0.85))
    cr.set_line_width(1)
    cr.stroke()
    s.write_to_png(os.path.join(OUT, "schedule-drag-area.png"))


def draw_resize_area():
    # Shown instead of a window's contents while it is resized: a 2-pixel accent edge around a
    # light, faintly hatched middle. The window tiles it with 2-pixel margins, so the edge frames
    # any size and the hatching runs on unbroken (the middle tile is 12 x 12, the stripe period 6).
    s, cr = surface(16, 16)
    cr.rectangle(0, 0, 16, 16)
    cr.set_source_rgba(*rgb(CARD, 0.88))
    cr.fill()
    cr.save()
    cr.rectangle(2, 2, 12, 12)
    cr.clip()
    cr.set_source_rgba(*rgb(ACCENT, 0.22))
    cr.set_line_width(1.5)
    for k in range(-3, 5):
        cr.move_to(2 + k * 6, 14)
        cr.line_to(2 + k * 6 + 12, 2)
    cr.stroke()
    cr.restore()
    cr.rectangle(1, 1, 14, 14)
    cr.set_source_rgba(*rgb(ACCENT, 0.9))
    cr.set_line_width(2)
    cr.stroke()
    s.write_to_png(os.path.join(OUT, "resize-area.png"))


def draw_drag_start():
    # Where a dragged task came from: a hollow accent ring.
    s, cr = surface(12, 12)
    cr.set_source_rgba(*rgb(ACCENT))
    cr.set_line_width(STROKE)
    cr.arc(6, 6, 4.5, 0, 2 * math.pi)
    cr.stroke()
    s.write_to_png(os.path.join(OUT, "list-drag-start.png"))


def draw_drag_target():
    # Where a dragged task will land: an accent arrow head with its line.
    s, cr = surface(16, 12)
    cr.set_source_rgba(*rgb(ACCENT))
    cr.move_to(1, 1.5)
    cr.line_to(8, 6)
    cr.line_to(1, 10.5)
    cr.close_path()
    cr.fill()
    cr.set_line_width(2)
    cr.move_to(7, 6)
    cr.line_to(16, 6)
    cr.stroke()
    s.write_to_png(os.path.join(OUT, "list-drag-target.png"))


def draw_tray():
    # 31 frames of 32 x 32 side by side, frame k a calendar page showing k + 1: the tray icon
    # picks the frame by the day of the month or the week number. Dark ink for light panels.
    size = 32
    s, cr = surface(size * 31, size)
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    for k in range(31):
        x = k * size
        y = 4
        rounded_rect(cr, x + 2, y, 28, 26, 4)
        cr.set_source_rgba(*rgb(CARD))
        cr.fill_preserve()
        cr.set_source_rgba(*rgb(INK))
        cr.set_line_width(STROKE)
        cr.stroke()
        # The header band and its two rings.
        cr.save()
        rounded_rect(cr, x + 2, y, 28, 26, 4)
        cr.clip()
        cr.rectangle(x + 2, y, 28, 7)
        cr.set_source_rgba(*rgb(ACCENT))
        cr.fill()
        cr.restore()
        cr.set_source_rgba(*rgb(INK))
        for rx in (x + 10, x + 22):
            cr.move_to(rx, 1.5)
            cr.line_to(rx, 7)
            cr.stroke()
        text = str(k + 1)
        cr.set_font_size(14)
        ext = cr.text_extents(text)
        cr.move_to(x + size / 2 - ext.width / 2 - ext.x_bearing, 21 - ext.height / 2 - ext.y_bearing)
        cr.show_text(text)
    s.write_to_png(os.path.join(OUT, "trayicon-linux-light.png"))


def overlay_disc(cr, cx, cy, r, colour):
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.set_source_rgba(*rgb(colour))
    cr.fill_preserve()
    cr.set_source_rgba(*rgb(CARD))
    cr.set_line_width(1)
    cr.stroke()


def draw_sync_overlay():
    # Four frames of 14 x 14 stacked vertically: a turning arrow on an accent disc, drawn in
    # the lower-left corner of the tray icon while a calendar synchronises.
    size = 14
    s, cr = surface(size, size * 4)
    for k in range(4):
        cx, cy = size / 2, k * size + size / 2
        overlay_disc(cr, cx, cy, 6.5, ACCENT)
        start = k * math.pi / 2
        cr.set_source_rgba(*rgb(CARD))
        cr.set_line_width(STROKE)
        cr.arc(cx, cy, 3.5, start, start + 1.5 * math.pi)
        cr.stroke()
        # The arrow head at the arc's end.
        end = start + 1.5 * math.pi
        hx, hy = cx + 3.5 * math.cos(end), cy + 3.5 * math.sin(end)
        tx, ty = -math.sin(end), math.cos(end)
        cr.move_to(hx + 2.5 * tx, hy + 2.5 * ty)
        cr.line_to(hx + 2 * math.cos(end) - 1.0 * tx, hy + 2 * math.sin(end) - 1.0 * ty)
        cr.line_to(hx - 2 * math.cos(end) - 1.0 * tx, hy - 2 * math.sin(end) - 1.0 * ty)
        cr.close_path()
        cr.fill()
    s.write_to_png(os.path.join(OUT, "sync.png"))


def draw_offline_overlay():
    # 14 x 14: a cross on a muted disc, drawn in the lower-left corner of the tray icon while a
    # calendar is offline.
    size = 14
    s, cr = surface(size, size)
    overlay_disc(cr, size / 2, size / 2, 6.5, MUTED)
    cr.set_source_rgba(*rgb(CARD))
    cr.set_line_width(STROKE + 0.5)
    for (x0, y0, x1, y1) in ((4, 4, 10, 10), (10, 4, 4, 10)):
        cr.move_to(x0, y0)
        cr.line_to(x1, y1)
    cr.stroke()
    s.write_to_png(os.path.join(OUT, "offline.png"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    draw_globe()
    draw_drag_area()
    draw_resize_area()
    draw_drag_start()
    draw_drag_target()
    draw_tray()
    draw_sync_overlay()
    draw_offline_overlay()
