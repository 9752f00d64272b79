#!/usr/bin/env python3
"""Writes the transition clips of this folder, one <name>.json per transition, and the list in
docs/transitions.md. The clips are the content; this script is how they were authored, kept so
a family can be changed in one place. Run it from anywhere: python3 make-clips.py

Every clip reveals slot 1 (TransitionMask/Incoming) over slot 0 (Outgoing) and calls Copy at its
end; the player puts everything it moved back when the clip ends. Paths are below
imageCanvasGroup (see system/scenes/Theme1Slideshow.h and TransitionLayers.h)."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.join(HERE, "..", "..", "docs", "transitions.md")

W, H = 720.0, 1280.0  # the slideshow layer, in its own units
MASK = "TransitionMask"
IN = "TransitionMask/Incoming"
IMG1 = "TransitionMask/Incoming/ImageSlot1"
CAP1 = "TransitionMask/Incoming/Caption1/Text"
OUT = "Outgoing"
IMG0 = "Outgoing/ImageSlot0"

clips = []


def key(t, v, ease=None):
    k = {"t": round(t, 4), "v": v}
    if ease:
        k["ease"] = ease
    return k


def track(path, prop, *keys):
    return {"path": path, "property": prop, "keys": list(keys)}


def hold(path, prop, v):
    return track(path, prop, key(0, v))


def ramp(path, prop, a, b, t0, t1, ease="inOutCubic"):
    keys = [key(t0, a, ease), key(t1, b)]
    if t0 > 0:
        keys.insert(0, key(0, a))
    return track(path, prop, *keys)


def clip(name, description, length, tracks, materials=None):
    c = {"name": name, "description": description, "length": length}
    if materials:
        c["materials"] = materials
    c["tracks"] = tracks
    c["events"] = [{"t": length, "call": "Copy"}]
    clips.append(c)


def open_mask():
    return hold(MASK, "fillAmount", 1)


def reveal(name, description, shape, angle=0.0, softness=0.002, count=0.0, invert=0.0, length=1.0, ease="inOutCubic"):
    clip(name, description, length, [
        open_mask(),
        hold(IMG1, "material", "reveal"),
        hold(CAP1, "material", "reveal"),
        hold(IMG1, "material.shape", shape),
        hold(IMG1, "material.angle", angle),
        hold(IMG1, "material.softness", softness),
        hold(IMG1, "material.count", count),
        hold(IMG1, "material.invert", invert),
        ramp(IMG1, "material.progress", 0, 1, 0, length, ease),
    ], {"reveal": "programs/reveal.frag"})


# Fades.
clip("fade", "The new picture fades in over the old one.", 0.9,
     [open_mask(), ramp(IN, "alpha", 0, 1, 0, 0.9, "inOutSine")])
for colour, rgb in (("black", [0, 0, 0]), ("white", [1, 1, 1])):
    clip("fade" + colour, f"The old picture fades to {colour}, the new one fades in from it.", 1.0, [
        hold("Veil", "active", True),
        track("Veil", "color", key(0, rgb + [0], "inQuad"), key(0.5, rgb + [1], "outQuad"), key(1.0, rgb + [0])),
        track(MASK, "fillAmount", key(0, 0, "step"), key(0.5, 1)),
    ])

# Hard wipes along the axes run on the mask's fill; the diagonal ones on the reveal program.
for name, method, origin, text in (("wipeleft", "horizontal", 1, "from the right edge to the left"),
                                   ("wiperight", "horizontal", 0, "from the left edge to the right"),
                                   ("wipeup", "vertical", 0, "from the bottom up"),
                                   ("wipedown", "vertical", 1, "from the top down")):
    clip(name, f"A straight edge wipes the new picture in {text}.", 0.9, [
        hold(MASK, "fillMethod", method),
        hold(MASK, "fillOrigin", origin),
        ramp(MASK, "fillAmount", 0, 1, 0, 0.9, "inOutQuad"),
    ])
for name, angle, text in (("wipeupleft", 135, "from the bottom-right corner to the top left"),
                          ("wipeupright", 45, "from the bottom-left corner to the top right"),
                          ("wipedownleft", 225, "from the top-right corner to the bottom left"),
                          ("wipedownright", 315, "from the top-left corner to the bottom right")):
    reveal(name, f"A straight diagonal edge wipes the new picture in {text}.", 0, angle, 0.002, length=0.9,
           ease="inOutQuad")

# Slides (the new picture moves in over the old) and pushes (it pushes the old one out).
for name, dx, dy, text in (("left", 1, 0, "from the right"), ("right", -1, 0, "from the left"),
                           ("up", 0, -1, "from below"), ("down", 0, 1, "from above")):
    start = [dx * W, dy * H]
    clip("slide" + name, f"The new picture slides in {text} over the old one.", 0.9,
         [open_mask(), ramp(IN, "position", start, [0, 0], 0, 0.9, "outCubic")])
    clip("push" + name, f"The new picture slides in {text} and pushes the old one out.", 0.9,
         [open_mask(), ramp(IN, "position", start, [0, 0], 0, 0.9, "inOutCubic"),
          ramp(OUT, "position", [0, 0], [-start[0], -start[1]], 0, 0.9, "inOutCubic")])

# Smooth wipes: a wide soft edge.
for name, angle, text in (("smoothleft", 180, "leftwards"), ("smoothright", 0, "rightwards"),
                          ("smoothup", 90, "upwards"), ("smoothdown", 270, "downwards")):
    reveal(name, f"A soft, wide edge sweeps the new picture in {text}.", 0, angle, 0.3, length=1.0, ease="inOutSine")
for name, angle, text in (("diagonalleft", 135, "towards the top left"), ("diagonalright", 45, "towards the top right")):
    reveal(name, f"A soft diagonal edge sweeps the new picture in {text}.", 0, angle, 0.12, length=1.0)

# Shapes that open from the centre, or close in on it (the old picture shrinks into them).
reveal("circleopen", "The new picture shows in a circle that opens from the centre.", 1, softness=0.008)
reveal("circleclose", "The old picture shrinks into a closing circle.", 1, softness=0.008, invert=1)
reveal("rectopen", "The new picture shows in a rectangle that opens from the centre.", 2, softness=0.004)
reveal("rectclose", "The old picture shrinks into a closing rectangle.", 2, softness=0.004, invert=1)
reveal("verticalopen", "The new picture opens like doors from a vertical line in the middle.", 3, softness=0.004)
reveal("verticalclose", "The new picture closes in from the left and right edges.", 3, softness=0.004, invert=1)
reveal("horizontalopen", "The new picture opens from a horizontal line in the middle.", 4, softness=0.004)
reveal("horizontalclose", "The new picture closes in from the top and bottom edges.", 4, softness=0.004, invert=1)
reveal("slices", "Vertical slices of the new picture open one after another, left to right.", 6, 0, 0.003, count=8,
       ease="linear")
reveal("blinds", "Horizontal blinds turn open to show the new picture.", 5, 270, 0.003, count=10)
reveal("dissolve", "The new picture appears in speckles that grow together.", 7, length=1.0, ease="inOutSine")
reveal("heart", "The new picture shows in a heart that grows from the centre.", 8, softness=0.006, ease="inOutSine")
reveal("star", "The new picture shows in a five-pointed star that grows from the centre.", 9, softness=0.006,
       ease="inOutSine")
reveal("diamond", "The new picture shows in a diamond that grows from the centre.", 10, softness=0.004, ease="inOutSine")
reveal("hexagon", "The new picture shows in a hexagon that grows from the centre.", 11, softness=0.004, ease="inOutSine")
reveal("cross", "The new picture shows in a plus sign that grows from the centre.", 12, softness=0.004, ease="inOutSine")
reveal("checker", "Squares of the new picture flip in, in a random order.", 13, softness=0.002, count=6,
       ease="linear")
reveal("wave", "A wavy edge sweeps the new picture in from the left.", 14, 0, 0.02)

clip("clock", "A clock hand sweeps the new picture in, clockwise from twelve.", 1.0, [
    hold(MASK, "fillMethod", "radial360"),
    hold(MASK, "fillOrigin", 2),
    hold(MASK, "fillClockwise", True),
    ramp(MASK, "fillAmount", 0, 1, 0, 1.0, "inOutSine"),
])

# Effects on the pictures themselves: the old one goes, the new one comes, crossing in the middle.
for name, program, param, top, text in (
        ("pixelize", "programs/pixelize.frag", "cells", 64, "breaks into big square pixels"),
        ("blur", "programs/blur.frag", "radius", 36, "blurs away")):
    clip(name, f"The old picture {text}, the new one comes back from it.", 1.0, [
        open_mask(),
        hold(IMG0, "material", "from"),
        hold(IMG1, "material", "to"),
        hold(IMG0, "material.fade", 1),
        hold(IMG1, "material.fade", 1),
        track(IMG0, "material." + param, key(0, 1, "inQuad"), key(0.5, top)),
        track(IMG1, "material." + param, key(0, top), key(0.5, top, "outQuad"), key(1.0, 1)),
        track(IN, "alpha", key(0, 0), key(0.38, 0, "inOutSine"), key(0.62, 1)),
        # Fully transparent until 0.38: not drawn at all (its program reads many texels).
        track(IMG1, "active", key(0, False), key(0.38, True)),
    ], {"from": program, "to": program})

clip("squeeze", "The new picture squeezes the old one out to the left.", 0.9, [
    open_mask(),
    hold(OUT, "pivot", [0, 0.5]),
    hold(IN, "pivot", [1, 0.5]),
    ramp(OUT, "scale.x", 1, 0, 0, 0.9, "inOutCubic"),
    ramp(IN, "scale.x", 0, 1, 0, 0.9, "inOutCubic"),
])
clip("zoomin", "The old picture rushes towards you and fades, the new one grows into place.", 1.0, [
    open_mask(),
    ramp(OUT, "scale", [1, 1], [2.4, 2.4], 0, 1.0, "inQuad"),
    ramp(OUT, "alpha", 1, 0, 0.1, 0.8, "inQuad"),
    ramp(IN, "scale", [0.5, 0.5], [1, 1], 0, 1.0, "outCubic"),
    ramp(IN, "alpha", 0, 1, 0.1, 0.7, "outQuad"),
])
clip("zoomout", "The old picture shrinks away into the dark, the new one settles from close up.", 1.0, [
    open_mask(),
    ramp(OUT, "scale", [1, 1], [0.4, 0.4], 0, 1.0, "outCubic"),
    ramp(OUT, "alpha", 1, 0, 0.3, 1.0, "inQuad"),
    ramp(IN, "scale", [1.7, 1.7], [1, 1], 0.35, 1.0, "outCubic"),
    ramp(IN, "alpha", 0, 1, 0.4, 1.0, "outQuad"),
])
clip("spin", "The new picture spins in from the centre, growing to full size.", 1.0, [
    open_mask(),
    ramp(IN, "rotation", -180, 0, 0, 1.0, "outCubic"),
    ramp(IN, "scale", [0.05, 0.05], [1, 1], 0, 1.0, "outCubic"),
    ramp(IN, "alpha", 0, 1, 0, 0.4, "outQuad"),
])

# Layered: the card, the page and the strips.
clip("card", "The new picture flies in as a photo card with a shadow and lands on the old one.", 1.1, [
    hold("Card", "active", True),
    hold("Veil", "active", True),
    ramp("Card", "position", [620, -1150], [0, 0], 0, 1.1, "outCubic"),
    ramp("Card", "rotation", 24, 0, 0, 1.1, "outCubic"),
    ramp("Card", "scale", [0.5, 0.5], [1, 1], 0, 1.1, "outCubic"),
    track("Veil", "color", key(0, [0, 0, 0, 0], "outQuad"), key(0.7, [0, 0, 0, 0.4]), key(1.1, [0, 0, 0, 0.4])),
])
clip("pageturn", "The old picture is turned like a page from its bottom-right corner.", 1.2, [
    open_mask(),
    hold("Flap", "active", True),
    hold(IMG1, "material", "under"),
    hold(CAP1, "material", "under"),
    hold(IMG1, "material.shape", 15),
    hold("Flap", "material", "flap"),
    ramp(IMG1, "material.progress", 0, 1, 0, 1.2, "inOutSine"),
    ramp("Flap", "material.progress", 0, 1, 0, 1.2, "inOutSine"),
], {"under": "programs/reveal.frag", "flap": "programs/flap.frag"})
strip_tracks = [hold("Strips", "active", True)]
for i in range(8):
    start = 0.07 * i
    strip_tracks.append(ramp(f"Strips/Strip{i}", "position.y", H * (1 if i % 2 == 0 else -1), 0, start, start + 0.5,
                             "outCubic"))
clip("strips", "The new picture arrives in eight strips, from above and below in turn.", 1.0, strip_tracks)


def main():
    for name in os.listdir(HERE):
        if name.endswith(".json"):
            os.remove(os.path.join(HERE, name))
    for c in clips:
        assert c["name"].isalpha() and c["name"].islower(), c["name"]
        with open(os.path.join(HERE, c["name"] + ".json"), "w") as f:
            json.dump(c, f, indent=1)
            f.write("\n")
    lines = [
        "# Transitions",
        "",
        "Every transition reveals the next picture (image slot 1) over the one on screen (slot 0) in",
        "about a second and then moves it to the front. A theme names one in its `transition` field",
        "(and per image in `masking`), a catalogue lists them in `imageTransitions`; the reserved",
        "name `none` fades each picture in instead. Names are lower case, one word.",
        "",
        "Each is an animation clip, `assets/transitions/<name>.json` (the format is described in",
        "`engine/animation/AnimationClip.h`), with the programs it uses under",
        "`assets/transitions/programs/`. `make-clips.py` in that folder writes them all.",
        "",
        "`examples/sample-catalogue.json` lists them all as a catalogue's `imageTransitions`;",
        "`examples/sample-theme.json` changes its pictures with `heart`, `pageturn` and `card`.",
        "",
        "The clips animate the slideshow's layers: `Outgoing` (slot 0 and its caption), `TransitionMask`",
        "(a mask, closed at rest) with `Incoming` (slot 1 and its caption), and the layers `Veil`,",
        "`Card`, `Strips` and `Flap` (see `system/scenes/TransitionLayers.h`). Whatever a clip moves is",
        "put back when it ends, right after its call of `Copy`.",
        "",
        "| Name | Length | What it does |",
        "|---|---|---|",
    ]
    for c in sorted(clips, key=lambda c: c["name"]):
        lines.append(f"| `{c['name']}` | {c['length']:g} s | {c['description']} |")
    lines.append("")
    os.makedirs(os.path.dirname(DOCS), exist_ok=True)
    with open(DOCS, "w") as f:
        f.write("\n".join(lines))
    print(f"{len(clips)} clips")


main()
