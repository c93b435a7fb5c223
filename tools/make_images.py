#!/usr/bin/python3
"""Draw the pictures that ship with Tavlora.

Reads the card sets in data/sets and writes
  data/images/<frame>.gif and h<frame>.gif   generic card frames, upright and sideways
  data/images/default.gif                    fallback frame (upright only)
  data/images/<set>/<name>.gif               art for every bundled card
  data/playfields/*.gif                      table pictures

Every picture is drawn procedurally from fixed seeds (the card art is seeded by
the card's name), so two runs give byte-identical files:

    /usr/bin/python3 tools/make_images.py

Pillow comes from Debian (python3-pil) and the fonts from fonts-dejavu-core;
both are installed when missing.
"""

import hashlib
import math
import os
import random
import shutil
import subprocess
import sys

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_SANS_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_SERIF_BOLD = os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf")


def apt_install(packages):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    command = ["apt-get", "install", "-y"] + packages
    if subprocess.call(command, env=env) != 0:
        # A fresh machine may not have the package lists yet.
        subprocess.check_call(["apt-get", "update"], env=env)
        subprocess.check_call(command, env=env)


def ensure_pillow():
    try:
        import PIL  # noqa: F401
    except ImportError:
        apt_install(["python3-pil", "fonts-dejavu-core"])
    if not (os.path.exists(FONT_SANS_BOLD) and os.path.exists(FONT_SERIF_BOLD)):
        apt_install(["fonts-dejavu-core"])


ensure_pillow()

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETS_DIR = os.path.join(ROOT, "data", "sets")
IMAGES_DIR = os.path.join(ROOT, "data", "images")
PLAYFIELDS_DIR = os.path.join(ROOT, "data", "playfields")

# --- sizes ------------------------------------------------------------------

TWIPS_PER_PIXEL = 5                      # frames: 855 x 1215 twips -> 171 x 243 px
UPRIGHT = (855 // TWIPS_PER_PIXEL, 1215 // TWIPS_PER_PIXEL)
SIDEWAYS = (UPRIGHT[1], UPRIGHT[0])
ART_SIZE = 128
STRIP_FONT_PX = 8                        # "[ MAGIC CARD ]" under the name bar
SUPERSAMPLE = 3                          # draw large, shrink for smooth edges
PLAYFIELD_SIZE = (1042, 690)
PLAYFIELD_COLOURS = 96                   # fewer colours keep the big pictures small
# The wallpaper is stretched over the play surface, which is never laid out
# smaller than this (twips); the zone outlines are placed for that size.
PLAYFIELD_TWIPS = (10060, 6380)
CARD_TWIPS = (855, 1215)
ZONE_ROW_TOPS = (65, 1400, 3695, 5030)
ZONE_COLUMN_LEFTS = (45, 1095, 2130, 3180, 4215, 5250, 6285)

# --- art windows (twips, from the card picture's top-left corner) -----------
# First matching kind wins, as the program paints the art.

ART_WINDOWS = {
    "ritual": ((112, 245, 610, 610), (330, 90, 610, 630)),
    "fusion": ((112, 245, 610, 610), (330, 90, 610, 630)),
    "magic": ((112, 245, 610, 610), (338, 90, 610, 630)),
    "monstereffect": ((125, 250, 600, 600), (340, 92, 618, 625)),
    "trap": ((125, 277, 600, 640), (290, 110, 625, 615)),
    "monster": ((112, 245, 610, 610), (325, 110, 609, 615)),
}

# --- colours ----------------------------------------------------------------

FRAME_COLOURS = {                 # body light, body dark, bar tint, badge
    "monster": ((236, 190, 120), (196, 138, 62), (250, 232, 196), (150, 90, 30)),
    "monstereffect": ((242, 150, 70), (200, 92, 28), (252, 224, 190), (150, 60, 10)),
    "trap": ((226, 120, 180), (160, 52, 118), (250, 214, 236), (120, 20, 80)),
    "magic": ((70, 186, 160), (22, 118, 104), (206, 242, 232), (10, 80, 70)),
    "fusion": ((160, 110, 206), (98, 52, 150), (232, 214, 248), (70, 30, 110)),
    "ritual": ((104, 150, 226), (42, 86, 168), (214, 228, 250), (24, 50, 120)),
    "default": ((176, 168, 156), (118, 110, 100), (232, 228, 220), (80, 74, 66)),
}
FRAME_RIM = (28, 22, 18)
GOLD = (222, 184, 92)
GOLD_DARK = (150, 110, 40)

ATTRIBUTE_COLOURS = {             # sky top, sky bottom, glow, particles
    "fire": ((58, 10, 8), (206, 84, 24), (255, 196, 90), (255, 170, 70)),
    "water": ((6, 28, 70), (34, 126, 176), (160, 232, 255), (210, 244, 255)),
    "wind": ((84, 160, 178), (214, 238, 214), (255, 255, 236), (255, 255, 255)),
    "earth": ((64, 46, 24), (164, 132, 78), (238, 208, 140), (120, 92, 54)),
    "light": ((214, 170, 84), (255, 246, 214), (255, 255, 238), (255, 250, 190)),
    "dark": ((12, 4, 26), (78, 32, 102), (196, 126, 255), (226, 204, 255)),
}
MAGIC_COLOURS = ((8, 62, 58), (44, 166, 142), (200, 255, 240), (150, 255, 220))
TRAP_COLOURS = ((54, 8, 40), (196, 62, 136), (255, 214, 240), (255, 170, 220))
FUSION_TINT = (120, 60, 170)
RITUAL_TINT = (50, 90, 190)
ACCENT_CHOICES = ((255, 226, 140), (255, 255, 255), (190, 255, 170), (255, 190, 120),
                  (180, 220, 255))


# --- small helpers ----------------------------------------------------------

def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def scale(colour, factor):
    return tuple(max(0, min(255, int(round(c * factor)))) for c in colour)


def seed_of(text):
    return int.from_bytes(hashlib.sha256(text.encode("cp1252")).digest()[:8], "big")


def font(path, size):
    try:
        return ImageFont.truetype(path, size)
    except OSError:
        return ImageFont.load_default()


def vertical_gradient(size, top, bottom):
    mask = Image.linear_gradient("L").resize(size, Image.Resampling.BILINEAR)
    return Image.composite(Image.new("RGB", size, bottom), Image.new("RGB", size, top), mask)


def radial_mask(size, centre, radius, strength=1.0):
    """An L mask that is bright at centre and fades to nothing at radius."""
    mask = Image.new("L", size, 0)
    if radius < 1:
        return mask
    # Pillow's gradient reaches white only in the corners; stretch it so the
    # glow is gone at the inscribed circle and no square edge shows.
    edge = Image.radial_gradient("L").getpixel((0, 128))
    glow = Image.radial_gradient("L").point(lambda v: 255 - min(255, v * 255 // edge))
    glow = glow.point(lambda v: int(v * v / 255 * strength))
    diameter = int(radius * 2)
    glow = glow.resize((diameter, diameter), Image.Resampling.BILINEAR)
    mask.paste(glow, (int(centre[0] - radius), int(centre[1] - radius)))
    return mask


def add_glow(image, centre, radius, colour, strength=1.0):
    mask = radial_mask(image.size, centre, radius, strength)
    return Image.composite(Image.new("RGB", image.size, colour), image, mask)


def noise(size, rng, blur=0.0):
    layer = Image.frombytes("L", size, rng.randbytes(size[0] * size[1]))
    if blur:
        layer = layer.filter(ImageFilter.GaussianBlur(blur))
    return layer


def add_texture(image, rng, amount, blur=0.8):
    """Lighten and darken the image a little by blurred noise."""
    grain = noise(image.size, rng, blur)
    grain = grain.point(lambda v: 128 + int((v - 128) * amount))
    light = ImageChops.add(image, Image.merge("RGB", [grain.point(lambda v: max(0, v - 128) * 2)] * 3))
    return ImageChops.subtract(light, Image.merge("RGB", [grain.point(lambda v: max(0, 128 - v) * 2)] * 3))


def vignette(image, strength):
    w, h = image.size
    mask = ImageChops.invert(radial_mask((w, h), (w / 2, h / 2), max(w, h) * 0.75, 1.0))
    mask = mask.point(lambda v: int(v * strength))
    return Image.composite(Image.new("RGB", image.size, (0, 0, 0)), image, mask)


def shrink(image, size):
    return image.resize(size, Image.Resampling.LANCZOS)


def to_gif(image, path, colours=256, dither=True):
    """Reduce to one palette (median cut, so the result is repeatable) and write the GIF."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    paletted = image.convert("RGB").quantize(
        colors=colours, method=Image.Quantize.MEDIANCUT,
        dither=Image.Dither.FLOYDSTEINBERG if dither else Image.Dither.NONE)
    paletted.save(path, format="GIF", optimize=False)


def rotated_text(text, fnt, colour, angle):
    """A transparent image holding text turned by angle degrees."""
    box = fnt.getbbox(text)
    layer = Image.new("RGBA", (box[2] - box[0] + 4, box[3] - box[1] + 4), (0, 0, 0, 0))
    ImageDraw.Draw(layer).text((2 - box[0], 2 - box[1]), text, font=fnt, fill=colour)
    return layer.rotate(angle, expand=True)


def star_points(cx, cy, outer, inner, points, turn=-math.pi / 2):
    result = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / points
        result.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return result


# --- the Kestrith emblem ----------------------------------------------------

def draw_emblem(draw, cx, cy, r, colour, dark):
    """A ring with an eight-pointed compass star: the mark of Kestrith."""
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), outline=colour, width=max(1, int(r * 0.08)))
    inner = r * 0.84
    draw.ellipse((cx - inner, cy - inner, cx + inner, cy + inner), outline=colour,
                 width=max(1, int(r * 0.03)))
    draw.polygon(star_points(cx, cy, r * 0.78, r * 0.2, 4, -math.pi / 4), fill=scale(colour, 0.7))
    draw.polygon(star_points(cx, cy, r * 0.95, r * 0.24, 4), fill=colour)
    draw.polygon(star_points(cx, cy, r * 0.95, 0.0, 4), outline=dark)
    draw.ellipse((cx - r * 0.16, cy - r * 0.16, cx + r * 0.16, cy + r * 0.16), fill=dark,
                 outline=colour, width=max(1, int(r * 0.04)))


# --- card frames ------------------------------------------------------------

def bevel_box(draw, box, fill, light, dark, width):
    x0, y0, x1, y1 = box
    draw.rectangle(box, fill=fill)
    for i in range(width):
        draw.line((x0 + i, y1 - i, x0 + i, y0 + i, x1 - i, y0 + i), fill=light)
        draw.line((x0 + i, y1 - i, x1 - i, y1 - i, x1 - i, y0 + i), fill=dark)


def sunken_box(draw, box, fill, light, dark, width):
    bevel_box(draw, box, fill, dark, light, width)


def frame_layout(kind, sideways):
    """Rectangles (in pixels at the supersampled size) of a frame's parts."""
    s = SUPERSAMPLE
    w, h = SIDEWAYS if sideways else UPRIGHT
    window_kind = kind if kind in ART_WINDOWS else "monster"
    left, top, width, height = ART_WINDOWS[window_kind][1 if sideways else 0]
    art = tuple(round(v / TWIPS_PER_PIXEL * s) for v in (left, top, left + width, top + height))
    m = 9 * s                                   # margin of the inner parts
    if not sideways:
        bar = (m, m, w * s - m, m + 22 * s)
        strip = (m, bar[3] + 2 * s, w * s - m, art[1] - 4 * s)
        text = (m, art[3] + 5 * s, w * s - m, h * s - m)
    else:
        bar = (w * s - m - 22 * s, m, w * s - m, h * s - m)
        strip = (art[2] + 4 * s, m, bar[0] - 2 * s, h * s - m)
        text = (m, m, art[0] - 5 * s, h * s - m)
    return {"size": (w * s, h * s), "art": art, "bar": bar, "strip": strip, "text": text}


def draw_frame_body(kind, size, rng):
    light, dark = FRAME_COLOURS[kind][:2]
    w, h = size
    body = vertical_gradient(size, light, dark) if w < h else \
        vertical_gradient((h, w), light, dark).transpose(Image.Transpose.ROTATE_270)
    body = add_glow(body, (w * 0.25, h * 0.2), max(w, h) * 0.6, scale(light, 1.15), 0.45)
    body = add_texture(body, rng, 0.12, blur=1.2 * SUPERSAMPLE)
    card = Image.new("RGB", size, FRAME_RIM)
    mask = Image.new("L", size, 0)
    inset = 2 * SUPERSAMPLE
    ImageDraw.Draw(mask).rounded_rectangle((inset, inset, w - inset - 1, h - inset - 1),
                                           radius=7 * SUPERSAMPLE, fill=255)
    card.paste(body, (0, 0), mask)
    draw = ImageDraw.Draw(card)
    draw.rounded_rectangle((inset + SUPERSAMPLE * 2, inset + SUPERSAMPLE * 2,
                            w - inset - 1 - SUPERSAMPLE * 2, h - inset - 1 - SUPERSAMPLE * 2),
                           radius=5 * SUPERSAMPLE, outline=scale(light, 1.12), width=SUPERSAMPLE)
    return card


def draw_name_bar(draw, kind, box):
    tint = FRAME_COLOURS[kind][2]
    light, dark = FRAME_COLOURS[kind][:2]
    bevel_box(draw, box, tint, scale(light, 1.2), scale(dark, 0.7), 2 * SUPERSAMPLE)
    x0, y0, x1, y1 = box
    inner = 5 * SUPERSAMPLE
    if x1 - x0 > y1 - y0:      # upright: a faint rule where the name would sit
        y = (y0 + y1) // 2
        draw.line((x0 + inner, y, x1 - (y1 - y0) - inner, y), fill=mix(tint, dark, 0.25), width=SUPERSAMPLE)
    else:
        x = (x0 + x1) // 2
        draw.line((x, y0 + inner, x, y1 - (x1 - x0) - inner), fill=mix(tint, dark, 0.25), width=SUPERSAMPLE)


def draw_badge(draw, kind, bar):
    """The round kind badge at the end of the name bar."""
    x0, y0, x1, y1 = bar
    across = min(x1 - x0, y1 - y0)
    r = across * 0.36
    if x1 - x0 > y1 - y0:
        cx, cy = x1 - across / 2, (y0 + y1) / 2
    else:
        cx, cy = (x0 + x1) / 2, y1 - across / 2
    badge = FRAME_COLOURS[kind][3]
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=badge, outline=GOLD, width=SUPERSAMPLE)
    g = r * 0.62
    if kind in ("monster", "monstereffect"):
        draw.polygon(star_points(cx, cy, g, g * 0.42, 5), fill=GOLD)
        if kind == "monstereffect":
            for a in range(0, 360, 45):
                t = math.radians(a)
                draw.line((cx + math.cos(t) * g * 1.05, cy + math.sin(t) * g * 1.05,
                           cx + math.cos(t) * r * 0.95, cy + math.sin(t) * r * 0.95),
                          fill=GOLD, width=1)
    elif kind == "fusion":
        for dx in (-g * 0.35, g * 0.35):
            draw.ellipse((cx + dx - g * 0.55, cy - g * 0.55, cx + dx + g * 0.55, cy + g * 0.55),
                         outline=GOLD, width=SUPERSAMPLE)
    elif kind == "ritual":
        draw.polygon([(cx, cy - g), (cx + g * 0.5, cy + g * 0.1), (cx + g * 0.3, cy + g * 0.7),
                      (cx - g * 0.3, cy + g * 0.7), (cx - g * 0.5, cy + g * 0.1)], fill=GOLD)
        draw.ellipse((cx - g * 0.18, cy + g * 0.05, cx + g * 0.18, cy + g * 0.6), fill=badge)
    else:
        letter = {"trap": "T", "magic": "M"}.get(kind, "?")
        fnt = font(FONT_SERIF_BOLD, int(r * 1.3))
        draw.text((cx, cy), letter, font=fnt, fill=GOLD, anchor="mm")


def draw_strip(card, draw, kind, box):
    """Level sockets for monsters, the card class for magic and trap cards."""
    x0, y0, x1, y1 = box
    upright = x1 - x0 > y1 - y0
    dark = FRAME_COLOURS[kind][1]
    if kind in ("magic", "trap", "default"):
        label = {"magic": "[ MAGIC CARD ]", "trap": "[ TRAP CARD ]", "default": ""}[kind]
        if not label:
            return
        across = (y1 - y0) if upright else (x1 - x0)
        fnt = font(FONT_SANS_BOLD, STRIP_FONT_PX * SUPERSAMPLE)
        layer = rotated_text(label, fnt, scale(dark, 0.45) + (255,), 0 if upright else -90)
        if upright:
            pos = (x1 - layer.width - 2 * SUPERSAMPLE, y0 + (across - layer.height) // 2)
        else:
            pos = (x0 + (across - layer.width) // 2, y1 - layer.height - 2 * SUPERSAMPLE)
        card.paste(layer, pos, layer)
        return
    across = (y1 - y0) if upright else (x1 - x0)
    r = across * 0.42
    length = (x1 - x0) if upright else (y1 - y0)
    step = min(r * 2.3, length / 8.4)
    for i in range(8):
        # Stars run from the badge end, as levels are printed.
        offset = (i + 0.6) * step
        cx = x1 - offset if upright else (x0 + x1) / 2
        cy = (y0 + y1) / 2 if upright else y1 - offset
        points = star_points(cx, cy, r, r * 0.45, 5, -math.pi / 2 if upright else 0)
        draw.polygon(points, fill=mix(GOLD, dark, 0.55), outline=scale(dark, 0.6))


def draw_art_window(card, draw, kind, box, rng):
    light, dark = FRAME_COLOURS[kind][:2]
    pad = 3 * SUPERSAMPLE
    x0, y0, x1, y1 = box
    sunken_box(draw, (x0 - pad, y0 - pad, x1 + pad - 1, y1 + pad - 1), scale(dark, 0.8),
               scale(light, 1.25), scale(dark, 0.45), pad)
    inner = vertical_gradient((x1 - x0, y1 - y0), scale(dark, 0.45), scale(dark, 0.25))
    inner = add_glow(inner, (inner.width / 2, inner.height / 2), min(inner.size) * 0.7,
                     scale(light, 0.7), 0.5)
    card.paste(inner, (x0, y0))
    r = min(x1 - x0, y1 - y0) * 0.3
    draw_emblem(draw, (x0 + x1) / 2, (y0 + y1) / 2, r, scale(light, 0.8), scale(dark, 0.35))


def draw_text_box(draw, kind, box, is_monster):
    tint = FRAME_COLOURS[kind][2]
    light, dark = FRAME_COLOURS[kind][:2]
    sunken_box(draw, box, mix(tint, (255, 255, 255), 0.35), scale(light, 1.2), scale(dark, 0.65),
               SUPERSAMPLE * 2)
    x0, y0, x1, y1 = box
    rule = mix(tint, dark, 0.22)
    gap = 7 * SUPERSAMPLE
    upright = x1 - x0 > y1 - y0
    if upright:
        bottom = y1 - (9 * SUPERSAMPLE if is_monster else 4 * SUPERSAMPLE)
        y = y0 + gap
        while y < bottom - 2 * SUPERSAMPLE:
            draw.line((x0 + 5 * SUPERSAMPLE, y, x1 - 5 * SUPERSAMPLE, y), fill=rule, width=1)
            y += gap
        if is_monster:
            draw.line((x0 + 4 * SUPERSAMPLE, bottom, x1 - 4 * SUPERSAMPLE, bottom),
                      fill=scale(dark, 0.7), width=SUPERSAMPLE)
    else:
        left = x0 + (9 * SUPERSAMPLE if is_monster else 4 * SUPERSAMPLE)
        x = x1 - gap
        while x > left + 2 * SUPERSAMPLE:
            draw.line((x, y0 + 5 * SUPERSAMPLE, x, y1 - 5 * SUPERSAMPLE), fill=rule, width=1)
            x -= gap
        if is_monster:
            draw.line((left, y0 + 4 * SUPERSAMPLE, left, y1 - 4 * SUPERSAMPLE),
                      fill=scale(dark, 0.7), width=SUPERSAMPLE)


def make_frame(kind, sideways):
    rng = random.Random(seed_of("frame " + kind))
    layout = frame_layout(kind, sideways)
    card = draw_frame_body(kind, layout["size"], rng)
    draw = ImageDraw.Draw(card)
    draw_name_bar(draw, kind, layout["bar"])
    draw_badge(draw, kind, layout["bar"])
    draw_strip(card, draw, kind, layout["strip"])
    draw_art_window(card, draw, kind, layout["art"], rng)
    draw_text_box(draw, kind, layout["text"], kind not in ("magic", "trap", "default"))
    return shrink(card, SIDEWAYS if sideways else UPRIGHT)


def make_back():
    """The card back: a lattice on deep indigo with the emblem in a gold oval."""
    s = SUPERSAMPLE
    w, h = UPRIGHT[0] * s, UPRIGHT[1] * s
    rng = random.Random(seed_of("card back"))
    body = vertical_gradient((w, h), (46, 26, 74), (18, 10, 36))
    body = add_glow(body, (w / 2, h / 2), h * 0.55, (96, 52, 140), 0.8)
    body = add_texture(body, rng, 0.1, blur=1.5 * s)
    draw = ImageDraw.Draw(body)
    step = 14 * s
    lattice = (88, 60, 120)
    for k in range(-h // step - 2, w // step + h // step + 2):
        draw.line((k * step, 0, k * step + h, h), fill=lattice, width=s)
        draw.line((k * step, h, k * step + h, 0), fill=lattice, width=s)
    for a in range(-h // step - 2, w // step + 2):          # a bead where lines cross
        for b in range(-h // step - 2, w // step + 2):
            x = (a * step + b * step + h) / 2
            y = (b * step + h - a * step) / 2
            if 0 <= x <= w and 0 <= y <= h:
                draw.ellipse((x - 1.5 * s, y - 1.5 * s, x + 1.5 * s, y + 1.5 * s), fill=(140, 104, 176))
    card = Image.new("RGB", (w, h), FRAME_RIM)
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((2 * s, 2 * s, w - 2 * s - 1, h - 2 * s - 1),
                                           radius=7 * s, fill=255)
    card.paste(body, (0, 0), mask)
    draw = ImageDraw.Draw(card)
    for inset, colour, width in ((6, GOLD, 2), (9, GOLD_DARK, 1)):
        draw.rounded_rectangle((inset * s, inset * s, w - inset * s - 1, h - inset * s - 1),
                               radius=5 * s, outline=colour, width=width * s)
    cx, cy = w / 2, h * 0.46
    rx, ry = w * 0.36, h * 0.3
    card = add_glow(card, (cx, cy), rx * 1.3, (150, 100, 200), 0.6)
    draw = ImageDraw.Draw(card)
    draw.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), fill=(30, 16, 52), outline=GOLD, width=2 * s)
    draw.ellipse((cx - rx + 4 * s, cy - ry + 4 * s, cx + rx - 4 * s, cy + ry - 4 * s),
                 outline=GOLD_DARK, width=s)
    draw_emblem(draw, cx, cy, rx * 0.72, GOLD, (30, 16, 52))
    banner_y = h * 0.84
    fnt = font(FONT_SERIF_BOLD, 15 * s)
    box = draw.textbbox((cx, banner_y), "KESTRITH", font=fnt, anchor="mm")
    pad = 5 * s
    draw.rectangle((box[0] - pad, box[1] - pad // 2, box[2] + pad, box[3] + pad // 2),
                   fill=(30, 16, 52), outline=GOLD, width=s)
    draw.text((cx, banner_y), "KESTRITH", font=fnt, fill=GOLD, anchor="mm")
    return shrink(card, UPRIGHT)


def make_frames():
    written = []
    for kind in ("monster", "monstereffect", "trap", "magic", "fusion", "ritual"):
        for sideways in (False, True):
            name = ("h" if sideways else "") + kind + ".gif"
            to_gif(make_frame(kind, sideways), os.path.join(IMAGES_DIR, name))
            written.append(name)
    back = make_back()
    to_gif(back, os.path.join(IMAGES_DIR, "back.gif"))
    to_gif(back.transpose(Image.Transpose.ROTATE_270), os.path.join(IMAGES_DIR, "hback.gif"))
    to_gif(make_frame("default", False), os.path.join(IMAGES_DIR, "default.gif"))
    return written + ["back.gif", "hback.gif", "default.gif"]


# --- set files --------------------------------------------------------------

def read_sets():
    """[(set code, {key: value})] in set-file order; the first section or key wins."""
    cards = []
    for file_name in sorted(os.listdir(SETS_DIR)):
        if not file_name.endswith(".ptcg"):
            continue
        code = file_name[:-5].lower()
        with open(os.path.join(SETS_DIR, file_name), "rb") as f:
            text = f.read().decode("cp1252")
        seen = set()
        card = None
        for line in text.split("\r\n"):
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                name = line[1:-1].strip()
                card = None
                if name.lower() not in seen:
                    seen.add(name.lower())
                    card = {"name": name}
                    cards.append((code, card))
            elif card is not None and "=" in line:
                key, value = line.split("=", 1)
                card.setdefault(key.strip().lower(), value.strip())
    return cards


def art_kind(card):
    group = card.get("group", "").lower()
    kind = card.get("type", "").lower()
    if kind == "magic":
        return "magic"
    if kind == "trap":
        return "trap"
    if card.get("fusion", "").lower() == "true":
        return "fusion"
    if "ritual" in group:
        return "ritual"
    return "monster"


# --- card art: creatures ----------------------------------------------------

class Sketch:
    """Draws shapes in unit coordinates (0..1) onto a square mask."""

    def __init__(self, size):
        self.size = size
        self.mask = Image.new("L", (size, size), 0)
        self.draw = ImageDraw.Draw(self.mask)
        self.eyes = []       # (x, y, r) in unit coordinates, drawn glowing
        self.orbs = []       # (x, y, r) glowing accents such as staff orbs

    def p(self, x, y):
        return (x * self.size, y * self.size)

    def poly(self, points, fill=255):
        self.draw.polygon([self.p(x, y) for x, y in points], fill=fill)

    def ellipse(self, cx, cy, rx, ry, fill=255):
        self.draw.ellipse((*self.p(cx - rx, cy - ry), *self.p(cx + rx, cy + ry)), fill=fill)

    def line(self, points, width, fill=255):
        pts = [self.p(x, y) for x, y in points]
        self.draw.line(pts, fill=fill, width=max(1, int(width * self.size)), joint="curve")
        r = width * self.size / 2
        for x, y in (pts[0], pts[-1]):
            self.draw.ellipse((x - r, y - r, x + r, y + r), fill=fill)

    def arc_line(self, cx, cy, r, start, end, width, steps=24):
        pts = []
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.line(pts, width)


def catmull_rom(points, steps):
    """Points along a smooth curve through the given points."""
    pts = [points[0]] + list(points) + [points[-1]]
    result = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        for j in range(steps):
            t = j / steps
            t2, t3 = t * t, t * t * t
            result.append(tuple(0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2
                                       + (-a + 3 * b - 3 * c + d) * t3)
                                for a, b, c, d in zip(p0, p1, p2, p3)))
    result.append(points[-1])
    return result


def tapered(sk, points, start_width, end_width, fill=255):
    """A limb, neck or tail: a smooth stroke whose width changes along it."""
    path = catmull_rom(points, 16)
    for i, (x, y) in enumerate(path):
        t = i / max(1, len(path) - 1)
        r = (start_width + (end_width - start_width) * t) / 2
        sk.ellipse(x, y, r, r, fill=fill)


def draw_humanoid(sk, rng, style):
    cx = 0.5 + rng.uniform(-0.04, 0.04)
    small = style.get("small", False)
    k = 0.74 if small else 1.0
    foot_y = 0.92
    height = 0.7 * k
    head_r = rng.uniform(0.056, 0.066) * k
    head_y = foot_y - height + head_r
    hunch = style.get("hunch", 0.0)
    hx = cx - hunch
    shoulder_y = head_y + head_r + 0.04 * k
    sw = rng.uniform(0.1, 0.12) * k
    waist_y = shoulder_y + 0.22 * k
    hip_y = waist_y + 0.04 * k
    # Neck, chest and hips.
    tapered(sk, [(hx, head_y + head_r * 0.5), (cx - hunch * 0.5, shoulder_y)], 0.05 * k, 0.06 * k)
    sk.poly([(cx - sw, shoulder_y - 0.01), (cx + sw, shoulder_y - 0.01), (cx + sw * 0.75, waist_y - 0.06 * k),
             (cx + sw * 0.55, waist_y), (cx + sw * 0.7, hip_y), (cx - sw * 0.7, hip_y),
             (cx - sw * 0.55, waist_y), (cx - sw * 0.75, waist_y - 0.06 * k)])
    for d in (-1, 1):
        sk.ellipse(cx + d * sw * 0.92, shoulder_y + 0.01, 0.038 * k, 0.034 * k)
    sk.ellipse(hx, head_y, head_r * 0.92, head_r * 1.1)
    if style.get("robe"):
        flare = rng.uniform(0.16, 0.2) * k
        if style.get("ragged"):
            n = 7
            hem = [(cx + flare - 2 * flare * i / n, foot_y - (0.06 if i % 2 else 0.0)) for i in range(n + 1)]
        else:
            hem = [(cx + flare, foot_y - 0.01), (cx + flare * 0.5, foot_y + 0.01),
                   (cx - flare * 0.5, foot_y + 0.01), (cx - flare, foot_y - 0.01)]
        sk.poly([(cx - sw * 0.85, shoulder_y + 0.03), (cx + sw * 0.85, shoulder_y + 0.03)] + hem)
    else:
        spread = rng.uniform(0.03, 0.06) * k
        for d in (-1, 1):
            hip = (cx + d * sw * 0.42, hip_y - 0.01)
            knee = (cx + d * (sw * 0.45 + spread * 0.6), hip_y + (foot_y - hip_y) * 0.5)
            ankle = (cx + d * (sw * 0.45 + spread), foot_y - 0.02)
            tapered(sk, [hip, knee, ankle], 0.075 * k, 0.04 * k)
            sk.ellipse(ankle[0] + d * 0.015, foot_y - 0.01, 0.035 * k, 0.018)
    pose = style.get("pose", "guard")
    ls = (cx - sw * 0.95, shoulder_y + 0.015)
    rs = (cx + sw * 0.95, shoulder_y + 0.015)
    if pose == "reach":                      # both arms stretched forward
        lh = (cx - sw - 0.22 * k, shoulder_y + 0.05)
        rh = (cx - sw - 0.18 * k, shoulder_y + 0.11)
        le = (cx - sw - 0.08 * k, shoulder_y + 0.04)
        re = (cx - sw * 0.2, shoulder_y + 0.12)
    elif pose == "raise":                    # one arm raised to the sky
        lh = (cx - sw - 0.08 * k, shoulder_y + 0.2 * k)
        le = (cx - sw - 0.05 * k, shoulder_y + 0.1 * k)
        rh = (cx + sw + 0.1 * k, shoulder_y - 0.2 * k)
        re = (cx + sw + 0.1 * k, shoulder_y - 0.04 * k)
    else:
        lh = (cx - sw - 0.08 * k, shoulder_y + 0.2 * k)
        le = (cx - sw - 0.06 * k, shoulder_y + 0.1 * k)
        rh = (cx + sw + 0.1 * k, shoulder_y + 0.13 * k)
        re = (cx + sw + 0.07 * k, shoulder_y + 0.08 * k)
    tapered(sk, [ls, le, lh], 0.055 * k, 0.035 * k)
    tapered(sk, [rs, re, rh], 0.055 * k, 0.035 * k)
    for hand in (lh, rh):
        sk.ellipse(hand[0], hand[1], 0.024 * k, 0.024 * k)
    eye_dx = head_r * 0.38
    sk.eyes += [(hx - eye_dx, head_y, head_r * 0.15), (hx + eye_dx, head_y, head_r * 0.15)]
    gear = style.get("gear", ())
    if "sword" in gear:
        tip = (rh[0] + 0.14, rh[1] - 0.36)
        sk.poly([(rh[0] - 0.012, rh[1] - 0.02), (tip[0] - 0.01, tip[1] + 0.03), tip,
                 (tip[0] + 0.012, tip[1] + 0.035), (rh[0] + 0.018, rh[1] - 0.01)])
        sk.line([(rh[0] - 0.05, rh[1] - 0.03), (rh[0] + 0.055, rh[1] + 0.005)], 0.022)
    if "lance" in gear:
        sk.line([(rh[0] - 0.05, rh[1] + 0.18), (rh[0] + 0.1, rh[1] - 0.55)], 0.022)
        sk.poly([(rh[0] + 0.105, rh[1] - 0.64), (rh[0] + 0.13, rh[1] - 0.5), (rh[0] + 0.07, rh[1] - 0.51)])
    if "shield" in gear:
        sx, sy = lh[0] + 0.01, lh[1] - 0.05
        sk.poly([(sx - 0.075, sy - 0.085), (sx + 0.075, sy - 0.085), (sx + 0.07, sy + 0.03),
                 (sx, sy + 0.12), (sx - 0.07, sy + 0.03)])
    if "staff" in gear:
        sk.line([(rh[0] - 0.01, rh[1] + 0.32), (rh[0] + 0.02, rh[1] - 0.3)], 0.022)
        sk.orbs.append((rh[0] + 0.02, rh[1] - 0.33, 0.045))
    if "spark" in gear:
        sk.orbs.append((lh[0] - 0.02, lh[1] - 0.03, 0.035))
    if "hat" in gear:
        brim_y = head_y - head_r * 0.55
        sk.ellipse(hx, brim_y, head_r * 2.1, head_r * 0.38)
        sk.poly([(hx - head_r * 1.05, brim_y), (hx + head_r * 1.05, brim_y),
                 (hx + head_r * 0.6, brim_y - head_r * 1.7), (hx + head_r * 1.6, brim_y - head_r * 3.2),
                 (hx - head_r * 0.1, brim_y - head_r * 1.9)])
    if "mushroom" in gear:
        sk.draw.pieslice((*sk.p(hx - head_r * 2.8, head_y - head_r * 2.6),
                          *sk.p(hx + head_r * 2.8, head_y + head_r * 0.2)), 180, 360, fill=255)
    if "hood" in gear:
        sk.poly([(hx - head_r * 1.3, head_y + head_r * 1.2), (hx - head_r * 1.1, head_y - head_r * 0.6),
                 (hx + head_r * 0.2, head_y - head_r * 2.0), (hx + head_r * 1.1, head_y - head_r * 0.6),
                 (hx + head_r * 1.3, head_y + head_r * 1.2)])
    if "crest" in gear:
        tapered(sk, [(hx - head_r * 0.2, head_y - head_r * 0.9), (hx + head_r * 0.8, head_y - head_r * 1.7),
                     (hx + head_r * 2.2, head_y - head_r * 1.2), (hx + head_r * 2.6, head_y - head_r * 0.2)],
                head_r * 0.7, head_r * 0.15)
    if "horns" in gear:
        for d in (-1, 1):
            tapered(sk, [(hx + d * head_r * 0.5, head_y - head_r * 0.6),
                         (hx + d * head_r * 1.3, head_y - head_r * 1.6),
                         (hx + d * head_r * 1.0, head_y - head_r * 2.7)], head_r * 0.7, head_r * 0.1)
    if "ears" in gear:
        for d in (-1, 1):
            sk.poly([(hx + d * head_r * 0.3, head_y - head_r * 0.8),
                     (hx + d * head_r * 1.1, head_y - head_r * 2.1),
                     (hx + d * head_r * 1.05, head_y - head_r * 0.3)])
    if "batwings" in gear:
        for d in (-1, 1):
            base = (cx + d * sw * 0.6, shoulder_y + 0.03)
            span = 0.3 * k
            pts = [base, (base[0] + d * span * 0.5, shoulder_y - 0.17 * k),
                   (base[0] + d * span, shoulder_y - 0.1 * k)]
            for i in range(3):
                t = (i + 1) / 3
                pts.append((base[0] + d * span * (1 - t), shoulder_y + 0.1 * k + 0.05 * math.sin(t * math.pi)))
                pts.append((base[0] + d * span * (1 - t - 0.12), shoulder_y + 0.05 * k))
            sk.poly(pts)
    if "fairywings" in gear:
        for d in (-1, 1):
            sk.ellipse(cx + d * 0.15 * k, shoulder_y - 0.02, 0.11 * k, 0.15 * k, fill=150)
            sk.ellipse(cx + d * 0.12 * k, shoulder_y + 0.15 * k, 0.08 * k, 0.09 * k, fill=150)
    if "club" in gear:
        tapered(sk, [rh, (rh[0] + 0.06, rh[1] - 0.12), (rh[0] + 0.1, rh[1] - 0.24)], 0.03, 0.075)


def draw_dragon_head(sk, hx, hy, size):
    """A dragon's head looking left, with swept-back horns."""
    sk.ellipse(hx, hy, size * 0.9, size * 0.62)
    sk.poly([(hx - size * 0.2, hy - size * 0.5), (hx - size * 1.7, hy - size * 0.05),
             (hx - size * 1.75, hy + size * 0.2), (hx - size * 0.3, hy + size * 0.55)])
    sk.poly([(hx - size * 0.3, hy + size * 0.3), (hx - size * 1.4, hy + size * 0.5),
             (hx - size * 0.2, hy + size * 0.7)])
    for lift in (0.0, 0.45):
        tapered(sk, [(hx + size * 0.3, hy - size * 0.3), (hx + size * 1.1, hy - size * (0.9 + lift)),
                     (hx + size * 1.8, hy - size * (1.2 + lift))], size * 0.45, size * 0.05)
    sk.eyes.append((hx - size * 0.25, hy - size * 0.12, size * 0.16))


def draw_wing(sk, shoulder, elbow, tip, fingers, fill=255):
    """A bat-like wing: an arm to the tip and a scalloped membrane over the fingers."""
    tapered(sk, [shoulder, elbow, tip], 0.05, 0.012, fill)
    membrane = [shoulder, elbow, tip]
    previous = tip
    for finger in fingers:
        mid = ((previous[0] + finger[0]) / 2, (previous[1] + finger[1]) / 2)
        sag = ((mid[0] + elbow[0]) / 2, (mid[1] + elbow[1]) / 2)
        membrane.append(((mid[0] * 2 + sag[0]) / 3, (mid[1] * 2 + sag[1]) / 3))
        membrane.append(finger)
        sk.line([elbow, finger], 0.012, fill)
        previous = finger
    membrane.append((shoulder[0] + 0.08, shoulder[1] + 0.08))
    sk.poly(membrane, fill)


def draw_dragon(sk, rng, heads=1):
    lift = rng.uniform(-0.04, 0.04)
    bx, by = 0.56, 0.62
    # Far wing first, in half tone, so the near wing reads in front of it.
    draw_wing(sk, (bx - 0.08, by - 0.08), (bx - 0.12, 0.28 + lift), (bx - 0.3, 0.1 + lift),
              [(bx - 0.36, 0.26 + lift), (bx - 0.3, 0.4), (bx - 0.2, 0.5)], fill=150)
    tapered(sk, [(bx + 0.14, by + 0.01), (bx + 0.28, by + 0.08), (0.93, 0.8), (0.86, 0.92), (0.76, 0.9)],
            0.09, 0.015)
    sk.poly([(0.76, 0.9), (0.72, 0.86), (0.7, 0.93), (0.74, 0.95)])
    sk.poly([(bx - 0.2, by - 0.02), (bx - 0.05, by - 0.11), (bx + 0.17, by - 0.06), (bx + 0.2, by + 0.05),
             (bx + 0.05, by + 0.11), (bx - 0.16, by + 0.08)])
    sk.ellipse(bx - 0.14, by, 0.09, 0.09)
    sk.ellipse(bx + 0.13, by + 0.01, 0.085, 0.08)
    for hip, knee, foot in (((bx + 0.13, by + 0.03), (bx + 0.2, by + 0.16), (bx + 0.13, 0.9)),
                            ((bx - 0.14, by + 0.04), (bx - 0.16, by + 0.16), (bx - 0.2, 0.89))):
        tapered(sk, [hip, knee, foot], 0.09, 0.035)
        for claw in (-0.035, 0.0, 0.03):
            sk.line([foot, (foot[0] - 0.04 + claw, foot[1] + 0.025)], 0.014)
    spread = [(0.33, 0.26), (0.22, 0.2), (0.42, 0.22)]
    for i in range(heads):
        hx, hy = spread[i] if heads > 1 else (0.24 + rng.uniform(-0.02, 0.02), 0.27 + rng.uniform(-0.02, 0.02))
        tapered(sk, [(bx - 0.16, by - 0.02), (bx - 0.22, by - 0.16), (hx + 0.07, hy + 0.12), (hx + 0.03, hy + 0.01)],
                0.12, 0.05)
        draw_dragon_head(sk, hx, hy, 0.055)
    if heads == 1:
        draw_wing(sk, (bx - 0.02, by - 0.09), (bx + 0.06, 0.24 + lift), (bx + 0.36, 0.08 + lift),
                  [(bx + 0.4, 0.26 + lift), (bx + 0.34, 0.42), (bx + 0.22, 0.52)])
    for i in range(5):
        x = bx - 0.12 + i * 0.06
        sk.poly([(x - 0.02, by - 0.08), (x, by - 0.14), (x + 0.02, by - 0.08)])


def draw_bird(sk, rng, style):
    cx, cy = 0.5 + rng.uniform(-0.03, 0.03), 0.5 + rng.uniform(-0.03, 0.03)
    lift = rng.uniform(0.0, 0.1)
    for d in (-1, 1):
        pts = [(cx, cy - 0.02), (cx + d * 0.22, cy - 0.18 - lift), (cx + d * 0.46, cy - 0.22 - lift)]
        for i in range(5):
            t = (i + 1) / 5
            pts.append((cx + d * 0.46 * (1 - t), cy - 0.22 - lift + (0.26 + lift) * t + 0.03))
            if i < 4:
                pts.append((cx + d * 0.46 * (1 - t) + d * 0.02, cy - 0.22 - lift + (0.26 + lift) * t - 0.02))
        sk.poly(pts)
    sk.ellipse(cx, cy + 0.06, 0.07, 0.13)
    sk.ellipse(cx, cy - 0.12, 0.055, 0.05)
    beak = 0.07 if style.get("long_beak") else 0.035
    sk.poly([(cx - 0.02, cy - 0.13), (cx + 0.02, cy - 0.13), (cx, cy - 0.09 + beak)])
    sk.poly([(cx - 0.07, cy + 0.16), (cx + 0.07, cy + 0.16), (cx + 0.11, cy + 0.32), (cx - 0.11, cy + 0.32)])
    sk.eyes += [(cx - 0.022, cy - 0.13, 0.01), (cx + 0.022, cy - 0.13, 0.01)]
    if style.get("gear"):
        sk.orbs.append((cx, cy + 0.05, 0.04))


def draw_quadruped(sk, rng, style):
    bx, by = 0.55, 0.58 + rng.uniform(-0.02, 0.02)
    low = style.get("low", False)
    body_ry = 0.08 if low else 0.105
    legs_to = 0.86
    sk.ellipse(bx, by, 0.22, body_ry)
    sk.ellipse(bx - 0.15, by - 0.01, 0.09, body_ry * 1.15)      # chest
    sk.ellipse(bx + 0.15, by, 0.085, body_ry * 1.05)            # haunch
    hx, hy = 0.24, by - (0.02 if low else 0.12)
    tapered(sk, [(bx - 0.15, by - 0.02), (hx + 0.06, (hy + by) / 2), (hx + 0.02, hy + 0.01)],
            0.1 if not low else 0.07, 0.06)
    sk.ellipse(hx, hy, 0.07, 0.055)
    snout = style.get("snout", 0.08)
    sk.poly([(hx - 0.03, hy - 0.03), (hx - 0.04 - snout, hy + 0.01), (hx - 0.04 - snout, hy + 0.035),
             (hx, hy + 0.05)])
    sk.eyes.append((hx - 0.02, hy - 0.015, 0.013))
    leg_w = 0.055 if not low else 0.05
    for dx in (-0.17, -0.1, 0.1, 0.18):
        knee = 0.035 if dx > 0 else -0.01
        tapered(sk, [(bx + dx, by), (bx + dx + knee, (by + legs_to) / 2 + 0.03), (bx + dx - 0.005, legs_to)],
                leg_w * 1.3, leg_w * 0.6)
        sk.ellipse(bx + dx - 0.012, legs_to, leg_w * 0.5, 0.015)
    tapered(sk, [(bx + 0.2, by - 0.03), (bx + 0.3, by - 0.09 if not low else by + 0.03),
                 (bx + 0.37, by + 0.04 if low else by - 0.03)], 0.045 if not low else 0.07, 0.015)
    feature = style.get("feature")
    if feature == "antlers":
        for d in (-1, 1):
            base = (hx + 0.02 * d, hy - 0.05)
            tip = (hx + 0.09 * d + 0.03, hy - 0.27)
            sk.line([base, tip], 0.022)
            for t in (0.4, 0.7):
                px, py = base[0] + (tip[0] - base[0]) * t, base[1] + (tip[1] - base[1]) * t
                sk.line([(px, py), (px + 0.07 * d, py - 0.05)], 0.017)
    elif feature == "tusks":
        sk.poly([(hx - 0.06, hy + 0.04), (hx - 0.12, hy - 0.04), (hx - 0.05, hy + 0.02)])
        ridge = [(bx - 0.2, by - body_ry + 0.01)]
        for i in range(9):
            ridge.append((bx - 0.2 + i * 0.05, by - body_ry - (0.05 if i % 2 == 0 else 0.0)))
        ridge.append((bx + 0.2, by - body_ry + 0.01))
        sk.poly(ridge)
    elif feature == "ram":
        sk.arc_line(hx + 0.05, hy - 0.01, 0.06, 180, 520, 0.03)
    elif feature == "ears":
        for d in (0.0, 0.04):
            sk.poly([(hx + d - 0.01, hy - 0.04), (hx + d + 0.01, hy - 0.14), (hx + d + 0.04, hy - 0.03)])
    if style.get("shell"):
        sk.ellipse(bx, by - 0.06, 0.22, 0.15)
    if style.get("flames"):
        sk.orbs += [(bx - 0.1, legs_to, 0.03), (bx + 0.1, legs_to, 0.03)]


def draw_fish(sk, rng):
    cx, cy = 0.45 + rng.uniform(-0.03, 0.03), 0.5
    sk.ellipse(cx, cy, 0.26, 0.13)
    sk.poly([(cx + 0.2, cy), (cx + 0.42, cy - 0.16), (cx + 0.36, cy), (cx + 0.42, cy + 0.16)])
    sk.poly([(cx - 0.05, cy - 0.1), (cx + 0.08, cy - 0.24), (cx + 0.14, cy - 0.08)])
    sk.poly([(cx, cy + 0.1), (cx + 0.08, cy + 0.2), (cx + 0.1, cy + 0.08)])
    sk.eyes.append((cx - 0.16, cy - 0.03, 0.02))


def draw_crab(sk, rng):
    cx, cy = 0.5, 0.6
    sk.ellipse(cx, cy, 0.24, 0.13)
    for d in (-1, 1):
        for i in range(3):
            x = cx + d * (0.14 + i * 0.05)
            sk.line([(x, cy + 0.03), (x + d * 0.09, cy + 0.13), (x + d * 0.1, cy + 0.26)], 0.025)
        arm = [(cx + d * 0.18, cy - 0.05), (cx + d * 0.3, cy - 0.18), (cx + d * 0.26, cy - 0.3)]
        sk.line(arm, 0.04)
        ax, ay = arm[-1]
        sk.ellipse(ax, ay - 0.04, 0.07, 0.06)
        sk.poly([(ax - 0.02 * d, ay - 0.06), (ax + 0.02 * d, ay - 0.18), (ax + 0.06 * d, ay - 0.06)])
    for d in (-1, 1):
        sk.line([(cx + d * 0.05, cy - 0.1), (cx + d * 0.06, cy - 0.18)], 0.015)
        sk.eyes.append((cx + d * 0.06, cy - 0.19, 0.015))


def draw_serpent(sk, rng, heads=1):
    water = 0.78
    x = 0.12
    for i in range(3):
        r = 0.09 + rng.uniform(-0.01, 0.02)
        sk.arc_line(x + r, water, r, 180, 360, 0.07)
        x += 2 * r + 0.05
    for i in range(heads):
        hx = 0.72 + i * 0.08 - (heads - 1) * 0.08
        hy = 0.28 + (i % 2) * 0.06
        sk.line([(hx, water), (hx + 0.06, 0.55), (hx - 0.02, hy + 0.05)], 0.07)
        sk.ellipse(hx - 0.04, hy, 0.07, 0.045)
        sk.poly([(hx - 0.08, hy - 0.02), (hx - 0.17, hy + 0.02), (hx - 0.08, hy + 0.035)])
        sk.poly([(hx, hy - 0.03), (hx + 0.06, hy - 0.12), (hx + 0.04, hy - 0.01)])
        sk.eyes.append((hx - 0.06, hy - 0.01, 0.012))
    sk.poly([(0, water + 0.02), (1, water + 0.02), (1, 1), (0, 1)], fill=90)


def draw_insect(sk, rng, style):
    cx, cy = 0.5, 0.55
    if style.get("spider"):
        sk.ellipse(cx, cy + 0.06, 0.15, 0.13)
        sk.ellipse(cx, cy - 0.1, 0.08, 0.07)
        for d in (-1, 1):
            for i in range(4):
                y = cy - 0.12 + i * 0.05
                sk.line([(cx + d * 0.05, y), (cx + d * (0.25 + i * 0.02), y - 0.12 + i * 0.02),
                         (cx + d * (0.36 + i * 0.02), y + 0.2)], 0.02)
        sk.line([(cx, 0.02), (cx, cy - 0.14)], 0.008)
        for d in (-0.025, 0.025):
            sk.eyes.append((cx + d, cy - 0.12, 0.012))
        return
    if style.get("wings"):
        for d in (-1, 1):
            sk.ellipse(cx + d * 0.2, cy - 0.1, 0.2, 0.15, fill=200)
            sk.ellipse(cx + d * 0.15, cy + 0.12, 0.13, 0.1, fill=200)
    sk.ellipse(cx, cy + 0.1, 0.09, 0.17)
    sk.ellipse(cx, cy - 0.1, 0.07, 0.06)
    sk.ellipse(cx, cy - 0.19, 0.05, 0.045)
    for d in (-1, 1):
        for i in range(3):
            y = cy - 0.1 + i * 0.06
            sk.line([(cx + d * 0.05, y), (cx + d * 0.2, y - 0.03 + i * 0.03), (cx + d * 0.26, y + 0.1)], 0.02)
        sk.line([(cx + d * 0.02, cy - 0.22), (cx + d * 0.1, cy - 0.34), (cx + d * 0.16, cy - 0.36)], 0.012)
        sk.eyes.append((cx + d * 0.025, cy - 0.2, 0.012))
    if style.get("glow"):
        sk.orbs.append((cx, cy + 0.2, 0.07))


def draw_swarm(sk, rng):
    for _ in range(9):
        x, y, r = rng.uniform(0.15, 0.85), rng.uniform(0.2, 0.85), rng.uniform(0.03, 0.06)
        sk.ellipse(x, y, r, r * 0.7)
        sk.line([(x - r * 1.6, y - r * 0.6), (x + r * 1.6, y + r * 0.6)], 0.008)
        sk.line([(x - r * 1.6, y + r * 0.6), (x + r * 1.6, y - r * 0.6)], 0.008)
        sk.eyes.append((x - r * 0.6, y - r * 0.2, 0.007))


def draw_worm(sk, rng):
    pts = []
    for i in range(12):
        t = i / 11
        pts.append((0.15 + 0.7 * t, 0.62 + 0.12 * math.sin(t * math.pi * 2.2 + rng.uniform(0, 0.3))))
    sk.line(pts, 0.09)
    sk.eyes.append((pts[-1][0], pts[-1][1] - 0.01, 0.012))


def draw_gear(sk, cx, cy, r, teeth, fill):
    sk.ellipse(cx, cy, r * 0.83, r * 0.83, fill=fill)
    for i in range(teeth):
        a = i * 2 * math.pi / teeth
        w = math.pi / teeth * 0.45
        sk.poly([(cx + math.cos(a - w * 1.3) * r * 0.8, cy + math.sin(a - w * 1.3) * r * 0.8),
                 (cx + math.cos(a - w) * r, cy + math.sin(a - w) * r),
                 (cx + math.cos(a + w) * r, cy + math.sin(a + w) * r),
                 (cx + math.cos(a + w * 1.3) * r * 0.8, cy + math.sin(a + w * 1.3) * r * 0.8)], fill=fill)


def draw_robot(sk, rng, style):
    cx = 0.5 + rng.uniform(-0.03, 0.03)
    k = 1.1 if style.get("big") else 1.0
    draw_gear(sk, 0.5 + rng.uniform(-0.12, 0.12), 0.42, 0.36 * k, rng.choice((10, 12, 14)), 70)
    shoulder = 0.16 * k
    sk.draw.rounded_rectangle((*sk.p(cx - 0.15 * k, 0.34), *sk.p(cx + 0.15 * k, 0.64)),
                              radius=int(0.03 * sk.size), fill=255)
    if rng.random() < 0.5:       # a domed head
        sk.draw.pieslice((*sk.p(cx - 0.09, 0.17), *sk.p(cx + 0.09, 0.35)), 180, 360, fill=255)
        sk.poly([(cx - 0.09, 0.26), (cx + 0.09, 0.26), (cx + 0.08, 0.31), (cx - 0.08, 0.31)])
    else:
        sk.draw.rounded_rectangle((*sk.p(cx - 0.08, 0.19), *sk.p(cx + 0.08, 0.31)),
                                  radius=int(0.02 * sk.size), fill=255)
    sk.line([(cx, 0.19), (cx + 0.02, 0.11)], 0.012)
    sk.orbs.append((cx + 0.02, 0.1, 0.018))
    for d in (-1, 1):
        sk.ellipse(cx + d * shoulder, 0.37, 0.06 * k, 0.045 * k)          # pauldrons
        sk.line([(cx + d * shoulder, 0.38), (cx + d * 0.26 * k, 0.5), (cx + d * 0.24 * k, 0.62)], 0.055)
        sk.ellipse(cx + d * 0.24 * k, 0.64, 0.035, 0.035)
    if rng.random() < 0.35:     # treads instead of legs
        sk.draw.rounded_rectangle((*sk.p(cx - 0.2, 0.74), *sk.p(cx + 0.2, 0.9)),
                                  radius=int(0.07 * sk.size), fill=255)
        sk.poly([(cx - 0.06, 0.64), (cx + 0.06, 0.64), (cx + 0.04, 0.75), (cx - 0.04, 0.75)])
        for i in range(4):
            sk.orbs.append((cx - 0.13 + i * 0.087, 0.82, 0.012))
    else:
        for d in (-1, 1):
            tapered(sk, [(cx + d * 0.09, 0.62), (cx + d * 0.12, 0.77), (cx + d * 0.11, 0.9)], 0.08, 0.06)
            sk.poly([(cx + d * 0.11 - 0.05, 0.93), (cx + d * 0.11 + 0.05, 0.93),
                     (cx + d * 0.11 + 0.04, 0.88), (cx + d * 0.11 - 0.04, 0.88)])
    sk.eyes += [(cx - 0.035, 0.25, 0.016), (cx + 0.035, 0.25, 0.016)]
    sk.orbs.append((cx, 0.47, 0.04))


def draw_kite(sk, rng):
    cx, cy = 0.5, 0.45
    sk.poly([(cx, cy - 0.3), (cx + 0.22, cy), (cx, cy + 0.3), (cx - 0.22, cy)])
    sk.line([(cx, cy + 0.3), (cx - 0.05, cy + 0.4), (cx + 0.04, cy + 0.48), (cx - 0.02, 0.98)], 0.012)
    sk.line([(cx - 0.3, cy - 0.33), (cx + 0.3, cy - 0.33)], 0.02)
    sk.orbs.append((cx, cy, 0.05))


def draw_tree(sk, rng, style):
    cx = 0.5
    sk.poly([(cx - 0.09, 0.95), (cx - 0.05, 0.5), (cx + 0.05, 0.5), (cx + 0.1, 0.95)])
    for d in (-1, 1):
        sk.line([(cx, 0.58), (cx + d * 0.18, 0.45), (cx + d * 0.28, 0.48)], 0.04)
        sk.line([(cx + d * 0.06, 0.94), (cx + d * 0.2, 0.96)], 0.04)
    for _ in range(9):
        x, y = cx + rng.uniform(-0.26, 0.26), rng.uniform(0.14, 0.42)
        r = rng.uniform(0.09, 0.14)
        sk.ellipse(x, y, r, r * 0.85)
    if style.get("face"):
        sk.ellipse(cx, 0.66, 0.035, 0.02, fill=0)
        sk.eyes += [(cx - 0.035, 0.58, 0.014), (cx + 0.035, 0.58, 0.014)]


def draw_sprout(sk, rng, style):
    if style.get("mushrooms"):
        for x, h, r in ((0.35, 0.35, 0.13), (0.6, 0.45, 0.17), (0.78, 0.28, 0.09)):
            sk.poly([(x - 0.03, 0.92), (x - 0.02, 0.92 - h), (x + 0.02, 0.92 - h), (x + 0.03, 0.92)])
            sk.draw.pieslice((*sk.p(x - r, 0.92 - h - r * 0.8), *sk.p(x + r, 0.92 - h + r * 0.8)),
                             180, 360, fill=255)
        sk.orbs += [(0.6, 0.4, 0.02), (0.35, 0.5, 0.015)]
        return
    sk.line([(0.5, 0.92), (0.49, 0.6), (0.52, 0.42)], 0.03)
    for d, y in ((-1, 0.62), (1, 0.5), (-1, 0.44)):
        sk.ellipse(0.5 + d * 0.1, y, 0.1, 0.045)
    sk.eyes += [(0.47, 0.38, 0.01), (0.55, 0.38, 0.01)]


def draw_golem(sk, rng, style):
    cx = 0.5
    blocks = [(cx, 0.48, 0.2, 0.16), (cx, 0.24, 0.08, 0.07), (cx - 0.24, 0.46, 0.07, 0.12),
              (cx + 0.24, 0.46, 0.07, 0.12), (cx - 0.26, 0.62, 0.07, 0.06), (cx + 0.26, 0.62, 0.07, 0.06),
              (cx - 0.1, 0.78, 0.08, 0.13), (cx + 0.1, 0.78, 0.08, 0.13)]
    for x, y, rx, ry in blocks:
        pts = []
        for i in range(7):
            a = i * 2 * math.pi / 7 + rng.uniform(-0.2, 0.2)
            pts.append((x + math.cos(a) * rx * rng.uniform(0.85, 1.15), y + math.sin(a) * ry * rng.uniform(0.85, 1.15)))
        sk.poly(pts)
    if style.get("wings"):
        for d in (-1, 1):
            sk.poly([(cx + d * 0.15, 0.38), (cx + d * 0.45, 0.12), (cx + d * 0.4, 0.3),
                     (cx + d * 0.46, 0.36), (cx + d * 0.36, 0.44), (cx + d * 0.4, 0.52), (cx + d * 0.18, 0.5)])
        for d in (-1, 1):
            sk.poly([(cx + d * 0.04, 0.2), (cx + d * 0.1, 0.1), (cx + d * 0.08, 0.22)])
    sk.eyes += [(cx - 0.03, 0.23, 0.014), (cx + 0.03, 0.23, 0.014)]
    sk.orbs.append((cx, 0.47, 0.03))


def draw_flame(sk, rng):
    cx = 0.5
    for i, (dx, h, w) in enumerate(((0, 0.62, 0.2), (-0.13, 0.42, 0.12), (0.14, 0.46, 0.12))):
        base = 0.9
        tip = base - h
        sway = rng.uniform(-0.06, 0.06)
        sk.poly([(cx + dx - w, base - 0.12), (cx + dx - w * 0.7, base - h * 0.55),
                 (cx + dx + sway, tip), (cx + dx + w * 0.7, base - h * 0.5), (cx + dx + w, base - 0.12),
                 (cx + dx, base)])
        sk.ellipse(cx + dx, base - 0.13, w, 0.12)
    sk.eyes += [(cx - 0.05, 0.55, 0.02), (cx + 0.05, 0.55, 0.02)]


def draw_bolt_cloud(sk, rng):
    for x, y, r in ((0.35, 0.28, 0.13), (0.52, 0.22, 0.16), (0.68, 0.3, 0.12), (0.5, 0.34, 0.14)):
        sk.ellipse(x, y, r, r * 0.8)
    sk.poly([(0.52, 0.4), (0.4, 0.64), (0.5, 0.64), (0.42, 0.92), (0.66, 0.56), (0.54, 0.56), (0.62, 0.4)])
    sk.eyes += [(0.46, 0.28, 0.016), (0.58, 0.28, 0.016)]


def draw_wisp(sk, rng):
    cx, cy = 0.5, 0.45
    sk.ellipse(cx, cy, 0.16, 0.16)
    sk.poly([(cx - 0.15, cy + 0.05), (cx + 0.15, cy + 0.05), (cx + 0.05, cy + 0.42), (cx - 0.02, cy + 0.3)])
    sk.eyes += [(cx - 0.05, cy - 0.02, 0.022), (cx + 0.05, cy - 0.02, 0.022)]


# Name words first (they say most about a card), then the group.
NAME_SHAPES = (
    (("hydra",), "hydra"), (("tortoise", "reefback"), "tortoise"), (("crab",), "crab"),
    (("spider", "matriarch"), "spider"), (("moth", "firefly"), "moth"), (("beetle",), "beetle"),
    (("swarm",), "swarm"), (("leech",), "worm"), (("eel", "serpent", "leviathan"), "serpent"),
    (("heron",), "heron"), (("crow", "falcon", "kestrel", "sparrow", "roc", "herald"), "bird"),
    (("magpie",), "clockbird"), (("stag",), "stag"), (("boar",), "boar"), (("ram",), "ram"),
    (("hound", "ferret", "familiar", "gearhound"), "hound"), (("crocodile", "newt", "salamander"), "lizard"),
    (("gargoyle",), "gargoyle"), (("golem", "colossus", "titan", "automaton", "drudge"), "golem"),
    (("dreadnought",), "robot"), (("kite", "drone"), "kite"),
    (("treant", "oak", "oldbark", "treefather", "ironroot", "mossgate"), "tree"),
    (("sprout", "dryad"), "sprout"), (("spore",), "mushrooms"), (("toadstool",), "toadstool"),
    (("wisp", "mote", "sprite"), "wisp"), (("drake", "dragon", "wyvern", "whelp", "wyrm", "sovereign"), "dragon"),
    (("carp",), "fish"),
)

GROUP_SHAPES = {
    "warrior": "warrior", "spellcaster": "caster", "zombie": "zombie", "fiend": "fiend",
    "fairy": "fairy", "beast-warrior": "brute", "dragon": "dragon", "winged beast": "bird",
    "beast": "hound", "reptile": "lizard", "fish": "fish", "aqua": "naiad", "sea serpent": "serpent",
    "insect": "beetle", "machine": "robot", "plant": "tree", "rock": "golem", "pyro": "flame",
    "thunder": "cloud",
}

GLOWING_SHAPES = {"flame", "wisp", "cloud"}


def shape_for(card):
    words = card["name"].lower().replace(",", " ").replace("-", " ").split()
    for keys, shape in NAME_SHAPES:
        if any(word in keys for word in words):
            return shape
    group = card.get("group", "").lower().split("/")[0]
    return GROUP_SHAPES.get(group, "wisp")


def draw_shape(sk, shape, rng, card):
    name = card["name"].lower()
    if shape == "warrior":
        gear = ["shield", "crest"]
        gear.append("lance" if any(w in name for w in ("lancer", "pike", "paladin")) else "sword")
        draw_humanoid(sk, rng, {"gear": gear, "small": "scout" in name or "deckhand" in name})
    elif shape == "caster":
        gear = ["staff", rng.choice(["hat", "hood"])]
        if rng.random() < 0.5:
            gear.append("spark")
        draw_humanoid(sk, rng, {"robe": True, "gear": gear, "pose": rng.choice(["guard", "raise"])})
    elif shape == "toadstool":
        draw_humanoid(sk, rng, {"robe": True, "gear": ["staff", "mushroom"]})
    elif shape == "naiad":
        draw_humanoid(sk, rng, {"robe": True, "gear": ["crest", "spark"], "pose": "raise"})
    elif shape == "zombie":
        draw_humanoid(sk, rng, {"robe": True, "ragged": True, "hunch": 0.05, "pose": "reach"})
    elif shape == "fiend":
        small = "imp" in name.split() or "gremlin" in name
        draw_humanoid(sk, rng, {"gear": ["horns", "batwings"], "small": small, "pose": "raise"})
    elif shape == "fairy":
        draw_humanoid(sk, rng, {"robe": True, "gear": ["fairywings", "spark"], "pose": "raise", "small": True})
    elif shape == "brute":
        draw_humanoid(sk, rng, {"gear": ["ears", "club"]})
    elif shape == "dragon":
        draw_dragon(sk, rng)
    elif shape == "hydra":
        draw_serpent(sk, rng, heads=3)
    elif shape in ("bird", "heron"):
        draw_bird(sk, rng, {"long_beak": shape == "heron"})
    elif shape == "clockbird":
        draw_bird(sk, rng, {"gear": True})
    elif shape == "stag":
        draw_quadruped(sk, rng, {"feature": "antlers"})
    elif shape == "boar":
        draw_quadruped(sk, rng, {"feature": "tusks", "snout": 0.05})
    elif shape == "ram":
        draw_quadruped(sk, rng, {"feature": "ram", "snout": 0.05})
    elif shape == "hound":
        draw_quadruped(sk, rng, {"feature": "ears", "flames": "cinder" in name})
    elif shape == "lizard":
        draw_quadruped(sk, rng, {"low": True, "snout": 0.14 if "crocodile" in name else 0.06})
    elif shape == "tortoise":
        draw_quadruped(sk, rng, {"low": True, "shell": True, "snout": 0.03})
    elif shape == "fish":
        draw_fish(sk, rng)
    elif shape == "crab":
        draw_crab(sk, rng)
    elif shape == "serpent":
        draw_serpent(sk, rng)
    elif shape == "spider":
        draw_insect(sk, rng, {"spider": True})
    elif shape == "moth":
        draw_insect(sk, rng, {"wings": True, "glow": "firefly" in name})
    elif shape == "beetle":
        draw_insect(sk, rng, {})
    elif shape == "swarm":
        draw_swarm(sk, rng)
    elif shape == "worm":
        draw_worm(sk, rng)
    elif shape == "robot":
        draw_robot(sk, rng, {"big": "dreadnought" in name})
    elif shape == "kite":
        draw_kite(sk, rng)
    elif shape == "golem":
        draw_golem(sk, rng, {})
    elif shape == "gargoyle":
        draw_golem(sk, rng, {"wings": True})
    elif shape == "tree":
        draw_tree(sk, rng, {"face": True})
    elif shape == "sprout":
        draw_sprout(sk, rng, {})
    elif shape == "mushrooms":
        draw_sprout(sk, rng, {"mushrooms": True})
    elif shape == "flame":
        draw_flame(sk, rng)
    elif shape == "cloud":
        draw_bolt_cloud(sk, rng)
    else:
        draw_wisp(sk, rng)


# --- card art: magic and trap emblems ---------------------------------------

def draw_rune_ring(draw, cx, cy, r, colour, rng, width):
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), outline=colour, width=width)
    inner = r * 0.86
    draw.ellipse((cx - inner, cy - inner, cx + inner, cy + inner), outline=colour, width=max(1, width // 2))
    marks = rng.randint(10, 16)
    for i in range(marks):
        a = 2 * math.pi * i / marks + rng.uniform(-0.05, 0.05)
        mid = (r + inner) / 2
        x, y = cx + math.cos(a) * mid, cy + math.sin(a) * mid
        size = (r - inner) * 0.32
        kind = rng.randint(0, 2)
        if kind == 0:
            draw.line((x - size, y - size, x + size, y + size), fill=colour, width=max(1, width // 2))
        elif kind == 1:
            draw.ellipse((x - size * 0.6, y - size * 0.6, x + size * 0.6, y + size * 0.6), outline=colour,
                         width=max(1, width // 2))
        else:
            draw.line((x - size, y, x + size, y), fill=colour, width=max(1, width // 2))
            draw.line((x, y - size, x, y + size), fill=colour, width=max(1, width // 2))


def draw_magic_glyph(sk, icon, rng):
    if icon == "equip":
        sk.poly([(0.5, 0.14), (0.54, 0.22), (0.535, 0.64), (0.465, 0.64), (0.46, 0.22)])
        sk.line([(0.38, 0.65), (0.62, 0.65)], 0.04)
        sk.line([(0.5, 0.66), (0.5, 0.8)], 0.035)
        sk.ellipse(0.5, 0.83, 0.03, 0.03)
    elif icon == "field":
        sk.ellipse(0.64, 0.34, 0.1, 0.1)
        sk.poly([(0.14, 0.74), (0.34, 0.4), (0.46, 0.56), (0.58, 0.36), (0.86, 0.74)])
        sk.poly([(0.14, 0.74), (0.86, 0.74), (0.86, 0.8), (0.14, 0.8)])
    elif icon == "ritual":
        sk.poly([(0.3, 0.66), (0.7, 0.66), (0.66, 0.82), (0.34, 0.82)])
        sk.poly([(0.42, 0.66), (0.44, 0.48), (0.5, 0.3), (0.56, 0.48), (0.58, 0.66)])
        for x in (0.24, 0.76):
            sk.poly([(x - 0.03, 0.82), (x - 0.03, 0.58), (x + 0.03, 0.58), (x + 0.03, 0.82)])
            sk.ellipse(x, 0.53, 0.02, 0.04)
    elif icon == "continuous":
        pts = []
        for i in range(49):
            t = 2 * math.pi * i / 48
            d = 1 + math.sin(t) ** 2
            pts.append((0.5 + 0.3 * math.cos(t) / d, 0.5 + 0.3 * math.sin(t) * math.cos(t) / d))
        sk.line(pts, 0.05)
    elif icon == "quick-play":
        sk.poly([(0.56, 0.14), (0.32, 0.54), (0.48, 0.54), (0.42, 0.86), (0.7, 0.42), (0.54, 0.42), (0.62, 0.14)])
    else:
        points = rng.choice((4, 6, 8))
        sk.poly(star_points(0.5, 0.5, 0.3, 0.1, points))
        sk.ellipse(0.5, 0.5, 0.08, 0.08)


def draw_trap_glyph(sk, icon, rng):
    if icon == "continuous":
        for i in range(3):
            x, y = 0.3 + i * 0.2, 0.3 + i * 0.2
            sk.ellipse(x, y, 0.13, 0.085)
            sk.ellipse(x, y, 0.085, 0.045, fill=0)
    elif icon == "counter":
        sk.poly([(0.3, 0.2), (0.7, 0.2), (0.7, 0.52), (0.5, 0.84), (0.3, 0.52)])
        sk.poly([(0.36, 0.26), (0.64, 0.26), (0.64, 0.5), (0.5, 0.74), (0.36, 0.5)], fill=0)
        sk.arc_line(0.5, 0.48, 0.1, 200, 470, 0.035)
        sk.poly([(0.36, 0.38), (0.42, 0.5), (0.3, 0.5)])
    else:                                  # a sprung snare: two toothed jaws
        teeth = rng.randint(7, 10)
        for sign in (1, -1):
            cy = 0.5 + sign * 0.06
            outer, inner = 0.36, 0.29
            start, end = (200, 340) if sign > 0 else (20, 160)
            arc = [math.radians(start + (end - start) * i / 24) for i in range(25)]
            jaw = [(0.5 + math.cos(a) * outer, cy + math.sin(a) * outer) for a in arc]
            jaw += [(0.5 + math.cos(a) * inner, cy + math.sin(a) * inner) for a in reversed(arc)]
            sk.poly(jaw)
            for i in range(teeth):
                a0 = math.radians(start + (end - start) * (i + 0.15) / teeth)
                a1 = math.radians(start + (end - start) * (i + 0.85) / teeth)
                am = (a0 + a1) / 2
                sk.poly([(0.5 + math.cos(a0) * inner, cy + math.sin(a0) * inner),
                         (0.5 + math.cos(a1) * inner, cy + math.sin(a1) * inner),
                         (0.5 + math.cos(am) * (inner - 0.1), cy + math.sin(am) * (inner - 0.1))])
        sk.ellipse(0.14, 0.5, 0.045, 0.045)
        sk.ellipse(0.86, 0.5, 0.045, 0.045)


# --- card art: composition --------------------------------------------------

def art_palette(card, kind):
    if kind == "magic":
        return MAGIC_COLOURS
    if kind == "trap":
        return TRAP_COLOURS
    top, bottom, glow, particle = ATTRIBUTE_COLOURS.get(card.get("type", "").lower(),
                                                        ATTRIBUTE_COLOURS["earth"])
    if kind == "fusion":
        top, bottom = mix(top, FUSION_TINT, 0.45), mix(bottom, FUSION_TINT, 0.35)
    elif kind == "ritual":
        top, bottom = mix(top, RITUAL_TINT, 0.45), mix(bottom, RITUAL_TINT, 0.35)
    return top, bottom, glow, particle


def draw_particles(image, attribute, colour, rng):
    draw = ImageDraw.Draw(image)
    size = image.width
    for _ in range(rng.randint(14, 26)):
        x, y = rng.uniform(0, size), rng.uniform(0, size)
        r = rng.uniform(0.004, 0.014) * size
        if attribute == "water":
            draw.ellipse((x - r * 1.5, y - r * 1.5, x + r * 1.5, y + r * 1.5), outline=colour,
                         width=max(1, int(r / 3)))
        elif attribute == "wind":
            a = rng.uniform(0, 360)
            draw.arc((x - r * 6, y - r * 3, x + r * 6, y + r * 3), a, a + 120, fill=colour,
                     width=max(1, int(r / 2)))
        elif attribute in ("light", "dark"):
            draw.polygon(star_points(x, y, r * 1.8, r * 0.4, 4), fill=colour)
        elif attribute == "earth":
            draw.polygon([(x - r, y), (x, y - r * 1.2), (x + r * 1.1, y - r * 0.2), (x + r * 0.4, y + r)],
                         fill=colour)
        else:
            draw.ellipse((x - r, y - r * 1.6, x + r, y + r), fill=colour)


def draw_rays(image, centre, colour, rng):
    layer = Image.new("L", image.size, 0)
    draw = ImageDraw.Draw(layer)
    size = image.width
    count = rng.randint(9, 14)
    start = rng.uniform(0, 360)
    for i in range(count):
        a = math.radians(start + i * 360 / count)
        b = a + math.radians(360 / count / 2.4)
        draw.polygon([centre, (centre[0] + math.cos(a) * size * 1.5, centre[1] + math.sin(a) * size * 1.5),
                      (centre[0] + math.cos(b) * size * 1.5, centre[1] + math.sin(b) * size * 1.5)], fill=60)
    layer = layer.filter(ImageFilter.GaussianBlur(size / 60))
    return Image.composite(Image.new("RGB", image.size, colour), image, layer)


def draw_swirl(image, colour, rng):
    draw = ImageDraw.Draw(image)
    size = image.width
    c = size / 2
    for arm in range(3):
        offset = arm * 2 * math.pi / 3 + rng.uniform(0, 1)
        pts = []
        for i in range(60):
            t = i / 59
            a = offset + t * 4.2
            r = size * (0.05 + 0.55 * t)
            pts.append((c + math.cos(a) * r, c + math.sin(a) * r))
        draw.line(pts, fill=colour, width=max(1, size // 70), joint="curve")


def draw_ground(image, colour, rng):
    draw = ImageDraw.Draw(image)
    size = image.width
    y = size * rng.uniform(0.8, 0.86)
    draw.ellipse((-size * 0.3, y, size * 1.3, y + size * 0.5), fill=colour)


def compose_silhouette(image, sk, body, rim, eye, glowing):
    size = image.size
    mask = sk.mask.resize(size, Image.Resampling.LANCZOS) if sk.mask.size != size else sk.mask
    halo = mask.filter(ImageFilter.MaxFilter(9)).filter(ImageFilter.GaussianBlur(size[0] / 90))
    image = Image.composite(Image.new("RGB", size, rim), image, halo)
    if glowing:
        image = Image.composite(Image.new("RGB", size, rim), image,
                                mask.filter(ImageFilter.GaussianBlur(size[0] / 40)))
    fill = vertical_gradient(size, scale(body, 1.6), body)
    image = Image.composite(fill, image, mask)
    draw = ImageDraw.Draw(image)
    s = size[0]
    for x, y, r in sk.orbs:
        image = add_glow(image, (x * s, y * s), r * s * 3, eye, 0.8)
        draw = ImageDraw.Draw(image)
        draw.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=mix(eye, (255, 255, 255), 0.6))
    for x, y, r in sk.eyes:
        draw.ellipse(((x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s), fill=eye)
    return image


def make_art(card):
    rng = random.Random(seed_of(card["name"]))
    kind = art_kind(card)
    size = ART_SIZE * SUPERSAMPLE
    top, bottom, glow, particle = art_palette(card, kind)
    hue = rng.uniform(0.9, 1.1)
    image = vertical_gradient((size, size), scale(top, hue), scale(bottom, 2 - hue))
    centre = (size * rng.uniform(0.35, 0.65), size * rng.uniform(0.3, 0.5))
    attribute = card.get("type", "").lower()
    if attribute == "light" or kind == "ritual":
        image = draw_rays(image, centre, glow, rng)
    image = add_glow(image, centre, size * rng.uniform(0.45, 0.65), glow, 0.75)
    if kind == "fusion":
        draw_swirl(image, mix(glow, FUSION_TINT, 0.4), rng)
    draw_particles(image, attribute if kind not in ("magic", "trap") else "light", particle, rng)
    sk = Sketch(size)
    if kind in ("magic", "trap"):
        accent = rng.choice(ACCENT_CHOICES)
        ring = mix(glow, accent, 0.4)
        draw_rune_ring(ImageDraw.Draw(image), size / 2, size / 2, size * 0.42, ring, rng,
                       max(2, size // 60))
        icon = card.get("icon", "").lower()
        (draw_magic_glyph if kind == "magic" else draw_trap_glyph)(sk, icon, rng)
        image = compose_silhouette(image, sk, scale(accent, 0.72), accent, accent, True)
    else:
        draw_ground(image, scale(bottom, 0.45), rng)
        if kind == "ritual":
            ImageDraw.Draw(image).ellipse((size * 0.3, size * 0.08, size * 0.7, size * 0.3),
                                          outline=glow, width=size // 70)
        shape = shape_for(card)
        draw_shape(sk, shape, rng, card)
        if rng.random() < 0.5 and shape not in ("tree", "mushrooms", "sprout"):
            sk.mask = sk.mask.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
            sk.eyes = [(1 - x, y, r) for x, y, r in sk.eyes]
            sk.orbs = [(1 - x, y, r) for x, y, r in sk.orbs]
        glowing = shape in GLOWING_SHAPES
        body = scale(glow, 0.85) if glowing else mix(scale(top, 0.35), (10, 8, 12), 0.5)
        eye = (40, 10, 10) if glowing else mix(glow, (255, 255, 255), 0.3)
        image = compose_silhouette(image, sk, body, glow, eye, glowing)
    image = vignette(image, 0.55)
    image = add_texture(image, rng, 0.08, blur=SUPERSAMPLE * 0.7)
    art = shrink(image, (ART_SIZE, ART_SIZE))
    ImageDraw.Draw(art).rectangle((0, 0, ART_SIZE - 1, ART_SIZE - 1), outline=scale(top, 0.5))
    return art


def art_path(code, name):
    return os.path.join(IMAGES_DIR, code.lower(), name.lower().replace(" ", "") + ".gif")


def make_card_art():
    count = 0
    for code, card in read_sets():
        to_gif(make_art(card), art_path(code, card["name"]), colours=128)
        count += 1
    return count


# --- playfields -------------------------------------------------------------

def zone_boxes():
    """Pixel rectangles of the table's 4 x 7 zones."""
    sx = PLAYFIELD_SIZE[0] / PLAYFIELD_TWIPS[0]
    sy = PLAYFIELD_SIZE[1] / PLAYFIELD_TWIPS[1]
    boxes = {}
    for row, top in enumerate(ZONE_ROW_TOPS):
        for column, left in enumerate(ZONE_COLUMN_LEFTS):
            boxes[(row, column)] = (left * sx, top * sy, (left + CARD_TWIPS[0]) * sx,
                                    (top + CARD_TWIPS[1]) * sy)
    return boxes


def field_zone(row, column):
    return (row, column) in ((2, 0), (1, 6))


def draw_zone_outlines(image, line):
    layer = Image.new("L", image.size, 0)
    draw = ImageDraw.Draw(layer)
    for (row, column), box in zone_boxes().items():
        x0, y0, x1, y1 = (round(v) for v in box)
        inset = 3
        draw.rounded_rectangle((x0 + inset, y0 + inset, x1 - inset, y1 - inset), radius=7, outline=255, width=2)
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        if field_zone(row, column):
            draw.polygon([(cx - 22, cy + 12), (cx - 8, cy - 10), (cx, cy + 2), (cx + 9, cy - 14),
                          (cx + 24, cy + 12)], outline=255, width=2)
            draw.ellipse((cx + 6, cy - 28, cx + 16, cy - 18), outline=255, width=2)
        elif 1 <= column <= 5:
            r = 16
            if row in (0, 3):          # magic and trap rows
                draw.rectangle((cx - r, cy - r, cx + r, cy + r), outline=128, width=1)
            else:
                draw.polygon(star_points(cx, cy, r, r * 0.45, 5), outline=128, width=1)
    image.paste(Image.new("RGB", image.size, line), (0, 0), layer.point(lambda v: v * 90 // 255))
    return image


def draw_centre_line(image, colour):
    """A dashed line between the two players' halves with the emblem on it."""
    boxes = zone_boxes()
    y = (boxes[(1, 0)][3] + boxes[(2, 0)][1]) / 2
    left, _, right, _ = grid_extent()
    layer = Image.new("L", image.size, 0)
    draw = ImageDraw.Draw(layer)
    for x in range(int(left) + 4, int(right) - 18, 28):
        draw.line((x, y, x + 18, y), fill=255, width=2)
    r = 34
    cx = (boxes[(1, 3)][0] + boxes[(1, 3)][2]) / 2
    draw.ellipse((cx - r - 6, y - r - 6, cx + r + 6, y + r + 6), fill=0)
    emblem = Image.new("RGB", image.size, (0, 0, 0))
    draw_emblem(ImageDraw.Draw(emblem), cx, y, r, (255, 255, 255), (0, 0, 0))
    layer = ImageChops.lighter(layer, emblem.convert("L"))
    image.paste(Image.new("RGB", image.size, colour), (0, 0), layer.point(lambda v: v * 70 // 255))
    return image


def grid_extent():
    boxes = zone_boxes().values()
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


def draw_side_emblem(image, colour, opacity):
    """A large faint emblem in the open table to the right of the zones."""
    w, h = image.size
    left = grid_extent()[2]
    cx, cy = (left + w) / 2, h * 0.45
    r = min(w - left, h) * 0.3
    layer = Image.new("RGB", image.size, (0, 0, 0))
    draw = ImageDraw.Draw(layer)
    draw_emblem(draw, cx, cy, r, (255, 255, 255), (0, 0, 0))
    draw.text((cx, cy + r * 1.45), "KESTRITH", font=font(FONT_SERIF_BOLD, int(r * 0.36)),
              fill=(255, 255, 255), anchor="mm")
    mask = layer.convert("L").point(lambda v: v * opacity // 255)
    image.paste(Image.new("RGB", image.size, colour), (0, 0), mask)
    return image


def draw_stitched_border(image, inset, colour):
    draw = ImageDraw.Draw(image)
    w, h = image.size
    for x in range(inset, w - inset, 10):
        draw.line((x, inset, x + 6, inset), fill=colour)
        draw.line((x, h - 1 - inset, x + 6, h - 1 - inset), fill=colour)
    for y in range(inset, h - inset, 10):
        draw.line((inset, y, inset, y + 6), fill=colour)
        draw.line((w - 1 - inset, y, w - 1 - inset, y + 6), fill=colour)


def make_felt_mat():
    rng = random.Random(seed_of("playfield felt"))
    w, h = PLAYFIELD_SIZE
    x0, y0, x1, y1 = grid_extent()
    image = Image.new("RGB", (w, h), (20, 70, 38))
    image = add_glow(image, ((x0 + x1) / 2, (y0 + y1) / 2), w * 0.65, (54, 136, 76), 1.0)
    fibres = noise((w, h), rng, 0.9)
    streaks = noise((w // 6, h), rng, 0).resize((w, h), Image.Resampling.BILINEAR)
    grain = ImageChops.blend(fibres, streaks, 0.3).point(lambda v: 128 + (v - 128) // 4)
    image = ImageChops.overlay(image, Image.merge("RGB", [grain] * 3))
    image = vignette(image, 0.55)
    image = draw_zone_outlines(image, (190, 236, 190))
    image = draw_centre_line(image, (200, 240, 200))
    image = draw_side_emblem(image, (200, 240, 200), 40)
    draw_stitched_border(image, 6, (12, 44, 24))
    draw_stitched_border(image, 10, (86, 150, 96))
    return image


def make_stone_hall():
    rng = random.Random(seed_of("playfield stone hall"))
    w, h = PLAYFIELD_SIZE
    base = (86, 82, 78)
    image = Image.new("RGB", (w, h), (44, 40, 37))
    draw = ImageDraw.Draw(image)
    row_h = 58
    for y in range(-rng.randint(0, row_h), h, row_h):
        x = -rng.randint(0, 90)
        while x < w:
            width = rng.randint(70, 130)
            colour = scale(mix(base, (98, 90, 78), rng.random() * 0.6), rng.uniform(0.88, 1.06))
            draw.rounded_rectangle((x + 2, y + 2, x + width - 2, y + row_h - 2), radius=4, fill=colour)
            draw.line((x + 4, y + 3, x + width - 5, y + 3), fill=scale(colour, 1.12))
            x += width
    grain = noise((w, h), rng, 1.0).point(lambda v: 128 + (v - 128) // 3)
    image = ImageChops.overlay(image, Image.merge("RGB", [grain] * 3))
    for cx, cy in ((0, 0), (w, 0), (0, h), (w, h)):          # torchlight from the corners
        image = add_glow(image, (cx, cy), w * 0.5, (255, 170, 80), 0.4)
    image = vignette(image, 0.5)
    image = draw_zone_outlines(image, (255, 226, 180))
    image = draw_centre_line(image, (255, 214, 150))
    image = draw_side_emblem(image, (255, 214, 150), 45)
    return image


def make_playfields():
    felt = os.path.join(PLAYFIELDS_DIR, "feltmat1.gif")
    to_gif(make_felt_mat(), felt, PLAYFIELD_COLOURS, dither=False)
    to_gif(make_stone_hall(), os.path.join(PLAYFIELDS_DIR, "stonehall.gif"), PLAYFIELD_COLOURS, dither=False)
    # The settings window offers default.gif when the user browses for a wallpaper.
    shutil.copyfile(felt, os.path.join(PLAYFIELDS_DIR, "default.gif"))
    return ["feltmat1.gif", "stonehall.gif", "default.gif"]


def main():
    frames = make_frames()
    print("frames: %d files in %s" % (len(frames), IMAGES_DIR))
    print("card art: %d files" % make_card_art())
    print("playfields: %s" % ", ".join(make_playfields()))


if __name__ == "__main__":
    sys.exit(main())
