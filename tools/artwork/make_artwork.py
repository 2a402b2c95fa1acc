#!/usr/bin/python3
"""Draws the editor's four pictures and writes them into resources/.

Usage: /usr/bin/python3 tools/artwork/make_artwork.py [--out DIR] [--preview FILE]

  resources/panel.png  (101)  480 x 160, RGB        the brushed metal panel
  resources/about.png  (102)  480 x 160, RGB+alpha  the about picture
  resources/knob.png   (105)  40 x 3880, RGB+alpha  97 knob frames of 40 x 40
  resources/kick.png   (106)  50 x 96,   RGB        kick button, released/pressed

The build never runs this script; its output is committed. It needs Debian's
python3-cairo, python3-pil and fonts-liberation (hence /usr/bin/python3: the
Debian modules are not visible to other interpreters). The output is a pure
function of the code: every random number comes from a fixed seed and cairo
writes no time stamps, so two runs give byte-identical files.

--preview FILE also writes a scratch picture (not part of the product) that
places knobs at several frames, both kick frames, a description line, the value
read-out and the about picture over the panel, at twice the size.
"""
import argparse
import math
import os
import random
import re
import sys

import cairo
from PIL import Image, ImageFilter

PANEL_W, PANEL_H = 480, 160
KNOB_SIZE = 40
KNOB_FRAMES = 97
KICK_W, KICK_H = 50, 48

FONT = "Liberation Sans"

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def panel_layout():
    """The control rectangles (left, top, right, bottom) from the editor's own
    table, editor/PanelLayout.h: the knobs by parameter name in drawing order,
    and the other parts by their names there."""
    with open(os.path.join(ROOT, "editor", "PanelLayout.h"), encoding="utf-8") as f:
        text = f.read()
    number = r"\s*(-?\d+)\s*"
    rect = r"\{" + ",".join([number] * 4) + r"\}"
    knobs = {name: tuple(int(v) for v in values)
             for name, *values in re.findall(r"\{\s*k(\w+)\s*,\s*" + rect + r"\s*\}", text)}
    parts = {name: tuple(int(v) for v in values)
             for name, *values in re.findall(r"kPanel(\w+)\s*=\s*" + rect, text)}
    if len(knobs) != 9 or not {"Kick", "AboutSpot", "Description", "ReadOut"} <= parts.keys():
        sys.exit("make_artwork: editor/PanelLayout.h does not have the expected entries")
    return knobs, parts


KNOBS, _PARTS = panel_layout()
KICK_RECT = _PARTS["Kick"]
ABOUT_SPOT = _PARTS["AboutSpot"]
DESCRIPTION_STRIP = _PARTS["Description"]
READOUT_RECT = _PARTS["ReadOut"]

# Legends (knob, text, baseline), centred on their knob. The left group has
# them under the knobs because the description line runs above; Timbre's sits
# on top with its neutral mark straight up; the tank group has them above.
LEGENDS = (
    ("InputVolume", "Input level", 72),
    ("HiPass", "High-Pass", 72),
    ("LoPass", "Low-Pass", 133),
    ("OutputMix", "Out MIX", 133),
    ("Timbre", "Timbre", 29),
    ("Dispersion", "Dispersion", 14),
    ("SpringTension", "Spring Tension", 14),
    ("Decay", "Decay", 76),
    ("Damp", "Damp", 76),
)

INK = (0.10, 0.10, 0.11)
MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
          "November", "December")


def release_facts():
    """The version and the release date ("13 December 2026") from the build's
    one place for them, cmake/QuorlVersion.cmake."""
    with open(os.path.join(ROOT, "cmake", "QuorlVersion.cmake"), encoding="utf-8") as f:
        text = f.read()
    facts = dict(re.findall(r"^set\((QUORL_VERSION|QUORL_RELEASE_DATE) ([^)\s]+)\)", text, re.M))
    year, month, day = (int(part) for part in facts["QUORL_RELEASE_DATE"].split("-"))
    return facts["QUORL_VERSION"], f"{day} {MONTHS[month - 1]} {year}"


def knob_angle(frame):
    """Pointer angle in radians, counter-clockwise from +x: 225 degrees at the
    minimum, straight up at the middle frame, -45 degrees at the maximum."""
    return math.radians(225.0 - 270.0 * frame / (KNOB_FRAMES - 1))


def polar(cx, cy, r, angle):
    return cx + r * math.cos(angle), cy - r * math.sin(angle)


def centre(rect):
    return (rect[0] + rect[2]) / 2.0, (rect[1] + rect[3]) / 2.0


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


def box_blur(values, length):
    """Running mean over `length` samples, wrapping around the ends."""
    n = len(values)
    half = length // 2
    acc = sum(values[i % n] for i in range(-half, length - half))
    out = [0.0] * n
    for i in range(n):
        out[i] = acc / length
        acc += values[(i + length - half) % n] - values[(i - half) % n]
    return out


def normalised(values):
    mean = sum(values) / len(values)
    dev = math.sqrt(sum((v - mean) ** 2 for v in values) / len(values)) or 1.0
    return [(v - mean) / dev for v in values]


def brushed_levels(w, h, seed):
    """Grey-level deviations of horizontally brushed metal: every row carries its
    own long and short streaks; a few longer scratches catch the light."""
    rng = random.Random(seed)
    rows = []
    for _ in range(h):
        noise = [rng.gauss(0.0, 1.0) for _ in range(w)]
        long_streak = normalised(box_blur(box_blur(noise, 41), 41))
        short_streak = normalised(box_blur(noise, 5))
        offset = rng.gauss(0.0, 1.0)
        rows.append([0.55 * a + 0.35 * b + 0.45 * offset for a, b in zip(long_streak, short_streak)])
    for _ in range(w * h // 1600):
        y = rng.randrange(h)
        x0 = rng.randrange(-40, w)
        length = rng.randrange(30, 160)
        strength = rng.choice((-1.0, 1.0)) * rng.uniform(0.6, 1.4)
        for x in range(max(0, x0), min(w, x0 + length)):
            t = (x - x0) / length
            rows[y][x] += strength * math.sin(math.pi * t)
    return rows


def surface_from_levels(levels, tint, contrast, light):
    """An RGB surface: grey `tint` modulated by the brushed levels and a light
    function light(x, y) giving the broad shading."""
    h, w = len(levels), len(levels[0])
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    stride = surface.get_stride()
    data = surface.get_data()
    for y in range(h):
        row = levels[y]
        base = y * stride
        for x in range(w):
            v = contrast * row[x] + light(x, y)
            data[base + 4 * x + 0] = clamp8(tint[2] + v)
            data[base + 4 * x + 1] = clamp8(tint[1] + v)
            data[base + 4 * x + 2] = clamp8(tint[0] + v)
            data[base + 4 * x + 3] = 255
    surface.mark_dirty()
    return surface


def set_font(ctx, size, bold=False, italic=False):
    ctx.select_font_face(
        FONT,
        cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
        cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL,
    )
    ctx.set_font_size(size)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    options.set_hint_metrics(cairo.HINT_METRICS_ON)
    ctx.set_font_options(options)


def text_width(ctx, text, spacing=0.0):
    return ctx.text_extents(text).x_advance + spacing * (len(text) - 1)


def show_text(ctx, text, x, baseline, align="centre", spacing=0.0):
    """Draws text with its baseline on a whole pixel row. align: left, centre or
    right of x. spacing adds letter spacing."""
    width = text_width(ctx, text, spacing)
    if align == "centre":
        x -= width / 2.0
    elif align == "right":
        x -= width
    x = round(x)
    if spacing == 0.0:
        ctx.move_to(x, baseline)
        ctx.show_text(text)
        return
    for ch in text:
        ctx.move_to(x, baseline)
        ctx.show_text(ch)
        x += ctx.text_extents(ch).x_advance + spacing


def printed_text(ctx, text, x, baseline, size, bold=False, align="centre", spacing=0.0, ink=INK):
    """Legend printed on metal: ink with a faint light edge below it, as screen
    print catches the light on a real plate."""
    set_font(ctx, size, bold)
    ctx.set_source_rgba(1.0, 1.0, 1.0, 0.45)
    show_text(ctx, text, x, baseline + 1, align, spacing)
    ctx.set_source_rgb(*ink)
    show_text(ctx, text, x, baseline, align, spacing)


def bevel(ctx, x0, y0, x1, y1, top_left, bottom_right):
    """One-pixel edge just inside the rectangle: top and left in one colour,
    right and bottom in the other (light over dark looks raised, dark over
    light sunk). None leaves that side out."""
    l, t, r, b = x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5
    ctx.set_line_width(1.0)
    for colour, path in ((top_left, ((l, b), (l, t), (r, t))), (bottom_right, ((r, t), (r, b), (l, b)))):
        if colour is None:
            continue
        ctx.set_source_rgba(*colour)
        ctx.move_to(*path[0])
        for point in path[1:]:
            ctx.line_to(*point)
        ctx.stroke()


def gradient(pattern, *stops):
    """Adds the colour stops (offset, r, g, b) or (offset, r, g, b, a)."""
    for stop in stops:
        if len(stop) == 4:
            pattern.add_color_stop_rgb(*stop)
        else:
            pattern.add_color_stop_rgba(*stop)
    return pattern


def disc(ctx, cx, cy, r, source):
    """Fills a circle with a pattern or an (r, g, b, a) colour."""
    if isinstance(source, cairo.Pattern):
        ctx.set_source(source)
    else:
        ctx.set_source_rgba(*source)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()


def soft_shadow(ctx, cx, cy, inner, outer, alpha):
    """Round shadow: `alpha` black up to radius `inner`, fading out by `outer`."""
    shadow = cairo.RadialGradient(cx, cy, inner, cx, cy, outer)
    disc(ctx, cx, cy, outer, gradient(shadow, (0.0, 0, 0, 0, alpha), (1.0, 0, 0, 0, 0.0)))


def rounded_rect(ctx, x0, y0, x1, y1, r):
    ctx.new_sub_path()
    ctx.arc(x1 - r, y0 + r, r, -math.pi / 2, 0)
    ctx.arc(x1 - r, y1 - r, r, 0, math.pi / 2)
    ctx.arc(x0 + r, y1 - r, r, math.pi / 2, math.pi)
    ctx.arc(x0 + r, y0 + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


# ---------------------------------------------------------------------------
# Panel (101)


def panel_light(x, y):
    # Brushing scatters the light across the streaks, so highlights on the
    # plate are broad vertical bands; the top edge faces the light.
    band = 9.0 * math.exp(-(((x - 150.0) / 85.0) ** 2)) + 6.0 * math.exp(-(((x - 385.0) / 70.0) ** 2))
    return band + 6.0 * (1.0 - y / PANEL_H) - 6.0


def draw_screw(ctx, cx, cy, slot_angle):
    # Countersunk hole shadow, head, then the cross slot.
    soft_shadow(ctx, cx + 0.8, cy + 1.0, 3.5, 6.2, 0.45)
    head = cairo.LinearGradient(cx - 4, cy - 4, cx + 4, cy + 4)
    disc(ctx, cx, cy, 4.4, gradient(head, (0.0, 0.93, 0.93, 0.94), (0.55, 0.66, 0.67, 0.69), (1.0, 0.42, 0.43, 0.45)))
    ctx.set_source_rgba(0.2, 0.2, 0.22, 0.7)
    ctx.set_line_width(0.7)
    ctx.arc(cx, cy, 4.4, 0, 2 * math.pi)
    ctx.stroke()
    for a in (slot_angle, slot_angle + math.pi / 2):
        dx, dy = 3.1 * math.cos(a), 3.1 * math.sin(a)
        ctx.set_line_cap(cairo.LINE_CAP_BUTT)
        ctx.set_line_width(1.3)
        ctx.set_source_rgba(1, 1, 1, 0.55)
        ctx.move_to(cx - dx + 0.5, cy - dy + 0.6)
        ctx.line_to(cx + dx + 0.5, cy + dy + 0.6)
        ctx.stroke()
        ctx.set_source_rgba(0.12, 0.12, 0.13, 0.9)
        ctx.move_to(cx - dx, cy - dy)
        ctx.line_to(cx + dx, cy + dy)
        ctx.stroke()


def draw_scale(ctx, rect, ticks=11):
    cx, cy = centre(rect)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for k in range(ticks):
        a = knob_angle(k * (KNOB_FRAMES - 1) / (ticks - 1))
        major = k in (0, ticks // 2, ticks - 1)
        r0, r1 = (18.6, 22.0) if major else (19.2, 21.4)
        x0, y0 = polar(cx, cy, r0, a)
        x1, y1 = polar(cx, cy, r1, a)
        ctx.set_source_rgb(*INK)
        ctx.set_line_width(1.1 if major else 0.8)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.stroke()


def scale_mark(ctx, rect, frame, text, dx=0.0, dy=0.0, align="centre"):
    cx, cy = centre(rect)
    x, y = polar(cx, cy, 26.0, knob_angle(frame))
    printed_text(ctx, text, x + dx, round(y + 3 + dy), 8.0, align=align)


def draw_panel(levels):
    light = panel_light
    surface = surface_from_levels(levels, (196, 198, 200), 4.4, light)
    ctx = cairo.Context(surface)

    # Plate edge: a dark outline with a light bevel inside.
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0.16, 0.16, 0.17, 0.85)
    ctx.rectangle(0.5, 0.5, PANEL_W - 1, PANEL_H - 1)
    ctx.stroke()
    bevel(ctx, 1, 1, PANEL_W - 1, PANEL_H - 1, (1, 1, 1, 0.55), (0, 0, 0, 0.25))

    # The description line is black text on a calm, light field.
    sx0, sy0, sx1, sy1 = 2, 2, 268, 18
    ctx.set_source(gradient(cairo.LinearGradient(0, sy0, 0, sy1), (0.0, 0.86, 0.865, 0.87), (1.0, 0.90, 0.905, 0.91)))
    rounded_rect(ctx, sx0, sy0, sx1, sy1, 2.0)
    ctx.fill()
    bevel(ctx, sx0, sy0, sx1, sy1, (0, 0, 0, 0.28), (1, 1, 1, 0.7))

    for x, y, a in ((9, 32, 0.3), (9, 148, 1.1), (471, 32, 0.7), (471, 148, 0.1)):
        draw_screw(ctx, x, y, a)

    for rect in KNOBS.values():
        draw_scale(ctx, rect)

    for name, text, baseline in LEGENDS:
        printed_text(ctx, text, centre(KNOBS[name])[0], baseline, 10.5, bold=True)
    scale_mark(ctx, KNOBS["InputVolume"], 0, "0", dx=-2)
    scale_mark(ctx, KNOBS["InputVolume"], 96, "10", dx=2)
    scale_mark(ctx, KNOBS["OutputMix"], 0, "dry", dx=-4)
    scale_mark(ctx, KNOBS["OutputMix"], 96, "wet", dx=4)
    printed_text(ctx, "normal", centre(KNOBS["Timbre"])[0], 37, 8.0)
    scale_mark(ctx, KNOBS["Timbre"], 0, "dark", dx=3, align="right")
    scale_mark(ctx, KNOBS["Timbre"], 96, "bright", dx=-3, align="left")

    draw_readout_window(ctx)
    draw_logo(ctx)
    return surface


def draw_readout_window(ctx):
    x0, y0, x1, y1 = READOUT_RECT
    ctx.set_source_rgba(1, 1, 1, 0.6)
    rounded_rect(ctx, x0 - 2, y0 - 2, x1 + 2, y1 + 2, 3)
    ctx.fill()
    ctx.set_source_rgba(0.25, 0.25, 0.27, 1)
    rounded_rect(ctx, x0 - 2, y0 - 2, x1 + 1, y1 + 1, 3)
    ctx.fill()
    ctx.set_source(gradient(cairo.LinearGradient(0, y0, 0, y1), (0.0, 0.11, 0.12, 0.13), (1.0, 0.05, 0.05, 0.06)))
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.06)
    ctx.rectangle(x0, y0, x1 - x0, (y1 - y0) / 2.0)
    ctx.fill()


def draw_logo(ctx):
    x0, y0, x1, y1 = ABOUT_SPOT
    cx = (x0 + x1) / 2.0
    printed_text(ctx, "Quorl", cx, 125, 17.0, bold=True)
    printed_text(ctx, "FERROWIND AUDIO", cx, 133, 6.0, spacing=0.8)


# ---------------------------------------------------------------------------
# Knob strip (105)


def draw_knob(ctx, frame):
    cx = cy = KNOB_SIZE / 2.0
    a = knob_angle(frame)

    soft_shadow(ctx, cx + 1.0, cy + 1.6, 14.5, 19.6, 0.5)

    # Golden skirt, lit from the upper left.
    skirt_r = 16.6
    gold = gradient(
        cairo.LinearGradient(cx - 12, cy - 14, cx + 12, cy + 14),
        (0.0, 1.00, 0.92, 0.62),
        (0.35, 0.90, 0.71, 0.27),
        (0.7, 0.70, 0.50, 0.13),
        (1.0, 0.45, 0.30, 0.06),
    )
    disc(ctx, cx, cy, skirt_r, gold)

    # Grip ridges turn with the knob.
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ridges = 32
    for k in range(ridges):
        ra = a + 2 * math.pi * k / ridges
        x0, y0 = polar(cx, cy, 13.4, ra)
        x1, y1 = polar(cx, cy, skirt_r - 0.3, ra)
        ctx.set_line_width(0.9)
        ctx.set_source_rgba(0.25, 0.15, 0.0, 0.32)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.stroke()
        x0, y0 = polar(cx, cy, 13.4, ra + 0.07)
        x1, y1 = polar(cx, cy, skirt_r - 0.3, ra + 0.07)
        ctx.set_line_width(0.6)
        ctx.set_source_rgba(1.0, 0.95, 0.75, 0.28)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.stroke()

    ctx.set_line_width(0.9)
    ctx.set_source_rgba(0.35, 0.22, 0.03, 0.75)
    ctx.arc(cx, cy, skirt_r - 0.45, 0, 2 * math.pi)
    ctx.stroke()

    # Ring between skirt and cap.
    ring = cairo.LinearGradient(cx - 10, cy - 10, cx + 10, cy + 10)
    disc(ctx, cx, cy, 13.3, gradient(ring, (0.0, 1.0, 0.95, 0.75), (1.0, 0.50, 0.34, 0.07)))

    # White cap.
    disc(ctx, cx + 0.4, cy + 0.6, 11.9, (0.2, 0.14, 0.02, 0.55))
    cap = cairo.RadialGradient(cx - 3.5, cy - 4.5, 1.0, cx, cy, 11.6)
    disc(ctx, cx, cy, 11.4, gradient(cap, (0.0, 1.0, 1.0, 1.0), (0.6, 0.95, 0.95, 0.94), (1.0, 0.80, 0.80, 0.78)))

    # Pointer from near the centre across the cap and the skirt.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    x0, y0 = polar(cx, cy, 4.0, a)
    x1, y1 = polar(cx, cy, 15.6, a)
    ctx.set_line_width(2.4)
    ctx.set_source_rgb(0.08, 0.08, 0.09)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.stroke()


def draw_knob_strip():
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES)
    ctx = cairo.Context(surface)
    for frame in range(KNOB_FRAMES):
        ctx.save()
        ctx.translate(0, KNOB_SIZE * frame)
        ctx.rectangle(0, 0, KNOB_SIZE, KNOB_SIZE)
        ctx.clip()
        draw_knob(ctx, frame)
        ctx.restore()
    return surface


# ---------------------------------------------------------------------------
# Kick button (106)


def pil_from_surface(surface):
    """RGBA image from an ARGB32 surface (unpremultiplied)."""
    w, h = surface.get_width(), surface.get_height()
    stride = surface.get_stride()
    data = bytes(surface.get_data())
    image = Image.frombuffer("RGBa", (w, h), data, "raw", "BGRa", stride, 1)
    return image.convert("RGBA")


def surface_from_pil(image):
    image = image.convert("RGBa")
    w, h = image.size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = surface.get_stride()
    raw = image.tobytes("raw", "BGRa", stride, 1)
    surface.get_data()[: len(raw)] = raw
    surface.mark_dirty()
    return surface


KICK_LINES = (("DO NOT", 8.5, 15), ("KICK", 13.0, 29), ("ME!", 8.5, 40))


def kick_writing(colour, offset):
    layer = cairo.ImageSurface(cairo.FORMAT_ARGB32, KICK_W, KICK_H)
    ctx = cairo.Context(layer)
    ctx.set_source_rgba(*colour)
    for text, size, baseline in KICK_LINES:
        set_font(ctx, size, bold=True)
        show_text(ctx, text, KICK_W / 2.0 + offset, baseline + offset, spacing=0.4)
    return layer


def draw_kick_frame(ctx, background, pressed):
    ctx.set_source_surface(background, 0, 0)
    ctx.paint()
    x0, y0, x1, y1 = 2.0, 2.0, KICK_W - 2.0, KICK_H - 2.0
    if not pressed:
        ctx.set_source_rgba(0, 0, 0, 0.35)
        rounded_rect(ctx, x0 + 0.5, y0 + 1.5, x1 + 1.5, y1 + 1.5, 4)
        ctx.fill()
    ctx.set_source_rgba(0.12, 0.12, 0.08, 1.0)
    rounded_rect(ctx, x0, y0, x1, y1, 4)
    ctx.fill()
    if pressed:
        stops = ((0.0, 0.93, 0.82, 0.20), (1.0, 1.00, 0.92, 0.36))
    else:
        stops = ((0.0, 0.52, 0.55, 0.24), (1.0, 0.35, 0.38, 0.14))
    plate = gradient(cairo.LinearGradient(0, y0, 0, y1), *stops)
    ctx.set_source(plate)
    rounded_rect(ctx, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 3.2)
    ctx.fill()
    if pressed:
        # Pushed in: the shadow falls on the plate's top and left.
        bevel(ctx, x0 + 1, y0 + 1, x1 - 1, y1 - 1, (0.35, 0.25, 0.0, 0.55), None)
    else:
        bevel(ctx, x0 + 1, y0 + 1, x1 - 1, y1 - 1, (1, 1, 0.85, 0.45), (0, 0, 0, 0.35))
    if pressed:
        writing = kick_writing((0.30, 0.26, 0.02, 0.9), 1.0)
        blurred = pil_from_surface(writing).filter(ImageFilter.GaussianBlur(1.3))
        ctx.set_source_surface(surface_from_pil(blurred), 0, 0)
        ctx.paint()
    else:
        ctx.set_source_surface(kick_writing((0, 0, 0, 0.5), 0.0), 0.0, 1.0)
        ctx.paint()
        ctx.set_source_surface(kick_writing((0.97, 0.95, 0.82, 1.0), 0.0), 0, 0)
        ctx.paint()


def draw_kick(panel):
    # The button is drawn opaque, so its corners carry the panel under it.
    background = cairo.ImageSurface(cairo.FORMAT_RGB24, KICK_W, KICK_H)
    bctx = cairo.Context(background)
    bctx.set_source_surface(panel, -KICK_RECT[0], -KICK_RECT[1])
    bctx.paint()
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, KICK_W, 2 * KICK_H)
    ctx = cairo.Context(surface)
    for index, pressed in enumerate((False, True)):
        ctx.save()
        ctx.translate(0, KICK_H * index)
        ctx.rectangle(0, 0, KICK_W, KICK_H)
        ctx.clip()
        draw_kick_frame(ctx, background, pressed)
        ctx.restore()
    return surface


# ---------------------------------------------------------------------------
# About picture (102)


def draw_spring(ctx, x0, x1, cy, radius, turns):
    """A reverb spring between its two transducers, seen slightly from the side
    so the coil reads as a helix: the far side of each turn is drawn first and
    dimmer, the near side bright with a highlight along the wire."""
    steps = 60 * turns
    tilt = 0.45 * radius
    pts = []
    for i in range(steps + 1):
        phase = 2 * math.pi * turns * i / steps
        x = x0 + 8 + (x1 - x0 - 16) * i / steps + tilt * math.sin(phase)
        pts.append((x, cy + radius * math.cos(phase), math.sin(phase)))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for near in (False, True):
        for (ax, ay, depth), (bx, by, _) in zip(pts, pts[1:]):
            if (depth > 0) != near:
                continue
            shade = 0.55 + 0.45 * depth if near else 0.42
            ctx.set_source_rgb(0.95 * shade, 0.74 * shade, 0.32 * shade)
            ctx.set_line_width(1.9 if near else 1.4)
            ctx.move_to(ax, ay)
            ctx.line_to(bx, by)
            ctx.stroke()
            if near:
                ctx.set_source_rgba(1.0, 0.95, 0.8, 0.45 * depth)
                ctx.set_line_width(0.6)
                ctx.move_to(ax - 0.4, ay - 0.4)
                ctx.line_to(bx - 0.4, by - 0.4)
                ctx.stroke()
    for bx in (x0, x1 - 10):
        block = gradient(cairo.LinearGradient(0, cy - 9, 0, cy + 9), (0.0, 0.42, 0.43, 0.46), (1.0, 0.16, 0.17, 0.19))
        ctx.set_source(block)
        rounded_rect(ctx, bx, cy - 9, bx + 10, cy + 9, 2)
        ctx.fill()
        bevel(ctx, bx, cy - 9, bx + 10, cy + 9, (1, 1, 1, 0.25), (0, 0, 0, 0.5))


def draw_about(seed):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, PANEL_W, PANEL_H)
    ctx = cairo.Context(surface)
    levels = brushed_levels(PANEL_W, PANEL_H, seed)

    def dark_light(x, y):
        return 10.0 * math.exp(-(((x - 130.0) / 120.0) ** 2)) - 4.0 * y / PANEL_H

    metal = surface_from_levels(levels, (30, 32, 36), 1.6, dark_light)
    rounded_rect(ctx, 0, 0, PANEL_W, PANEL_H, 9)
    ctx.set_source_surface(metal, 0, 0)
    ctx.fill_preserve()
    ctx.set_line_width(2.0)
    ctx.set_source_rgba(0.05, 0.05, 0.06, 1.0)
    ctx.stroke()
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0.80, 0.62, 0.25, 0.8)
    rounded_rect(ctx, 5.5, 5.5, PANEL_W - 5.5, PANEL_H - 5.5, 6)
    ctx.stroke()

    draw_spring(ctx, 318, 456, 98, 12, 12)

    gold = gradient(cairo.LinearGradient(0, 20, 0, 52), (0.0, 1.0, 0.90, 0.58), (1.0, 0.80, 0.58, 0.18))
    set_font(ctx, 34, bold=True)
    ctx.set_source(gold)
    show_text(ctx, "Quorl", 24, 50, align="left")
    quorl_width = text_width(ctx, "Quorl")
    set_font(ctx, 34, bold=False)
    ctx.set_source_rgb(0.93, 0.93, 0.94)
    show_text(ctx, " Spring Reverb", 24 + quorl_width, 50, align="left")

    set_font(ctx, 13, bold=False)
    ctx.set_source_rgb(0.85, 0.85, 0.87)
    show_text(ctx, "by Ferrowind Audio", 26, 74, align="left")
    set_font(ctx, 11, bold=False)
    ctx.set_source_rgb(0.68, 0.68, 0.71)
    version, released = release_facts()
    show_text(ctx, f"Version {version}  \u00b7  released {released}", 26, 94, align="left")
    show_text(ctx, "Free software under the MIT licence", 26, 110, align="left")

    ctx.set_source_rgba(0.80, 0.62, 0.25, 0.5)
    ctx.set_line_width(1.0)
    ctx.move_to(24, 127.5)
    ctx.line_to(PANEL_W - 24, 127.5)
    ctx.stroke()
    set_font(ctx, 9, bold=False)
    ctx.set_source_rgb(0.55, 0.55, 0.58)
    show_text(ctx, "VST 2.4 plug-in interface", PANEL_W / 2.0, 144)
    return surface


# ---------------------------------------------------------------------------
# Preview


def draw_preview(panel, knob, kick, about):
    scale = 2
    states = []
    # Normal: knobs spread over the whole travel, kick released, a description.
    frames_a = dict(zip(KNOBS, (0, 24, 48, 72, 96, 12, 36, 60, 84)))
    frames_b = dict(zip(KNOBS, (96, 72, 48, 24, 0, 84, 60, 36, 12)))
    states.append((frames_a, 0, "Input signal level", None, False))
    states.append((frames_b, 1, "Kick me!", "0.734215", False))
    states.append((frames_a, 0, "", None, True))
    out = cairo.ImageSurface(cairo.FORMAT_RGB24, PANEL_W * scale, (PANEL_H + 8) * scale * len(states))
    ctx = cairo.Context(out)
    ctx.set_source_rgb(0.3, 0.3, 0.3)
    ctx.paint()
    for index, (frames, kick_frame, description, readout, show_about) in enumerate(states):
        view = cairo.ImageSurface(cairo.FORMAT_RGB24, PANEL_W, PANEL_H)
        v = cairo.Context(view)
        v.set_source_surface(panel, 0, 0)
        v.paint()
        for name, rect in KNOBS.items():
            v.save()
            v.rectangle(rect[0], rect[1], KNOB_SIZE, KNOB_SIZE)
            v.clip()
            v.set_source_surface(knob, rect[0], rect[1] - KNOB_SIZE * frames[name])
            v.paint()
            v.restore()
        v.save()
        v.rectangle(KICK_RECT[0], KICK_RECT[1], KICK_W, KICK_H)
        v.clip()
        v.set_source_surface(kick, KICK_RECT[0], KICK_RECT[1] - KICK_H * kick_frame)
        v.paint()
        v.restore()
        if description:
            v.select_font_face("Liberation Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
            v.set_font_size(11)
            v.set_source_rgb(0, 0, 0)
            v.move_to(DESCRIPTION_STRIP[0], 13)
            v.show_text(description)
        if readout:
            x0, y0, x1, y1 = READOUT_RECT
            v.set_source_rgb(0, 0, 0)
            v.rectangle(x0, y0, x1 - x0, y1 - y0)
            v.fill()
            v.set_source_rgb(0.5, 0.5, 0.5)
            v.set_line_width(1)
            v.rectangle(x0 + 0.5, y0 + 0.5, x1 - x0 - 1, y1 - y0 - 1)
            v.stroke()
            v.set_source_rgb(1, 1, 1)
            v.move_to((x0 + x1) / 2 - v.text_extents(readout).x_advance / 2, y1 - 4)
            v.show_text(readout)
        if show_about:
            v.set_source_surface(about, 0, 0)
            v.paint()
        ctx.save()
        ctx.translate(0, index * (PANEL_H + 8) * scale)
        ctx.scale(scale, scale)
        ctx.set_source_surface(view, 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_NEAREST)
        ctx.paint()
        ctx.restore()
    return out


def main():
    root = ROOT
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(root, "resources"))
    parser.add_argument("--preview", help="also write a scratch preview PNG")
    args = parser.parse_args()

    levels = brushed_levels(PANEL_W, PANEL_H, 101)
    panel = draw_panel(levels)
    about = draw_about(102)
    knob = draw_knob_strip()
    kick = draw_kick(panel)

    os.makedirs(args.out, exist_ok=True)
    for name, surface in (("panel", panel), ("about", about), ("knob", knob), ("kick", kick)):
        path = os.path.join(args.out, name + ".png")
        surface.write_to_png(path)
        print(f"{path}: {surface.get_width()} x {surface.get_height()}, {os.path.getsize(path)} bytes")
    if args.preview:
        draw_preview(panel, knob, kick, about).write_to_png(args.preview)
        print(f"{args.preview}: preview")
    return 0


if __name__ == "__main__":
    sys.exit(main())
