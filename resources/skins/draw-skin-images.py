#!/usr/bin/python3
# Draws the pictures of our two default skins, Vevavo4 (light) and Zorerararid (dark), and
# writes each skin's colour table (colors.xml, included by its skin.xml), so that a colour
# changed here reaches the bitmaps and the texts alike. Every picture is drawn at 100 % and at
# 200 % ("@2x" before ".png"); skin.xml picks the large set on screens scaled 150 % and more.
# The PNGs are committed, so a build needs no generator. After changing a value below run:
#   /usr/bin/python3 resources/skins/draw-skin-images.py
# (Debian's python3-cairo). With a folder argument it writes the skins there instead of beside
# this script (the tests use that to check that the committed files are what it draws).
import math
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- Named values ------------------------------------------------------------------------
# Colours are (r, g, b) in 0..255; opacities 0..1.
SKINS = {
    "Vevavo4": {
        "card": (247, 248, 250), "card_opacity": 0.94,
        "raised": (255, 255, 255),          # the tooltip's card, a step above the windows
        "border": (222, 225, 230),          # one shade darker than the card
        "text": (28, 31, 36),
        "secondary": (88, 95, 106),         # weekday names, week numbers, day headers
        "dim": (122, 128, 138),             # days of the neighbouring months
        "past": (98, 104, 114),             # events and headers of days gone by
        "weekend": (236, 238, 242),         # a quiet tint of the card
        "accent": (22, 92, 204),            # today and the selection
        "on_accent": (255, 255, 255),
        "link": (31, 104, 214),
        "warning": (196, 43, 28),           # overdue tasks
        "neutral_bar": (196, 201, 209),     # events without a category
        "button_hover": (232, 235, 240),
        "button_down": (218, 222, 229),
    },
    "Zorerararid": {
        "card": (30, 33, 38), "card_opacity": 0.90,
        "raised": (46, 50, 57),
        "border": (52, 57, 64),
        "text": (232, 234, 237),
        "secondary": (170, 176, 186),
        "dim": (122, 128, 138),
        "past": (150, 156, 166),
        "weekend": (38, 42, 48),
        "accent": (90, 155, 255),
        "on_accent": (12, 20, 33),
        "link": (128, 178, 255),
        "warning": (255, 128, 116),
        "neutral_bar": (84, 90, 100),
        "button_hover": (44, 49, 56),
        "button_down": (56, 62, 70),
    },
}
SHADOW_PAD = 12          # room around a card for its shadow, in 100 % pixels
SHADOW_BLUR = 10         # blur radius of the shadow
SHADOW_OFFSET = 2        # the shadow falls this far down
SHADOW_ALPHA = 0.22      # strongest shadow; below the window shape's alpha threshold of 64
RADIUS = 8               # corner radius of cards
INNER_RADIUS = 4         # corner radius of inner boxes (weekend cells, buttons)
DESKTOP_GREY = 128       # the desktop behind a translucent card when contrasts are measured
STROKE = 1.5             # one stroke width for every icon at 100 %
TODAY_DIAMETER = 24      # the accent circle behind today's number
DOT = 4                  # the mark under a day with events
TRAY = 22                # the tray icon's side
FONT = "DejaVu Sans"
# Category colours: the skins' category table (skin.xml names the same categories).
CATEGORIES = {
    "Business": (45, 127, 249),
    "Personal": (46, 164, 79),
    "Holiday": (230, 126, 34),
    "Birthday": (214, 51, 132),
    "Anniversary": (155, 89, 182),
    "Meeting": (0, 150, 170),
    "Travel": (202, 160, 0),
    "Important": (220, 53, 69),
}
SCALES = {1: "", 2: "@2x"}


# ---- Helpers -----------------------------------------------------------------------------
def rgb(c, a=1.0):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


def luminance(c):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def check_contrast(name, p):
    # The texts must stay readable on the card: 4.5:1, the neighbouring months' days 3:1; the
    # accent carries texts too (today's number on it, today's header in it).
    rules = [("text", "card", 4.5), ("secondary", "card", 4.5), ("text", "weekend", 4.5),
             ("secondary", "weekend", 4.5), ("dim", "card", 3.0), ("dim", "weekend", 3.0),
             ("link", "card", 4.5), ("warning", "card", 4.5), ("accent", "card", 4.5), ("on_accent", "accent", 4.5),
             ("text", "raised", 4.5), ("secondary", "raised", 4.5), ("link", "raised", 4.5)]
    # The card is translucent: texts are measured on it as it is seen over a mid-grey desktop
    # too, which is how the screen shows it.
    seen = tuple(round(c * p["card_opacity"] + DESKTOP_GREY * (1 - p["card_opacity"])) for c in p["card"])
    colours = dict(p, seen=seen)
    rules += [(fg, "seen", 4.5) for fg in ("text", "secondary", "past", "link", "warning", "accent")]
    rules += [("past", "card", 4.5), ("past", "weekend", 4.5), ("dim", "seen", 3.0)]
    for fg, bg, least in rules:
        ratio = contrast(colours[fg], colours[bg])
        if ratio < least:
            sys.exit("%s: %s on %s has a contrast of %.2f, below %.1f" % (name, fg, bg, ratio, least))


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    cr.set_antialias(cairo.ANTIALIAS_GRAY)
    return s, cr


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def box_blur_alpha(alpha, w, h, radius, passes=3):
    """Three box blurs of an alpha plane (a list of floats), close to a Gaussian."""
    for _ in range(passes):
        for horizontal in (True, False):
            out = [0.0] * (w * h)
            lines, length = (h, w) if horizontal else (w, h)
            for line in range(lines):
                def at(i):
                    i = min(max(i, 0), length - 1)
                    return alpha[line * w + i] if horizontal else alpha[i * w + line]
                total = sum(at(i) for i in range(-radius, radius + 1))
                for i in range(length):
                    value = total / (2 * radius + 1)
                    if horizontal:
                        out[line * w + i] = value
                    else:
                        out[i * w + line] = value
                    total += at(i + radius + 1) - at(i - radius)
            alpha = out
    return alpha


def shadow_surface(w, h, x, y, cw, ch, r, k):
    """A surface holding the soft shadow of the rounded rectangle (x, y, cw, ch)."""
    mask, mcr = surface(w, h)
    rounded_rect(mcr, x, y + SHADOW_OFFSET * k, cw, ch, r)
    mcr.set_source_rgba(0, 0, 0, 1)
    mcr.fill()
    mask.flush()
    data = mask.get_data()
    stride = mask.get_stride()
    alpha = [data[row * stride + col * 4 + 3] / 255.0 for row in range(h) for col in range(w)]
    alpha = box_blur_alpha(alpha, w, h, max(1, (SHADOW_BLUR * k) // 3))
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    odata = out.get_data()
    ostride = out.get_stride()
    for row in range(h):
        for col in range(w):
            a = int(round(alpha[row * w + col] * SHADOW_ALPHA * 255))
            odata[row * ostride + col * 4:row * ostride + col * 4 + 4] = bytes((0, 0, 0, a))
    out.mark_dirty()
    return out


def save(s, folder, name, k):
    s.write_to_png(os.path.join(folder, name + SCALES[k] + ".png"))


# ---- Pictures ----------------------------------------------------------------------------
def draw_card(p, folder, k):
    """The nine-slice card every window stands on: shadow, card and a hairline border."""
    save(card_surface(p, k), folder, "card", k)


def draw_tooltip_card(p, folder, k):
    """The tooltip's card: five frames of the card side by side, since the tooltip window picks
    frame 1 to 4 by where it opens beside the pointer. It is raised a step above the windows it
    opens over, so it stands out from them even where no shadow can be drawn."""
    card = card_surface(p, k, p["raised"])
    side = card.get_width()
    s, cr = surface(5 * side, side)
    for frame in range(5):
        cr.set_source_surface(card, frame * side, 0)
        cr.paint()
    save(s, folder, "tooltip", k)


def card_surface(p, k, fill=None):
    pad, r = SHADOW_PAD * k, RADIUS * k
    side = 2 * (pad + r + 4 * k) + 8 * k   # margins of pad + r + 4 keep an 8-px middle
    s, cr = surface(side, side)
    cr.set_source_surface(shadow_surface(side, side, pad, pad, side - 2 * pad, side - 2 * pad, r, k))
    cr.paint()
    # The card replaces the shadow under it, so its own opacity is what the desktop sees.
    cr.set_operator(cairo.OPERATOR_SOURCE)
    rounded_rect(cr, pad, pad, side - 2 * pad, side - 2 * pad, r)
    cr.set_source_rgba(*rgb(fill or p["card"], p["card_opacity"]))
    cr.fill()
    cr.set_operator(cairo.OPERATOR_OVER)
    half = k / 2.0
    rounded_rect(cr, pad + half, pad + half, side - 2 * pad - k, side - 2 * pad - k, r - half)
    cr.set_source_rgba(*rgb(p["border"]))
    cr.set_line_width(k)
    cr.stroke()
    return s


def draw_weekend(p, folder, k):
    """The tint of a weekend cell: a rounded inner box, stretched with its corners kept."""
    side = 12 * k
    s, cr = surface(side, side)
    rounded_rect(cr, k, k, side - 2 * k, side - 2 * k, INNER_RADIUS * k)
    cr.set_source_rgba(*rgb(p["weekend"]))
    cr.fill()
    save(s, folder, "weekend", k)


def draw_today(p, folder, k):
    d = TODAY_DIAMETER * k
    s, cr = surface(d, d)
    cr.arc(d / 2.0, d / 2.0, d / 2.0, 0, 2 * math.pi)
    cr.set_source_rgba(*rgb(p["accent"]))
    cr.fill()
    save(s, folder, "today", k)


def dot(folder, name, colour, k, size=DOT):
    d = size * k
    s, cr = surface(d, d)
    cr.arc(d / 2.0, d / 2.0, d / 2.0, 0, 2 * math.pi)
    cr.set_source_rgba(*rgb(colour))
    cr.fill()
    save(s, folder, name, k)


def bar(folder, name, colour, k):
    """The category mark at the start of a list row: a 3-px rounded bar in an 8-px slot."""
    w, h = 8 * k, 16 * k
    s, cr = surface(w, h)
    rounded_rect(cr, 0, 2 * k, 3 * k, h - 4 * k, 1.5 * k)
    cr.set_source_rgba(*rgb(colour))
    cr.fill()
    save(s, folder, name, k)


def draw_marks(p, folder, k):
    dot(folder, "event", p["secondary"], k)
    dot(folder, "event-today", p["on_accent"], k)
    dot(folder, "event-dim", p["dim"], k)
    bar(folder, "bar", p["neutral_bar"], k)
    for category, colour in CATEGORIES.items():
        dot(folder, "dot-" + category.lower(), colour, k)
        bar(folder, "bar-" + category.lower(), colour, k)


def draw_separator(p, folder, k):
    s, cr = surface(8 * k, k)
    cr.rectangle(0, 0, 8 * k, k)
    cr.set_source_rgba(*rgb(p["border"]))
    cr.fill()
    save(s, folder, "separator", k)


def button_strip(p, folder, name, w, h, k, glyph):
    """Four frames side by side: at rest, pressed, under the pointer, disabled."""
    fw, fh = w * k, h * k
    s, cr = surface(fw * 4, fh)
    states = [(None, p["secondary"]), (p["button_down"], p["text"]),
              (p["button_hover"], p["text"]), (None, p["dim"])]
    for i, (fill, ink) in enumerate(states):
        cr.save()
        cr.translate(i * fw, 0)
        if fill:
            rounded_rect(cr, 0, 0, fw, fh, INNER_RADIUS * k)
            cr.set_source_rgba(*rgb(fill))
            cr.fill()
        glyph(cr, fw, fh, ink, k)
        cr.restore()
    save(s, folder, name, k)


def chevron(left):
    def draw(cr, w, h, ink, k):
        cx, cy, a = w / 2.0, h / 2.0, 3.5 * k
        d = 1 if left else -1
        cr.move_to(cx + d * a / 2, cy - a)
        cr.line_to(cx - d * a / 2, cy)
        cr.line_to(cx + d * a / 2, cy + a)
        cr.set_source_rgba(*rgb(ink))
        cr.set_line_width(STROKE * k)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.stroke()
    return draw


def calendar_page(cr, w, h, ink, k):
    """Back to the current month: a calendar page, its top band solid, today's day marked."""
    side, band = 12.0 * k, 3.0 * k
    x, y = (w - side) / 2.0, (h - side) / 2.0
    half = STROKE * k / 2.0
    cr.set_source_rgba(*rgb(ink))
    rounded_rect(cr, x + half, y + half, side - 2 * half, side - 2 * half, 1.5 * k)
    cr.set_line_width(STROKE * k)
    cr.stroke()
    # The band over the days, and the two rings that hold the page.
    rounded_rect(cr, x, y, side, band + half, 1.5 * k)
    cr.fill()
    for ring_x in (x + 3.5 * k, x + side - 3.5 * k):
        cr.move_to(ring_x, y - 1.5 * k)
        cr.line_to(ring_x, y + 1.0 * k)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.stroke()
    # Today's day.
    mark = 3.0 * k
    cr.rectangle(x + side - 3.0 * k - mark, y + side - 3.0 * k - mark, mark, mark)
    cr.fill()


def plus(cr, w, h, ink, k):
    a = 4.5 * k
    cr.move_to(w / 2.0 - a, h / 2.0)
    cr.line_to(w / 2.0 + a, h / 2.0)
    cr.move_to(w / 2.0, h / 2.0 - a)
    cr.line_to(w / 2.0, h / 2.0 + a)
    cr.set_source_rgba(*rgb(ink))
    cr.set_line_width(STROKE * k)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.stroke()


def pill(cr, w, h, ink, k):
    """The frame of a text button: the text is the skin's, drawn over it."""
    rounded_rect(cr, 0.5 * k, 0.5 * k, w - k, h - k, INNER_RADIUS * k)
    cr.set_source_rgba(*rgb(ink, 0.6))
    cr.set_line_width(k)
    cr.stroke()


def cross(cr, w, h, ink, k):
    """Closes a window: two crossed strokes."""
    a = 3.5 * k
    cr.move_to(w / 2.0 - a, h / 2.0 - a)
    cr.line_to(w / 2.0 + a, h / 2.0 + a)
    cr.move_to(w / 2.0 + a, h / 2.0 - a)
    cr.line_to(w / 2.0 - a, h / 2.0 + a)
    cr.set_source_rgba(*rgb(ink))
    cr.set_line_width(STROKE * k)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.stroke()


def draw_scroll(p, folder, k):
    """The scroll bar of long lists: a faint track and a thumb, both 4 px wide in an 8-px strip,
    stretched along the list with their rounded ends kept (margins of 4)."""
    for name, colour, alpha, h in (("scroll-bar", p["border"], 0.9, 16), ("scroll-thumb", p["dim"], 1.0, 16)):
        s, cr = surface(8 * k, h * k)
        rounded_rect(cr, 2 * k, 0, 4 * k, h * k, 2 * k)
        cr.set_source_rgba(*rgb(colour, alpha))
        cr.fill()
        save(s, folder, name, k)


def draw_buttons(p, folder, k):
    button_strip(p, folder, "button-close", 20, 20, k, cross)
    button_strip(p, folder, "button-prev", 20, 20, k, chevron(True))
    button_strip(p, folder, "button-next", 20, 20, k, chevron(False))
    button_strip(p, folder, "button-today", 20, 20, k, calendar_page)
    button_strip(p, folder, "button-add", 20, 20, k, plus)
    button_strip(p, folder, "button-text", 88, 24, k, pill)


def icon(folder, name, size, k, paint):
    s, cr = surface(size * k, size * k)
    cr.set_line_width(STROKE * k)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    paint(cr, size * k, k)
    save(s, folder, name, k)


def draw_icons(p, folder, k):
    ink = rgb(p["secondary"])

    def bell(cr, s, k):
        c = s / 2.0
        cr.move_to(c - 5 * k, c + 3 * k)
        cr.curve_to(c - 4 * k, c + 1 * k, c - 4.5 * k, c - 5 * k, c, c - 5 * k)
        cr.curve_to(c + 4.5 * k, c - 5 * k, c + 4 * k, c + 1 * k, c + 5 * k, c + 3 * k)
        cr.close_path()
        cr.set_source_rgba(*ink)
        cr.stroke()
        cr.arc(c, c + 5 * k, 1.5 * k, 0, 2 * math.pi)
        cr.fill()

    def recurring(cr, s, k):
        c = s / 2.0
        cr.set_source_rgba(*ink)
        cr.arc(c, c, 5 * k, math.radians(200), math.radians(480))
        cr.stroke()
        # the arrow head at the arc's end
        ex, ey = c + 5 * k * math.cos(math.radians(120)), c + 5 * k * math.sin(math.radians(120))
        cr.move_to(ex - 3 * k, ey - 1 * k)
        cr.line_to(ex, ey)
        cr.line_to(ex + 0.5 * k, ey - 3 * k)
        cr.stroke()

    def box(done):
        def paint(cr, w, h, colour, k):
            cr.set_line_width(STROKE * k)
            cr.set_line_cap(cairo.LINE_CAP_ROUND)
            cr.set_line_join(cairo.LINE_JOIN_ROUND)
            rounded_rect(cr, 1.5 * k, 1.5 * k, w - 3 * k, h - 3 * k, 3 * k)
            if done:
                # Done stays in the accent; only a disabled box loses it.
                cr.set_source_rgba(*rgb(p["dim"] if colour == p["dim"] else p["accent"]))
                cr.fill()
                cr.move_to(4.5 * k, h / 2.0)
                cr.line_to(w / 2.0 - 0.5 * k, h - 5 * k)
                cr.line_to(w - 4.5 * k, 5 * k)
                cr.set_source_rgba(*rgb(p["on_accent"]))
                cr.stroke()
            else:
                cr.set_source_rgba(*rgb(colour))
                cr.stroke()
        return paint

    def triangle(expanded):
        def paint(cr, w, h, colour, k):
            c, a = w / 2.0, 3 * k
            if expanded:
                cr.move_to(c - a, c - a / 2)
                cr.line_to(c + a, c - a / 2)
                cr.line_to(c, c + a)
            else:
                cr.move_to(c - a / 2, c - a)
                cr.line_to(c + a, c)
                cr.line_to(c - a / 2, c + a)
            cr.close_path()
            cr.set_source_rgba(*rgb(colour))
            cr.fill()
        return paint

    icon(folder, "icon-alarm", 16, k, bell)
    icon(folder, "icon-recurring", 16, k, recurring)
    # The task rows' check box and sub-task arrow are buttons: four frames like every button.
    button_strip(p, folder, "task-open", 16, 16, k, box(False))
    button_strip(p, folder, "task-done", 16, 16, k, box(True))
    button_strip(p, folder, "task-collapsed", 12, 12, k, triangle(False))
    button_strip(p, folder, "task-expanded", 12, 12, k, triangle(True))

    # The link button of rows (three frames: at rest, under the pointer, pressed).
    size = 16 * k
    s, cr = surface(size * 3, size)
    for i, colour in enumerate((p["secondary"], p["accent"], p["link"])):
        cx, cy, r = i * size + size / 2.0, size / 2.0, size / 2.0 - 2 * k
        cr.set_source_rgba(*rgb(colour))
        cr.set_line_width(STROKE * k)
        cr.arc(cx, cy, r, 0, 2 * math.pi)
        cr.stroke()
        cr.move_to(cx - r, cy)
        cr.line_to(cx + r, cy)
        cr.stroke()
        cr.save()
        cr.translate(cx, cy)
        cr.scale(r * 0.45, r)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
        cr.stroke()
    save(s, folder, "link", k)


def draw_tray(p, folder, k):
    """53 frames: a calendar page with the number of the day of the month (1 to 31) or of the
    week (1 to 53), as the tray is set to show."""
    side = TRAY * k
    s, cr = surface(side * 53, side)
    for day in range(1, 54):
        cr.save()
        cr.translate((day - 1) * side, 0)
        rounded_rect(cr, 1 * k, 2 * k, side - 2 * k, side - 3 * k, 4 * k)
        cr.set_source_rgba(*rgb(p["card"]))
        cr.fill_preserve()
        cr.set_source_rgba(*rgb(p["border"]))
        cr.set_line_width(k)
        cr.stroke()
        cr.rectangle(1 * k, 5 * k, side - 2 * k, 3 * k)
        cr.set_source_rgba(*rgb(p["accent"]))
        cr.fill()
        cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        cr.set_font_size(10 * k)
        text = str(day)
        ext = cr.text_extents(text)
        cr.move_to(side / 2.0 - ext.x_bearing - ext.width / 2.0, 14 * k - ext.y_bearing - ext.height / 2.0)
        cr.set_source_rgba(*rgb(p["text"]))
        cr.show_text(text)
        cr.restore()
    save(s, folder, "tray", k)


def blend(a, b, t):
    """a moved toward b by t (0..1)."""
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def schedule_cell(folder, name, k, lines, fill=None):
    """A cell of the schedule's grid: hairlines at its top and left, kept by nine slices of 1 px."""
    side = 8 * k
    s, cr = surface(side, side)
    if fill:
        cr.rectangle(0, 0, side, side)
        cr.set_source_rgba(*rgb(fill))
        cr.fill()
    cr.set_source_rgba(*rgb(lines))
    cr.rectangle(0, 0, side, k)
    cr.fill()
    cr.rectangle(0, 0, k, side)
    cr.fill()
    save(s, folder, name, k)


def schedule_box(folder, name, k, fill, mark):
    """An event box: a rounded tint with its colour as a 3-px bar down its left edge."""
    side = 12 * k
    s, cr = surface(side, side)
    rounded_rect(cr, 0, 0, side, side, INNER_RADIUS * k)
    cr.set_source_rgba(*rgb(fill))
    cr.fill()
    cr.save()
    rounded_rect(cr, 0, 0, side, side, INNER_RADIUS * k)
    cr.clip()
    cr.rectangle(0, 0, 3 * k, side)
    cr.set_source_rgba(*rgb(mark))
    cr.fill()
    cr.restore()
    save(s, folder, name, k)


def pill_strip(folder, name, k, colour, w=8, h=12):
    s, cr = surface(w * k, h * k)
    rounded_rect(cr, 0, 0, w * k, h * k, 3 * k)
    cr.set_source_rgba(*rgb(colour))
    cr.fill()
    save(s, folder, name, k)


def draw_schedule(p, folder, k):
    """The schedule's cells, boxes and current-time line, and the day bar's track, segments and marker."""
    lines = blend(p["card"], p["border"], 1.0)
    schedule_cell(folder, "schedule-cell", k, lines)
    schedule_cell(folder, "schedule-cell-weekend", k, lines, p["weekend"])
    schedule_cell(folder, "schedule-cell-today", k, lines, blend(p["card"], p["accent"], 0.07))
    box_fill = blend(p["card"], p["accent"], 0.16)
    schedule_box(folder, "schedule-event", k, box_fill, p["accent"])
    for category, colour in CATEGORIES.items():
        schedule_box(folder, "schedule-event-" + category.lower(), k, blend(p["card"], colour, 0.18), colour)
        pill_strip(folder, "daybar-" + category.lower(), k, colour)
    s, cr = surface(4 * k, 2 * k)
    cr.rectangle(0, 0, 4 * k, 2 * k)
    cr.set_source_rgba(*rgb(p["accent"]))
    cr.fill()
    save(s, folder, "schedule-now", k)
    pill_strip(folder, "daybar-track", k, p["weekend"])
    pill_strip(folder, "daybar-event", k, p["neutral_bar"])
    pill_strip(folder, "daybar-now", k, p["accent"], 8, 3)
    # The texts of the boxes stand on their tints.
    for fg in ("text", "secondary"):
        ratio = contrast(p[fg], box_fill)
        if ratio < 4.5:
            sys.exit("%s on the schedule's boxes has a contrast of %.2f, below 4.5" % (fg, ratio))


def write_colors(name, p, folder):
    def rgba(c, a=255):
        return "%d,%d,%d,%d" % (c[0], c[1], c[2], a)
    rows = [("text", p["text"]), ("text.secondary", p["secondary"]), ("text.dim", p["dim"]), ("text.past", p["past"]),
            ("text.onaccent", p["on_accent"]), ("accent", p["accent"]), ("link", p["link"]), ("text.warning", p["warning"]),
            ("shadow", (0, 0, 0))]
    lines = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
             "<!-- Written by draw-skin-images.py from its named values: change them there. -->",
             "<colors>"]
    for cid, c in rows:
        lines.append("  <color id=\"%s\" rgba=\"%s\"/>" % (cid, rgba(c, 70 if cid == "shadow" else 255)))
    lines.append("</colors>")
    with open(os.path.join(folder, "colors.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else HERE
    for name, p in SKINS.items():
        check_contrast(name, p)
        folder = os.path.join(root, name, "images")
        os.makedirs(folder, exist_ok=True)
        for k in SCALES:
            for draw in (draw_card, draw_tooltip_card, draw_weekend, draw_today, draw_marks, draw_separator,
                         draw_scroll, draw_buttons, draw_icons, draw_tray, draw_schedule):
                draw(p, folder, k)
        write_colors(name, p, os.path.join(root, name))


if __name__ == "__main__":
    main()
