#!/usr/bin/env python3
"""Writes the vector sources of the scene's icon set.

Every button comes in three states (normal, hover, pressed); the player
buttons also in a "_dark" form for the black theme.  Glyphs are drawn on a
24 x 24 grid and scaled to the button size, so the whole set shares one
stroke weight and one set of colours.  render.sh turns the SVG files into
the PNG files the scene loads.
"""
import os

OUT = os.path.dirname(os.path.abspath(__file__))

# Colours of the states.  Mid-tones that read on the light list background
# and on the dark blue selection alike.
ICON = {"normal": "#7A8891", "hover": "#E23A40", "pressed": "#B81D22"}

# Player buttons: a round face with a glyph, per theme.
PLAYER = {
    "light": {
        "normal": ("#FFFFFF", "#C9D0D5", "#434F55"),
        "hover": ("#FFFFFF", "#EA2026", "#EA2026"),
        "pressed": ("#F4D9DA", "#B81D22", "#B81D22"),
    },
    "dark": {
        "normal": ("#3A3A3E", "#56565C", "#B0C4DE"),
        "hover": ("#3A3A3E", "#E85A5F", "#E85A5F"),
        "pressed": ("#4A2F31", "#E85A5F", "#F08A8E"),
    },
}

# Glyphs on the 24 x 24 grid.  "f" marks filled shapes, "s" stroked ones.
GLYPHS = {
    "play": [("f", "M9 6.5 L18 12 L9 17.5 Z")],
    "pause": [("f", "M7.5 6.5 h3 v11 h-3 Z M13.5 6.5 h3 v11 h-3 Z")],
    "stop": [("f", "M7 7 h10 v10 h-10 Z")],
    "next": [("f", "M6.5 6.5 L14.5 12 L6.5 17.5 Z M15 6.5 h2.5 v11 h-2.5 Z")],
    "rewind": [("f", "M6.5 6.5 h2.5 v11 h-2.5 Z M17.5 6.5 L9.5 12 L17.5 17.5 Z")],
    "itemplay": [("s", "M12 2.5 a9.5 9.5 0 1 0 0.01 0 Z"), ("f", "M9.5 7.5 L16.5 12 L9.5 16.5 Z")],
    "itemadd": [("s", "M4 6 h10 M4 11 h10 M4 16 h6 M17 12 v8 M13 16 h8")],
    "itemedit": [("s", "M4 20 L5 15.5 L15.5 5 L19 8.5 L8.5 19 Z M13.5 7 L17 10.5")],
    "itemup": [("s", "M6 15 L12 9 L18 15")],
    "itemdown": [("s", "M6 9 L12 15 L18 9")],
    "itemremove": [("s", "M6.5 6.5 L17.5 17.5 M17.5 6.5 L6.5 17.5")],
    "plus": [("s", "M12 5 v14 M5 12 h14")],
    "minus": [("s", "M5 12 h14")],
    "left": [("s", "M14.5 5.5 L8 12 L14.5 18.5")],
    "right": [("s", "M9.5 5.5 L16 12 L9.5 18.5")],
    "collapse": [("f", "M5 8 h14 L12 17 Z")],
    "expand": [("f", "M8 5 v14 L17 12 Z")],
    "favadd": [("s", "M11 3.5 L13.4 8.6 L19 9.2 L14.8 13 L16 18.5 L11 15.7 L6 18.5 L7.2 13 L3 9.2 L8.6 8.6 Z"),
               ("s", "M19.5 15 v7 M16 18.5 h7")],
    "favremove": [("f", "M11 3.5 L13.4 8.6 L19 9.2 L14.8 13 L16 18.5 L11 15.7 L6 18.5 L7.2 13 L3 9.2 L8.6 8.6 Z"),
                  ("s", "M16 19.5 h7")],
    "favopen": [("s", "M12 4 a4 4 0 1 0 0.01 0 Z M4.5 20.5 c0.5 -4.5 3.5 -7 7.5 -7 s7 2.5 7.5 7")],
    "favback": [("s", "M19 12 H5.5 M11 6 L5 12 L11 18")],
    "useradd": [("s", "M10 4 a4 4 0 1 0 0.01 0 Z M3 20.5 c0.5 -4.5 3 -7 7 -7 c1.5 0 2.8 0.4 3.8 1 M18.5 13 v8 M14.5 17 h8")],
    "mcplaybutton": [("f", "M8.5 5.5 L18.5 12 L8.5 18.5 Z")],
    "mcpausebutton": [("f", "M7 5.5 h3.5 v13 h-3.5 Z M13.5 5.5 h3.5 v13 h-3.5 Z")],
    "mcstopbutton": [("f", "M6.5 6.5 h11 v11 h-11 Z")],
    "addfolder": [("s", "M2.5 6 h6.5 l2 2.5 h9 v10.5 h-17.5 Z M15 11 v6 M12 14 h6")],
    "addfiles": [("s", "M5 2.5 h9 l5 5 v14 h-14 Z M14 2.5 v5 h5 M12 11 v7 M8.5 14.5 h7")],
    "comment_plus": [("s", "M5 12.5 L10 17.5 L19 7")],
    "comment_cancel": [("s", "M6.5 6.5 L17.5 17.5 M17.5 6.5 L6.5 17.5")],
    "window_settings": [("gear", "")],
}

SIZES = {
    "itemplay": 20, "itemadd": 20, "itemedit": 18, "itemup": 18, "itemdown": 18,
    "itemremove": 16, "plus": 12, "minus": 12, "left": 12, "right": 12,
    "collapse": 12, "expand": 12, "favadd": 20, "favremove": 20, "favopen": 18,
    "favback": 18, "useradd": 18, "mcplaybutton": 24, "mcpausebutton": 24,
    "mcstopbutton": 24, "addfolder": 22, "addfiles": 22, "comment_plus": 14,
    "comment_cancel": 14, "window_settings": 26,
}

PLAYER_BUTTONS = ["play", "pause", "stop", "next", "rewind"]
PLAYER_SIZE = 38


def svg(width, height, body, view=None):
    view = view or "0 0 %d %d" % (width, height)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">\n%s\n</svg>\n'
            % (width, height, view, body))


def gear(colour):
    """A gear: eight teeth around a ring."""
    import math
    points = []
    for i in range(16):
        angle = math.pi * 2 * i / 16 - math.pi / 16
        r = 10.5 if i % 2 == 0 else 7.8
        for da in (-0.17, 0.17):
            a = angle + da
            points.append("%.2f %.2f" % (12 + r * math.cos(a), 12 + r * math.sin(a)))
    path = "M" + " L".join(points) + " Z M12 8.6 a3.4 3.4 0 1 0 0.01 0 Z"
    return '<path d="%s" fill="%s" fill-rule="evenodd"/>' % (path, colour)


def glyph(name, colour, stroke=2.0):
    parts = []
    for kind, d in GLYPHS[name]:
        if kind == "f":
            parts.append('<path d="%s" fill="%s"/>' % (d, colour))
        elif kind == "s":
            parts.append('<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" '
                         'stroke-linecap="round" stroke-linejoin="round"/>' % (d, colour, stroke))
        else:
            parts.append(gear(colour))
    return "\n".join(parts)


def write(name, text):
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)


def icon_buttons():
    for name, size in SIZES.items():
        stroke = 2.4 if size <= 14 else 2.0
        for state, colour in ICON.items():
            body = glyph(name, colour, stroke)
            if state == "pressed":
                # A pressed button sits a little deeper.
                body = '<g transform="translate(0 0.6)">%s</g>' % body
            write("%s_%s" % (name, state), svg(size, size, body, "0 0 24 24"))


def player_buttons():
    for theme, states in PLAYER.items():
        suffix = "_dark" if theme == "dark" else ""
        for name in PLAYER_BUTTONS:
            for state, (face, ring, mark) in states.items():
                body = ('<circle cx="19" cy="19" r="17.5" fill="%s" stroke="%s" stroke-width="1.5"/>\n'
                        '<g transform="translate(7 7)">%s</g>' % (face, ring, glyph(name, mark)))
                write("%s%s_%s" % (name, suffix, state), svg(PLAYER_SIZE, PLAYER_SIZE, body))


def badge(name, text, colour, width=32):
    body = ('<rect x="0.5" y="0.5" width="%d" height="13" rx="3" fill="%s"/>\n'
            '<text x="%g" y="10.5" font-family="DejaVu Sans" font-weight="bold" font-size="9" '
            'fill="#FFFFFF" text-anchor="middle">%s</text>' % (width - 1, colour, width / 2.0, text))
    write(name, svg(width, 14, body))


def single_images():
    write("combobox_arrow", svg(10, 6, '<path d="M0.5 0.5 h9 L5 5.5 Z" fill="#7A8891"/>'))
    speaker = "M3 9 h4 l5 -4.5 v15 l-5 -4.5 h-4 Z"
    write("volumemin", svg(16, 16, '<path d="%s" fill="#7A8891"/>' % speaker, "0 0 24 24"))
    write("volumemax", svg(16, 16,
          '<path d="%s" fill="#7A8891"/><path d="M15.5 8.5 q2 3.5 0 7 M18.5 6 q4 6 0 12" '
          'fill="none" stroke="#7A8891" stroke-width="2" stroke-linecap="round"/>' % speaker,
          "0 0 24 24"))
    write("backvocalnormal", svg(16, 16,
          '<path d="M9.5 2.5 a3.5 3.5 0 0 1 3.5 3.5 v5 a3.5 3.5 0 0 1 -7 0 v-5 a3.5 3.5 0 0 1 3.5 -3.5 Z" '
          'fill="#7A8891"/><path d="M4 10.5 a5.5 5.5 0 0 0 11 0 M9.5 16 v5 M6 21.5 h7" fill="none" '
          'stroke="#7A8891" stroke-width="2" stroke-linecap="round"/>'
          '<circle cx="19" cy="6" r="3" fill="#E23A40"/>', "0 0 24 24"))
    badge("icon_mp3", "LIVE", "#3F7FBF")
    badge("icon_midi", "MIDI", "#4E9A5B")
    badge("icon_wav", "WAV", "#8E5BB5")
    write("logo", svg(80, 40,
          '<path d="M4 7.5 a5.5 5.5 0 0 1 5.5 5.5 v5 a5.5 5.5 0 0 1 -11 0 v-5 a5.5 5.5 0 0 1 5.5 -5.5 Z" '
          'transform="translate(5 0)" fill="#E23A40"/>\n'
          '<path d="M2 17 a7 7 0 0 0 14 0 M9 24.5 v5 M5.5 30 h7" fill="none" stroke="#E23A40" '
          'stroke-width="2" stroke-linecap="round"/>\n'
          '<text x="21" y="23" font-family="DejaVu Sans" font-weight="bold" font-size="20" '
          'letter-spacing="0.5" fill="#E23A40">VYN</text>\n'
          '<text x="21.5" y="33" font-family="DejaVu Sans" font-size="7.6" letter-spacing="0.9" '
          'fill="#7F8A90">MANAGER</text>'))
    write("app", svg(256, 256,
          '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
          '<stop offset="0" stop-color="#F0474D"/><stop offset="1" stop-color="#B81D22"/>'
          '</linearGradient></defs>\n'
          '<rect x="8" y="8" width="240" height="240" rx="48" fill="url(#g)"/>\n'
          '<path d="M128 44 a30 30 0 0 1 30 30 v50 a30 30 0 0 1 -60 0 v-50 a30 30 0 0 1 30 -30 Z" '
          'fill="#FFFFFF"/>\n'
          '<path d="M78 118 a50 50 0 0 0 100 0 M128 168 v32 M96 206 h64" fill="none" '
          'stroke="#FFFFFF" stroke-width="14" stroke-linecap="round"/>'))


if __name__ == "__main__":
    icon_buttons()
    player_buttons()
    single_images()
