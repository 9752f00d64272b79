#!/usr/bin/env python3
"""Draws the sample effect packages' pictures and writes their templates.

Run from anywhere: python3 assets/packages/draw.py
It rewrites assets/packages/{particles,equalizers,frames,overlays}/ (package.json,
templates/*.json, pictures/*.png). Only the standard library is used. The output is committed;
`kinora pack` (run by the build) turns each folder into a package file.

Layout units: the effects fill a 720 x 1280 layer whose origin is its centre (y up).
"""
import json
import math
import os
import random
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))

# --------------------------------------------------------------------------------------------
# Pictures


def write_png(path, w, h, pixels):
    """pixels: list of (r, g, b, a) floats 0..1, row by row from the top."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = pixels[y * w + x]
            raw.extend(int(max(0, min(1, c)) * 255 + 0.5) for c in (r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(w, h, shade, samples=3):
    """shade(u, v) -> (r, g, b, a) with u, v in -1..1 (v up); supersampled."""
    out = []
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) / w) * 2 - 1
                    v = 1 - ((y + (sy + 0.5) / samples) / h) * 2
                    r, g, b, a = shade(u, v)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                out.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a))
            else:
                out.append((0, 0, 0, 0))
    return out


def white(a):
    return (1.0, 1.0, 1.0, max(0.0, min(1.0, a)))


def smooth(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def heart_sdf(u, v):
    # A classic implicit heart: (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, scaled to fit.
    x, y = u * 1.25, v * 1.25 + 0.15
    f = (x * x + y * y - 1) ** 3 - x * x * y ** 3
    return f


def star_inside(u, v, points=5, inner=0.45, outer=0.95, rotation=math.pi / 2):
    r = math.hypot(u, v)
    a = math.atan2(v, u) - rotation
    sector = 2 * math.pi / points
    a = (a % sector) - sector / 2
    # Distance to the star edge along this angle, linear between outer tip and inner notch.
    t = abs(a) / (sector / 2)
    edge = outer * (1 - t) + inner * t
    return r <= edge * (1 - 0.12 * t * (1 - t))


PICTURES = {}


def picture(kind, name, w, h, shade, samples=3):
    PICTURES.setdefault(kind, {})[name] = (w, h, shade, samples)


def glow(u, v):
    r = math.hypot(u, v)
    return white((1 - min(1, r)) ** 2)


def disc(u, v):
    return white(1 - smooth(0.86, 0.96, math.hypot(u, v)))


def ring(u, v):
    r = math.hypot(u, v)
    core = 1 - smooth(0.06, 0.16, abs(r - 0.72))
    halo = (1 - min(1, abs(r - 0.72) / 0.28)) ** 2 * 0.55
    return white(max(core, halo))


def bubble(u, v):
    r = math.hypot(u, v)
    rim = smooth(0.55, 0.9, r) * (1 - smooth(0.9, 0.97, r))
    fill = 0.12 * (1 - smooth(0.9, 0.97, r))
    spot = 0.9 * (1 - smooth(0.0, 0.22, math.hypot(u + 0.35, v - 0.4)))
    return white(max(rim * 0.85, fill, spot))


def heart(u, v):
    f = heart_sdf(u, v)
    a = 1 - smooth(-0.02, 0.02, f)
    # A soft highlight towards the top left keeps the tinted heart from looking flat.
    shine = 0.25 * (1 - smooth(0.0, 0.5, math.hypot(u + 0.35, v - 0.25)))
    return (1.0, 1.0 - shine * 0.0, 1.0, a) if a > 0 else (0, 0, 0, 0)


def petal(u, v):
    # A teardrop tilted 35 degrees, pale at its base.
    c, s = math.cos(0.6), math.sin(0.6)
    x, y = c * u + s * v, -s * u + c * v
    y = y * 1.05
    width = 0.55 * math.sqrt(max(0.0, 1 - ((y - 0.05) / 0.95) ** 2)) * (1 - 0.35 * y)
    inside = abs(x) <= width and -0.9 <= y <= 1.0
    if not inside:
        return (0, 0, 0, 0)
    shade = 0.82 + 0.18 * (y + 1) / 2
    edge = 1 - smooth(width * 0.8, width, abs(x))
    return (shade, shade, shade, 0.35 + 0.65 * edge)


def confetti(u, v):
    c, s = math.cos(0.5), math.sin(0.5)
    x, y = c * u + s * v, -s * u + c * v
    return white(1.0 if abs(x) < 0.8 and abs(y) < 0.32 else 0.0)


def star(u, v):
    return white(1.0 if star_inside(u, v) else 0.0)


def sparkle(u, v):
    r = math.hypot(u, v)
    arms = max(0.0, 1 - abs(u) * 9 - abs(v) * 1.05) + max(0.0, 1 - abs(v) * 9 - abs(u) * 1.05)
    core = (1 - min(1, r / 0.35)) ** 2
    return white(min(1.0, arms + core))


def balloon(u, v):
    body = (u / 0.62) ** 2 + ((v - 0.18) / 0.78) ** 2 <= 1
    knot = abs(u) < 0.08 * (1 - (v + 0.62) / 0.12) and -0.74 < v < -0.6
    string = abs(u - 0.05 * math.sin(v * 9)) < 0.025 and v < -0.6
    if body:
        shine = 1 - smooth(0.0, 0.28, math.hypot(u + 0.22, v - 0.45))
        shade = 0.86 + 0.14 * shine
        return (shade + 0.14 * shine, shade + 0.14 * shine, shade + 0.14 * shine, 1.0)
    if knot:
        return (0.85, 0.85, 0.85, 1.0)
    if string:
        return (0.95, 0.95, 0.95, 0.8)
    return (0, 0, 0, 0)


def lantern(u, v):
    body = abs(u) < 0.5 * (1 - 0.25 * v * v) and -0.62 < v < 0.62
    glowing = (1 - min(1, math.hypot(u, v) / 1.0)) ** 2
    if body:
        core = 1 - smooth(0.0, 0.7, math.hypot(u, v + 0.35))
        return (1.0, 0.78 + 0.22 * core, 0.45 + 0.5 * core, 1.0)
    if abs(u) < 0.12 and -0.78 < v <= -0.62:
        return (1.0, 0.95, 0.7, 1.0)
    return (1.0, 0.75, 0.35, glowing * 0.6)


def snowflake(u, v):
    r = math.hypot(u, v)
    if r > 0.98:
        return (0, 0, 0, 0)
    a = math.atan2(v, u)
    best = 0.0
    for k in range(6):
        ang = k * math.pi / 3
        x = u * math.cos(ang) + v * math.sin(ang)
        y = -u * math.sin(ang) + v * math.cos(ang)
        if 0 <= x <= 0.92 and abs(y) < 0.07:
            best = 1.0
        for at in (0.45, 0.7):
            # side branches at 60 degrees
            bx, by = x - at, abs(y)
            along = bx * 0.5 + by * 0.866
            across = -bx * 0.866 + by * 0.5
            if 0 <= along <= 0.22 and abs(across) < 0.055:
                best = 1.0
    return white(max(best, (1 - min(1, r / 0.25)) * 0.9))


def button_bg(u, v):
    # A rounded square for the panel buttons.
    q = max(abs(u) - 0.72, 0), max(abs(v) - 0.72, 0)
    d = math.hypot(*q) - 0.22
    return white(1 - smooth(-0.02, 0.02, d))


def ray(u, v):
    # A soft wedge of light, widest at the bottom (v = -1), fading towards the top.
    half = 0.15 + 0.85 * (1 - v) / 2
    across = abs(u) / half
    return white((1 - smooth(0.2, 1.0, across)) * (1 - smooth(0.2, 1.0, v)) * 0.9)


def vignette(u, v):
    d = math.hypot(u * 1.0, v * 1.0)
    return (0.0, 0.0, 0.02, smooth(0.55, 1.35, d) * 0.85)


def leak(u, v):
    d = math.hypot(u, v)
    a = (1 - min(1, d)) ** 1.6
    t = min(1, d)
    return (1.0, 0.55 + 0.35 * (1 - t), 0.25 + 0.2 * t, a)


NOISE_RANDOM = random.Random(7)
NOISE = [NOISE_RANDOM.random() for _ in range(128 * 128)]


def write_noise(path):
    pixels = []
    for n in NOISE:
        if n < 0.12:
            pixels.append((0.0, 0.0, 0.0, 0.35 + n * 2))
        elif n > 0.9:
            pixels.append((1.0, 1.0, 1.0, 0.25 + (n - 0.9) * 3))
        else:
            pixels.append((0.5, 0.5, 0.5, 0.0))
    write_png(path, 128, 128, pixels)


def flower_corner(u, v):
    # An ornament for the top-left corner: a vine along both edges with pink and cream
    # blossoms and leaves. u, v in -1..1 over the corner square; the corner is (-1, 1).
    x, y = (u + 1) / 2, (1 - v) / 2  # 0..1 from the corner
    out = (0, 0, 0, 0)

    def over(top, below):
        a = top[3] + below[3] * (1 - top[3])
        if a <= 0:
            return (0, 0, 0, 0)
        return tuple((top[i] * top[3] + below[i] * below[3] * (1 - top[3])) / a for i in range(3)) + (a,)

    # vine: a quarter circle arc
    r = math.hypot(x, y)
    if abs(r - 0.55) < 0.018 and x > 0.02 and y > 0.02:
        out = over((0.28, 0.5, 0.25, 1.0), out)
    leaves = [(0.55 * math.cos(t), 0.55 * math.sin(t), t) for t in (0.25, 0.6, 0.95, 1.3)]
    for lx, ly, t in leaves:
        for side in (-1, 1):
            cx, cy = lx + side * 0.07 * math.cos(t), ly + side * 0.07 * math.sin(t)
            dx, dy = x - cx, y - cy
            c, s = math.cos(t + side * 0.9), math.sin(t + side * 0.9)
            a, b = dx * c + dy * s, -dx * s + dy * c
            if (a / 0.07) ** 2 + (b / 0.03) ** 2 <= 1:
                out = over((0.35, 0.62, 0.3, 1.0), out)
    blossoms = [(0.14, 0.14, 0.13, (0.95, 0.45, 0.6)), (0.5, 0.2, 0.08, (1.0, 0.85, 0.8)),
                (0.2, 0.5, 0.08, (1.0, 0.85, 0.8)), (0.4, 0.4, 0.06, (0.95, 0.55, 0.7)),
                (0.75, 0.08, 0.05, (0.95, 0.5, 0.65)), (0.08, 0.75, 0.05, (0.95, 0.5, 0.65))]
    for bx, by, size, colour in blossoms:
        dx, dy = x - bx, y - by
        d = math.hypot(dx, dy)
        ang = math.atan2(dy, dx)
        petal_r = size * (0.75 + 0.25 * math.cos(5 * ang))
        if d < petal_r:
            shade = 0.85 + 0.15 * (1 - d / petal_r)
            out = over((colour[0] * shade, colour[1] * shade, colour[2] * shade, 1.0), out)
        if d < size * 0.28:
            out = over((1.0, 0.85, 0.3, 1.0), out)
    return out


for kind in ("particles", "equalizers", "frames", "overlays"):
    picture(kind, "buttonbase", 96, 96, button_bg)
picture("particles", "glow", 64, 64, glow, 2)
picture("particles", "disc", 48, 48, disc)
picture("particles", "ring", 64, 64, ring)
picture("particles", "bubble", 64, 64, bubble)
picture("particles", "heart", 64, 64, heart)
picture("particles", "petal", 64, 64, petal)
picture("particles", "confetti", 32, 32, confetti)
picture("particles", "star", 64, 64, star)
picture("particles", "sparkle", 64, 64, sparkle)
picture("particles", "balloon", 64, 64, balloon)
picture("particles", "lantern", 64, 64, lantern)
picture("equalizers", "glow", 64, 64, glow, 2)
picture("equalizers", "disc", 48, 48, disc)
picture("equalizers", "ring", 128, 128, ring)
picture("frames", "floralcorner", 192, 192, flower_corner, 2)
picture("frames", "glow", 64, 64, glow, 2)
picture("overlays", "vignette", 90, 160, vignette, 2)
picture("overlays", "leak", 96, 96, leak, 2)
picture("overlays", "ray", 64, 128, ray, 2)
picture("overlays", "glow", 64, 64, glow, 2)
picture("overlays", "snowflake", 48, 48, snowflake)

# --------------------------------------------------------------------------------------------
# Templates

FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def fixed(x, y, w, h, anchor=(0.5, 0.5), rotation=0, scale=None):
    r = {"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": [x, y], "sizeDelta": [w, h]}
    if rotation:
        r["localRotation"] = rotation
    if scale:
        r["localScale"] = list(scale)
    return r


def stretch(left, bottom, right, top, anchor_min=(0, 0), anchor_max=(1, 1)):
    """Anchored to the parent's span with margins in layer units."""
    return {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2],
            "sizeDelta": [-(left + right), -(bottom + top)]}


def obj(name, rect=None, components=(), children=(), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if rect is not None:
        o["rect"] = rect
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def image(color="#FFFFFF", sprite=None, **fields):
    c = {"type": "UiImage", "color": color}
    if sprite:
        c["sprite"] = sprite
    c.update(fields)
    return c


def emitter(name, x, y, picture_name, colors, rate, lifetime, speed, size, direction=(0, 1),
            spread=15, gravity=(0, 0), seed=1, max_particles=300, music=True):
    start, end = colors
    ps = {"type": "ParticleSystem", "rate": rate, "lifetime": lifetime, "startSpeed": speed, "startSize": size,
          "startColor": start, "endColor": end, "gravity": list(gravity), "direction": list(direction),
          "spreadDegrees": spread, "planar": True, "maxParticles": max_particles, "seed": seed,
          # Shown already full, as after a whole lifetime: born at the screen's edge and slowed by
          # quiet music, an empty emitter would take most of a short video to reach the middle.
          "prewarm": lifetime}
    if picture_name:
        ps["picture"] = picture_name
    comps = [ps]
    if music:
        # The music sets the emitter's pace: slow in silence, up to the speed slider's value.
        comps.append({"type": "SoundPS", "MinRMS": 0.02, "MaxRMS": 0.15})
    return obj(name, fixed(x, y, 10, 10), comps)


def row(prefix, count, y, picture_name, colors, rate, lifetime, speed, size, **kw):
    """Emitters spread across the width at height y. Each gets its own pace, speed and size
    (a fixed pseudo-random spread), so the particles do not march in a grid."""
    out = []
    rnd = random.Random(zlib.crc32(prefix.encode()) + count * 31 + int(size))
    offset = rnd.uniform(-0.5, 0.5)
    for i in range(count):
        x = -330 + 660 * (i + 0.5 + offset * 0.6) / count
        k = rnd.uniform(0.75, 1.3)
        out.append(emitter(f"{prefix}{i}", round(x), y, picture_name, colors, seed=i * 17 + 3,
                           rate=round(rate * rnd.uniform(0.7, 1.35), 3), lifetime=lifetime,
                           speed=round(speed * k, 1), size=round(size * rnd.uniform(0.75, 1.25), 1), **kw))
    return out


def falling(prefix, picture_name, colors, count=6, rate=1.4, size=34, speed=60, lifetime=11, spread=40, gravity=-14):
    return row(prefix, count, 620, picture_name, colors, rate=rate, lifetime=lifetime, speed=speed, size=size,
               direction=(0, -1), spread=spread, gravity=(0, gravity))


def rising(prefix, picture_name, colors, count=5, rate=0.8, size=56, speed=130, lifetime=12, spread=22, gravity=0,
           y=-620):
    return row(prefix, count, y, picture_name, colors, rate=rate, lifetime=lifetime, speed=speed, size=size,
               direction=(0, 1), spread=spread, gravity=(0, gravity))


def effect(key, children):
    return obj(key, FULL, [], children, active=False)


def fade(colour, alpha_end="00"):
    return (colour, colour[:7] + alpha_end)


PARTICLE_CATEGORIES = {
    "general": [
        ("sparkles", rising("s", "sparkle", ("#FFF8D0", "#FFD54A00"), count=6, rate=4, size=44, speed=150,
                            lifetime=6, spread=30)),
        ("bubbles", rising("b", "bubble", ("#FFFFFFDD", "#BDEBFF00"), count=4, rate=1.2, size=60, speed=90,
                           lifetime=14, spread=18)),
        ("confetti", falling("c0", "confetti", ("#FF4D6D", "#FF4D6D")) + falling("c1", "confetti", ("#4DD2FF", "#4DD2FF"), count=4)
         + falling("c2", "confetti", ("#FFD93D", "#FFD93D"), count=4)),
    ],
    "god": [
        ("goldpetals", falling("g", "petal", ("#FFC83D", "#FF9F1CAA"), count=5, size=38)),
        ("lotus", falling("l", "petal", ("#FF8FB8", "#FFC2D9AA"), count=5, size=44, rate=1.2)),
        ("divinelight", rising("d", "glow", ("#FFE9A8CC", "#FFB34700"), count=5, rate=1.6, size=90, speed=80,
                               lifetime=14, spread=25)),
    ],
    "love": [
        ("hearts", rising("h", "heart", ("#FF2E63", "#FF2E6300"), count=4, rate=1.1, size=64, spread=14)),
        ("roses", falling("r", "petal", ("#D7263D", "#9E0031AA"), count=5, size=40)),
        ("lovebubbles", rising("p", "heart", ("#FF9EC7CC", "#FFFFFF00"), count=5, rate=1.5, size=40, speed=100,
                               spread=30) + rising("q", "glow", ("#FF6FA5AA", "#FF6FA500"), count=3, rate=0.8, size=120,
                                                   speed=70)),
    ],
    "birthday": [
        ("balloons", rising("r", "balloon", ("#FF4D6D", "#FF4D6D"), count=2, rate=0.5, size=110, speed=120)
         + rising("b", "balloon", ("#3DA5FF", "#3DA5FF"), count=2, rate=0.45, size=100, speed=110)
         + rising("y", "balloon", ("#FFD23F", "#FFD23F"), count=2, rate=0.4, size=105, speed=115)),
        ("partyconfetti", falling("a", "confetti", ("#B15EFF", "#B15EFF"), count=4) + falling("b", "confetti", ("#3DFFB0", "#3DFFB0"), count=4)
         + falling("c", "confetti", ("#FF8A3D", "#FF8A3D"), count=4) + falling("d", "star", ("#FFE45E", "#FFE45E"), count=3, size=26)),
        ("stars", rising("s", "star", ("#FFE45E", "#FFE45E00"), count=5, rate=1.4, size=42, speed=70, lifetime=10,
                         spread=40)),
    ],
    "festival": [
        ("lanterns", rising("l", "lantern", ("#FFFFFF", "#FFB86B55"), count=4, rate=0.6, size=70, speed=75,
                            lifetime=18, spread=14)),
        ("marigold", falling("m", "petal", ("#FF9F1C", "#F77F00AA"), count=5, size=36)
         + falling("n", "petal", ("#FFD23F", "#FFB703AA"), count=3, size=30)),
        ("diyalights", rising("d", "glow", ("#FFC857EE", "#FF7B0000"), count=6, rate=2.2, size=50, speed=60,
                              lifetime=9, spread=40)),
    ],
    "patriotic": [
        ("tricolour", falling("s", "petal", ("#FF9933", "#FF9933AA"), count=4) + falling("w", "petal", ("#FFFFFF", "#FFFFFFAA"), count=4)
         + falling("g", "petal", ("#138808", "#138808AA"), count=4)),
        ("flagconfetti", falling("r", "confetti", ("#E63946", "#E63946"), count=4) + falling("w", "confetti", ("#F1FAEE", "#F1FAEE"), count=4)
         + falling("b", "confetti", ("#1D3557", "#1D3557"), count=4)),
        ("victorystars", rising("s", "star", ("#FFFFFF", "#FFFFFF00"), count=4, rate=1.2, size=40, speed=90, spread=35)
         + rising("t", "sparkle", ("#FFD700", "#FF993300"), count=4, rate=1.6, size=34, speed=120, lifetime=6, spread=30)),
    ],
    "neon": [
        ("neonrings", rising("r", "ring", ("#00F5FF", "#FF00E600"), count=4, rate=1.0, size=80, speed=90, spread=20)),
        ("neonhearts", rising("h", "heart", ("#FF2BD6", "#7A00FF00"), count=4, rate=1.2, size=54, spread=18)
         + rising("g", "glow", ("#FF2BD699", "#7A00FF00"), count=3, rate=0.8, size=130, speed=90)),
        ("neondots", rising("d", "disc", ("#39FF14", "#00E5FF00"), count=6, rate=2.4, size=18, speed=140, lifetime=8,
                            spread=45)),
    ],
}


def label(text, size=20):
    return obj("label", fixed(0, -66, 150, 30), [{"type": "UiText", "text": text, "fontName": "quicksand",
                                                  "fontSize": size, "horizontalAlignment": "Center",
                                                  "verticalAlignment": "Middle", "color": "#FFFFFF",
                                                  "raycastTarget": False}])


BUTTON_TYPES = {
    "particle": [{"type": "ParticleSFXButton", "border": "border", "buttonText": "label", "buttonType": "particleSFX"}],
    "equalizer": [{"type": "ParticleSFXButton", "border": "border", "buttonText": "label", "buttonType": "equilizerSFX"},
                  {"type": "EqulizerUIButton"}],
    "frame": [{"type": "FrameButton", "border": "border"}],
    "overlay": [{"type": "OverlayButton", "border": "border"}],
}


def button(key, icon_children, kind, background="#1E1E2ECC"):
    """A panel button named by its effect key: a rounded tile, the effect's icon, its name and
    the highlight border shown when it is selected. A tap runs the effect button's handler."""
    components = [image("#FFFFFF00"), {"type": "Button", "onClick": [{"object": ".", "handler": "OnButtonClick"}]}]
    components += [dict(c) for c in BUTTON_TYPES[kind]]
    for child in icon_children:
        for c in child.get("components", []):
            if c["type"] == "UiImage":
                c["raycastTarget"] = False
    return obj(key, fixed(0, 0, 120, 150), components, [
        obj("border", fixed(0, 12, 132, 132), [image("#FFD166", "buttonbase", raycastTarget=False)], active=False),
        obj("background", fixed(0, 12, 120, 120), [image(background, "buttonbase", raycastTarget=False)]),
        obj("icon", fixed(0, 12, 84, 84), [], icon_children),
        label(key),
    ])


def icon_picture(name, colour):
    return [obj("picture", FULL, [image(colour, name, preserveAspect=True)])]


# Every kind has a "none" effect, first in its package: an empty effect object and a button
# showing a struck-through tile. Applying the key "none" (a theme reset, a theme without that
# effect) then shows nothing instead of the package's first effect.
NONE_KEY = "none"


def none_icon():
    return [obj("slash", fixed(0, 0, 8, 90, rotation=45), [image("#FFFFFFAA")])]


def particle_icon(children):
    for c in children:
        ps = c["components"][0]
        return icon_picture(ps.get("picture"), ps["startColor"][:7])
    return []


def write_kind(folder, kind, templates):
    path = os.path.join(ROOT, folder)
    if os.path.isdir(path):
        shutil.rmtree(path)
    os.makedirs(os.path.join(path, "templates"))
    os.makedirs(os.path.join(path, "pictures"))
    with open(os.path.join(path, "package.json"), "w") as f:
        f.write(json.dumps({"kind": kind}) + "\n")
    for name, document in templates.items():
        with open(os.path.join(path, "templates", name + ".json"), "w") as f:
            f.write(json.dumps(document, indent=1) + "\n")
    for name, (w, h, shade, samples) in PICTURES[folder].items():
        write_png(os.path.join(path, "pictures", name + ".png"), w, h, render(w, h, shade, samples))
    if folder == "overlays":
        write_noise(os.path.join(path, "pictures", "grain.png"))


# Particles: the scene copy holds every effect by key; the UI copy holds a group per category,
# each with the buttons of its effects.
particle_effects = []
particle_groups = []
particle_effects.append(effect(NONE_KEY, []))
for category, effects in PARTICLE_CATEGORIES.items():
    buttons = [button(NONE_KEY, none_icon(), "particle")]
    for key, children in effects:
        particle_effects.append(effect(key, children))
        buttons.append(button(key, particle_icon(children), "particle"))
    particle_groups.append(obj(category, None, [], buttons))
write_kind("particles", "particle", {
    "ParticleEffects": obj("ParticleEffects", FULL, [], particle_effects),
    "ParticleUI": obj("ParticleUI", None, [], particle_groups),
})

# --------------------------------------------------------------------------------------------
# Equalizers


def bars(key, count=18, width=560, height=300, y=-430, colour="#4DF0FF", mirrored=False, gains=None):
    children = []
    step = width / count
    for i in range(count):
        x = -width / 2 + step * (i + 0.5)
        # Each bar has its own gain and channel, so the row moves like a spectrum.
        gain = gains[i] if gains else 0.6 + 0.9 * abs(math.sin(i * 1.7 + 0.4))
        channel = ["left", "right", "both"][i % 3]
        t = i / (count - 1)
        c = colour
        # FilledScaleEffect reads the image's authored fill amount as its gain.
        meter = {"type": "FilledScaleEffect", "ChannelType": channel, "MinRMS": 0.01, "MaxRMS": 0.15}
        if mirrored:
            children.append(obj(f"up{i}", fixed(round(x), y, round(step * 0.62), height, anchor=(0.5, 0.5)),
                                [image(c, None, imageType="Filled", fillMethod="Vertical", fillOrigin=0,
                                       fillAmount=round(gain, 2)), meter]))
            children.append(obj(f"down{i}", fixed(round(x), y - height, round(step * 0.62), height),
                                [image(c[:7] + "88", None, imageType="Filled", fillMethod="Vertical", fillOrigin=1,
                                       fillAmount=round(gain, 2)), dict(meter)]))
        else:
            children.append(obj(f"bar{i}", fixed(round(x), y, round(step * 0.62), height),
                                [image(c, None, imageType="Filled", fillMethod="Vertical", fillOrigin=0,
                                       fillAmount=round(gain, 2)), meter]))
    return children


def gradient_colors(a, b, n):
    def parse(h):
        return [int(h[i:i + 2], 16) for i in (1, 3, 5)]
    pa, pb = parse(a), parse(b)
    return ["#%02X%02X%02X" % tuple(round(pa[k] + (pb[k] - pa[k]) * i / max(1, n - 1)) for k in range(3)) for i in range(n)]


def coloured_bars(key, colours, **kw):
    out = bars(key, count=len(colours), **kw)
    per = 2 if kw.get("mirrored") else 1
    for i, o in enumerate(out):
        c = colours[i // per]
        o["components"][0]["color"] = c + ("88" if o["name"].startswith("down") else "")
    return out


def text_line(text="Enter Text", y=-200, colour="#FFFFFF"):
    return obj("text", fixed(0, y, 620, 80), [{"type": "UiText", "text": text, "fontName": "satisfy",
                                               "fontSize": 52, "horizontalAlignment": "Center",
                                               "verticalAlignment": "Middle", "color": colour}])


def circle_of_bars(count=28, radius=170, y=-360):
    children = []
    for i in range(count):
        angle = 360.0 * i / count
        rad = math.radians(angle)
        x, yy = radius * math.cos(rad), radius * math.sin(rad)
        gain = 0.6 + 0.8 * abs(math.sin(i * 2.3))
        colour = gradient_colors("#FF3CAC", "#2B86C5", count)[i]
        children.append(obj(f"bar{i}", {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0, 0.5],
                                        "anchoredPosition": [round(x, 1), round(yy, 1)], "sizeDelta": [70, 12],
                                        "localRotation": round(angle, 2)},
                            [image(colour), {"type": "AudioScaleEffect", "startScale": [0.35, 1, 1], "Axis": [1.2, 0, 0],
                                             "initFill": round(gain, 2), "MinRMS": 0.01, "MaxRMS": 0.15}]))
    hub = obj("hub", fixed(0, 0, 2 * radius - 30, 2 * radius - 30),
              [image("#FFFFFF22", "disc"), {"type": "AudioSyncScale", "bias": 0.6, "timeStep": 0.15, "timeToBeat": 0.05,
                                            "restSmoothTime": 6, "beatScale": [1.12, 1.12], "restScale": [1, 1]}])
    ring_obj = obj("ring", fixed(0, y, 2 * radius, 2 * radius), [{"type": "AudioRoate", "speed": 0.05, "MinRMS": 0.01,
                                                                 "MaxRMS": 0.15}], [hub] + children)
    return [ring_obj]


def level_ring(y=-360):
    return [
        obj("glow", fixed(0, y, 460, 460), [image("#7A5CFF66", "glow"), {"type": "AudioScaleEffect", "startScale": [0.8, 0.8, 1],
                                                                        "Axis": [0.6, 0.6, 0], "initFill": 1, "MinRMS": 0.02, "MaxRMS": 0.3}]),
        obj("track", fixed(0, y, 300, 300), [image("#FFFFFF30", "ring")]),
        obj("level", fixed(0, y, 300, 300), [image("#B388FF", "ring", imageType="Filled", fillMethod="Radial360",
                                                   fillOrigin=2, fillAmount=1),
                                             {"type": "FilledScaleEffect", "ChannelType": "both", "MinRMS": 0.01, "MaxRMS": 0.2}]),
        obj("beat", fixed(0, y, 120, 120), [image("#FFFFFF", "disc"), {"type": "AudioSyncScale", "bias": 0.6, "timeStep": 0.15,
                                                                        "timeToBeat": 0.05, "restSmoothTime": 5,
                                                                        "beatScale": [1.5, 1.5], "restScale": [1, 1]},
                                            {"type": "AudioSyncColor", "bias": 0.6, "timeStep": 0.15, "timeToBeat": 0.05,
                                             "restSmoothTime": 4, "beatColors": ["#FF5CA8", "#5CE1FF", "#FFE15C"],
                                             "restColor": "#FFFFFF"}]),
    ]


def wave_line(count=40, width=640, y=-440):
    children = []
    step = width / count
    for i in range(count):
        x = -width / 2 + step * (i + 0.5)
        # A bell-shaped gain: the middle of the line moves most.
        gain = 0.25 + 1.6 * math.exp(-((i - count / 2) / (count / 5)) ** 2) * (0.7 + 0.3 * math.sin(i * 1.3))
        children.append(obj(f"seg{i}", fixed(round(x, 1), y, round(step * 0.7, 1), 8),
                            [image("#FFFFFF"), {"type": "AudioScaleEffect", "startScale": [1, 1, 1], "Axis": [0, 24, 0],
                                                "initFill": round(gain, 2), "MinRMS": 0.01, "MaxRMS": 0.15}]))
    base = obj("base", fixed(0, y, width, 2), [image("#FFFFFF55")])
    return [base] + children


def dots(cols=9, rows=5, y=-420, spacing=64):
    children = []
    colours = gradient_colors("#00F5A0", "#00D9F5", cols)
    for r in range(rows):
        for c in range(cols):
            x = (c - (cols - 1) / 2) * spacing
            yy = y + (r - (rows - 1) / 2) * spacing
            gain = 0.4 + 1.2 * (1 - r / (rows - 1)) * (0.6 + 0.4 * math.sin(c * 1.9))
            children.append(obj(f"dot{r}_{c}", fixed(round(x), round(yy), 26, 26),
                                [image(colours[c], "disc"), {"type": "AudioScaleEffect", "startScale": [0.5, 0.5, 1],
                                                             "Axis": [1.1, 1.1, 0], "initFill": round(gain, 2),
                                                             "MinRMS": 0.01, "MaxRMS": 0.15}]))
    return children


# The equalizer panel has a slider a category: "general" and "neon".
EQUALIZER_CATEGORIES = {
    "general": [
        ("bars", coloured_bars("bars", gradient_colors("#4DF0FF", "#7A5CFF", 18))),
        ("mirroredbars", coloured_bars("mirroredbars", gradient_colors("#FF9A3D", "#FF3D77", 16), mirrored=True,
                                       height=160, y=-420) + [text_line(y=-160)]),
        ("line", wave_line() + [text_line(y=-300, colour="#FFF3C4")]),
    ],
    "neon": [
        ("circlebars", circle_of_bars()),
        ("levelring", level_ring() + [text_line(y=-110)]),
        ("dots", dots()),
    ],
}


def eq_icon(key):
    colours = {"bars": "#4DF0FF", "mirroredbars": "#FF7A59", "line": "#FFFFFF", "circlebars": "#FF3CAC",
               "levelring": "#B388FF", "dots": "#00F5A0"}
    c = colours.get(key, "#FFFFFF")
    if key in ("levelring", "circlebars"):
        return [obj("picture", FULL, [image(c, "ring", preserveAspect=True)])]
    if key == "dots":
        return [obj(f"d{i}", fixed(-24 + 24 * (i % 3), -24 + 24 * (i // 3), 14, 14), [image(c, "disc")]) for i in range(9)]
    heights = [30, 55, 75, 45, 62]
    return [obj(f"b{i}", fixed(-32 + 16 * i, -36 + h / 2, 10, h), [image(c)]) for i, h in enumerate(heights)]


eq_effects = []
eq_groups = []
eq_none = effect(NONE_KEY, [])
eq_none["components"] = [{"type": "ParticleSFXUI", "themeTextList": []}]
eq_effects.append(eq_none)
for category, effects in EQUALIZER_CATEGORIES.items():
    buttons = [button(NONE_KEY, none_icon(), "equalizer")]
    for key, children in effects:
        e = effect(key, children)
        # Every equalizer carries its text list; those with a text line name it.
        has_text = any(c["name"] == "text" for c in children)
        e["components"] = [{"type": "ParticleSFXUI", "themeTextList": ["text"] if has_text else []}]
        eq_effects.append(e)
        buttons.append(button(key, eq_icon(key), "equalizer"))
    eq_groups.append(obj(category, None, [], buttons))
write_kind("equalizers", "equalizer", {
    "EqualizerEffects": obj("EqualizerEffects", FULL, [], eq_effects),
    "EqualizerUI": obj("EqualizerUI", None, [], eq_groups),
})

# --------------------------------------------------------------------------------------------
# Frames: drawn over the whole picture; the middle stays clear.


def border(name, thickness, colour, inset=0):
    t, i = thickness, inset
    return [
        obj(f"{name}top", stretch(i, 0, i, i, (0, 1), (1, 1)) | {"sizeDelta": [-2 * i, t], "anchoredPosition": [0, -i - t / 2]},
            [image(colour)]),
        obj(f"{name}bottom", stretch(i, 0, i, 0, (0, 0), (1, 0)) | {"sizeDelta": [-2 * i, t], "anchoredPosition": [0, i + t / 2]},
            [image(colour)]),
        obj(f"{name}left", {"anchorMin": [0, 0], "anchorMax": [0, 1], "anchoredPosition": [i + t / 2, 0],
                            "sizeDelta": [t, -2 * i - 2 * t]}, [image(colour)]),
        obj(f"{name}right", {"anchorMin": [1, 0], "anchorMax": [1, 1], "anchoredPosition": [-i - t / 2, 0],
                             "sizeDelta": [t, -2 * i - 2 * t]}, [image(colour)]),
    ]


def film_strip():
    children = [
        obj("left", {"anchorMin": [0, 0], "anchorMax": [0, 1], "anchoredPosition": [40, 0], "sizeDelta": [80, 0]},
            [image("#111111F2")]),
        obj("right", {"anchorMin": [1, 0], "anchorMax": [1, 1], "anchoredPosition": [-40, 0], "sizeDelta": [80, 0]},
            [image("#111111F2")]),
    ]
    holes = 16
    for side, x in (("l", 40), ("r", -40)):
        for k in range(holes):
            yy = -640 + 1280 * (k + 0.5) / holes
            children.append(obj(f"hole{side}{k}", fixed(x, round(yy, 1), 34, 48, anchor=(0 if side == "l" else 1, 0.5)),
                                [image("#F4EBD9", "buttonbase")]))
    children.append(obj("edgel", {"anchorMin": [0, 0], "anchorMax": [0, 1], "anchoredPosition": [81, 0], "sizeDelta": [2, 0]},
                        [image("#00000080")]))
    children.append(obj("edger", {"anchorMin": [1, 0], "anchorMax": [1, 1], "anchoredPosition": [-81, 0], "sizeDelta": [2, 0]},
                        [image("#00000080")]))
    return children


def polaroid():
    paper = "#FAF7F0"
    return [
        obj("top", {"anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, -30], "sizeDelta": [0, 60]}, [image(paper)]),
        obj("bottom", {"anchorMin": [0, 0], "anchorMax": [1, 0], "anchoredPosition": [0, 110], "sizeDelta": [0, 220]}, [image(paper)]),
        obj("left", {"anchorMin": [0, 0], "anchorMax": [0, 1], "anchoredPosition": [30, 0], "sizeDelta": [60, 0]}, [image(paper)]),
        obj("right", {"anchorMin": [1, 0], "anchorMax": [1, 1], "anchoredPosition": [-30, 0], "sizeDelta": [60, 0]}, [image(paper)]),
        # A thin shade where the photo meets the paper.
        obj("shadetop", {"anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, -61], "sizeDelta": [-120, 3]},
            [image("#00000040")]),
        obj("shadeleft", {"anchorMin": [0, 0], "anchorMax": [0, 1], "anchoredPosition": [61.5, 80], "sizeDelta": [3, -280]},
            [image("#00000030")]),
        obj("caption", fixed(0, 100, 560, 90, anchor=(0.5, 0)),
            [{"type": "UiText", "text": "memories", "fontName": "indieflower", "fontSize": 64,
              "horizontalAlignment": "Center", "verticalAlignment": "Middle", "color": "#3A3A3ACC"}]),
    ]


def floral_corners():
    size = 300
    out = border("line", 4, "#F2C6D2", inset=24)
    for name, anchor, scale in (("tl", (0, 1), (1, 1)), ("tr", (1, 1), (-1, 1)), ("bl", (0, 0), (1, -1)),
                                ("br", (1, 0), (-1, -1))):
        x = size / 2 if anchor[0] == 0 else -size / 2
        y = -size / 2 if anchor[1] == 1 else size / 2
        out.append(obj(name, fixed(x, y, size, size, anchor=anchor, scale=scale), [image("#FFFFFF", "floralcorner")]))
    return out


def gold_frame():
    out = border("outer", 14, "#C9A227", inset=18) + border("inner", 3, "#F3DE8A", inset=44)
    for name, anchor in (("tl", (0, 1)), ("tr", (1, 1)), ("bl", (0, 0)), ("br", (1, 0))):
        x = 25 if anchor[0] == 0 else -25
        y = -25 if anchor[1] == 1 else 25
        out.append(obj(name, fixed(x, y, 44, 44, anchor=anchor, rotation=45), [image("#F3DE8A")]))
    return out


def neon_frame():
    colour = "#00E5FF"
    glow_obj = obj("glow", FULL, [{"type": "CanvasGroup", "alpha": 0.55}], border("g", 26, "#00E5FF40", inset=14))
    line = obj("line", FULL, [{"type": "AudioSyncColor", "bias": 0.6, "timeStep": 0.15, "timeToBeat": 0.05,
                               "restSmoothTime": 4, "beatColors": ["#FF2BD6", "#00E5FF", "#B6FF00"],
                               "restColor": colour}], border("n", 6, colour, inset=24))
    # The colour follows the beat on the lines themselves.
    for child in line["children"]:
        child["components"].append({"type": "AudioSyncColor", "bias": 0.6, "timeStep": 0.15, "timeToBeat": 0.05,
                                    "restSmoothTime": 4, "beatColors": ["#FF2BD6", "#00E5FF", "#B6FF00"],
                                    "restColor": colour})
    line["components"] = []
    return [glow_obj, line]


def classic():
    return border("w", 26, "#FFFFFF") + border("l", 2, "#00000055", inset=26)


FRAMES = [
    ("classicborder", classic(), [obj("frame", fixed(0, 0, 70, 70), [image("#FFFFFF00")], border("i", 8, "#FFFFFF"))]),
    ("filmstrip", film_strip(), [obj("l", fixed(-30, 0, 14, 84), [image("#111111")]), obj("r", fixed(30, 0, 14, 84), [image("#111111")])]),
    ("polaroid", polaroid(), [obj("paper", fixed(0, 0, 64, 76), [image("#FAF7F0")]), obj("photo", fixed(0, 6, 52, 52), [image("#7FB3D5")])]),
    ("floralcorners", floral_corners(), icon_picture("floralcorner", "#FFFFFF")),
    ("goldframe", gold_frame(), [obj("frame", fixed(0, 0, 70, 70), [], border("i", 6, "#C9A227"))]),
    ("neonframe", neon_frame(), [obj("frame", fixed(0, 0, 70, 70), [], border("i", 5, "#00E5FF"))]),
]

write_kind("frames", "frame", {
    "FrameEffects": obj("FrameEffects", FULL, [], [effect(NONE_KEY, [])] + [effect(key, children) for key, children, _ in FRAMES]),
    "FrameUI": obj("FrameUI", None, [], [button(NONE_KEY, none_icon(), "frame")]
                   + [button(key, icon, "frame") for key, _, icon in FRAMES]),
})

# --------------------------------------------------------------------------------------------
# Overlays: light and texture over the whole picture.


def grain():
    tiles = []
    cols, rows, size = 6, 10, 128
    rnd = random.Random(3)
    for r in range(rows):
        for c in range(cols):
            sx = rnd.choice((-1, 1))
            sy = rnd.choice((-1, 1))
            tiles.append(obj(f"t{r}_{c}", fixed(-360 + size * (c + 0.5), -640 + size * (r + 0.5), size, size,
                                                scale=(sx, sy)), [image("#FFFFFF", "grain")]))
    scratches = [obj(f"scratch{i}", fixed(x, 0, 2, 1280), [image("#FFFFFF30"), {"type": "AudioMove", "bias": 0.6,
                                                                                 "timeStep": 0.3, "timeToBeat": 0.05,
                                                                                 "restSmoothTime": 3, "beatY": 40, "resetY": 0}])
                 for i, x in enumerate((-210, 95, 260))]
    tone = obj("tone", FULL, [image("#704214", None), {"type": "CanvasGroup", "alpha": 0.12}])
    return [tone, obj("grain", FULL, [{"type": "CanvasGroup", "alpha": 0.45}], tiles)] + scratches


def light_leak():
    return [
        obj("warm", fixed(-260, 420, 900, 900), [image("#FF8A3DCC", "leak"), {"type": "AudioScaleEffect", "startScale": [1, 1, 1],
                                                                              "Axis": [0.25, 0.25, 0], "initFill": 1,
                                                                              "MinRMS": 0.02, "MaxRMS": 0.3}]),
        obj("pink", fixed(300, -380, 800, 800), [image("#FF4D8DAA", "leak"), {"type": "AudioScaleEffect", "startScale": [1, 1, 1],
                                                                             "Axis": [0.2, 0.2, 0], "initFill": 1,
                                                                             "MinRMS": 0.02, "MaxRMS": 0.3}]),
        obj("flare", fixed(-120, 250, 360, 360), [image("#FFF1C180", "leak")]),
    ]


def bokeh():
    return (row("warm", 4, -700, "glow", ("#FFD27A99", "#FF9F4300"), rate=0.7, lifetime=16, speed=70, size=150,
                direction=(0, 1), spread=25)
            + row("cool", 3, -700, "glow", ("#9AD7FF88", "#6C8CFF00"), rate=0.5, lifetime=16, speed=60, size=200,
                  direction=(0, 1), spread=25)
            + row("spark", 5, -700, "glow", ("#FFFFFFAA", "#FFFFFF00"), rate=1.0, lifetime=12, speed=90, size=60,
                  direction=(0, 1), spread=30))


def snow():
    return (row("big", 5, 700, "snowflake", ("#FFFFFF", "#FFFFFFAA"), rate=1.2, lifetime=14, speed=60, size=34,
                direction=(0, -1), spread=40, gravity=(0, -6))
            + row("small", 7, 700, "glow", ("#FFFFFFDD", "#FFFFFF88"), rate=2.2, lifetime=14, speed=50, size=16,
                  direction=(0, -1), spread=45, gravity=(0, -5)))


def vignette_overlay():
    return [obj("vignette", FULL, [image("#FFFFFF", "vignette"), {"type": "AudioSyncScale", "bias": 0.6, "timeStep": 0.2,
                                                                   "timeToBeat": 0.06, "restSmoothTime": 3,
                                                                   "beatScale": [0.96, 0.96], "restScale": [1, 1]}])]


def sun_rays():
    rays = []
    for i, (angle, width, alpha) in enumerate(((-28, 260, "66"), (-12, 180, "55"), (4, 300, "44"), (20, 200, "55"),
                                               (36, 240, "40"))):
        rays.append(obj(f"ray{i}", {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0.5, 1],
                                    "anchoredPosition": [120, 60], "sizeDelta": [width, 1500], "localRotation": angle},
                        [image("#FFF4D6" + alpha, "ray")]))
    holder = obj("rays", FULL, [{"type": "AudioSyncScale", "bias": 0.6, "timeStep": 0.2, "timeToBeat": 0.08,
                                 "restSmoothTime": 2, "beatScale": [1.04, 1.04], "restScale": [1, 1]}], rays)
    sun = obj("sun", fixed(120, -40, 420, 420, anchor=(0, 1)), [image("#FFF0C4AA", "glow")])
    return [holder, sun]


OVERLAYS = [
    ("lightleak", light_leak(), icon_picture("leak", "#FF8A3D")),
    ("filmgrain", grain(), icon_picture("grain", "#FFFFFF")),
    ("bokeh", bokeh(), icon_picture("glow", "#FFD27A")),
    ("snow", snow(), icon_picture("snowflake", "#FFFFFF")),
    ("vignette", vignette_overlay(), icon_picture("vignette", "#FFFFFF")),
    ("sunrays", sun_rays(), icon_picture("ray", "#FFF4D6")),
]

write_kind("overlays", "overlay", {
    "OverlayEffects": obj("OverlayEffects", FULL, [], [effect(NONE_KEY, [])] + [effect(key, children) for key, children, _ in OVERLAYS]),
    "OverlayUI": obj("OverlayUI", None, [], [button(NONE_KEY, none_icon(), "overlay")]
                     + [button(key, icon, "overlay") for key, _, icon in OVERLAYS]),
})
