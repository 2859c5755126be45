#!/usr/bin/env python3
"""Draws Kelo's pictures as SVG files into desktop/resources/.

Run from anywhere: python3 scripts/draw-artwork.py. The files are kept in the
repository, so the build needs no Python; run this again after changing a
picture here and commit both.

Small pictures are drawn on the pixel grid: one-pixel lines sit on half
coordinates so that they come out sharp at their own size. The captions of
the tool bar and button bar pictures are written with the Japanese gothic
face that the installation brings.
"""

from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "desktop" / "resources"

CAPTION_FONT = "IPAGothic, IPAPGothic, sans-serif"
LATIN_FONT = "DejaVu Sans, sans-serif"

INK = "#2b2b2b"
FOLDER = "#f2c14e"
FOLDER_DARK = "#b8860b"
FOLDER_BACK = "#e0a82e"
PAPER = "#ffffff"
PAPER_EDGE = "#6b6b6b"
SCREEN = "#3b7dd8"
GREEN = "#2f9e44"
RED = "#e03131"
BLUE = "#1c7ed6"
GOLD = "#f59f00"
WOOD = "#a0522d"
WOOD_DARK = "#6b3410"
STEEL = "#ced4da"


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')


def text_width(text, size):
    """Advance of text in the fixed-pitch gothic face: full width for kanji and
    kana, half for ASCII and half-width katakana."""
    width = 0.0
    for ch in text:
        code = ord(ch)
        half = code < 0x100 or 0xFF61 <= code <= 0xFF9F
        width += size / 2 if half else size
    return width


def caption(text, width, baseline, size=10, colour=INK):
    """One line of caption centred across the picture, narrowed when it would
    not fit with a pixel to spare on each side."""
    room = width - 2
    natural = text_width(text, size)
    squeeze = min(1.0, room / natural)
    centre = width / 2
    if squeeze < 1.0:
        transform = f' transform="translate({centre} {baseline}) scale({squeeze:.3f} 1)"'
        x, y = 0, 0
    else:
        transform = ""
        x, y = centre, baseline
    return (f'<text x="{x}" y="{y}"{transform} font-family="{CAPTION_FONT}" font-size="{size}" '
            f'text-anchor="middle" fill="{colour}">{escape(text)}</text>\n')


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def letter(text, x, y, size, colour="#ffffff", weight="bold"):
    return (f'<text x="{x}" y="{y}" font-family="{LATIN_FONT}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="middle" fill="{colour}">{escape(text)}</text>\n')


# ---------------------------------------------------------------- pieces

def folder(x, y, w, h, open_=False, fill=FOLDER):
    """A folder whose body's top-left corner is at (x, y)."""
    tab = min(6, w // 3)
    back = (f'<path d="M{x + .5} {y + h - .5} V{y + 1.5} h{tab} l1 1 h{w - tab - 2} v{h - 3} Z" '
            f'fill="{FOLDER_BACK}" stroke="{FOLDER_DARK}"/>\n')
    if open_:
        front = (f'<path d="M{x + .5} {y + h - .5} L{x + 2.5} {y + 4.5} H{x + w + 1.5} '
                 f'L{x + w - .5} {y + h - .5} Z" fill="{fill}" stroke="{FOLDER_DARK}"/>\n')
    else:
        front = (f'<rect x="{x + .5}" y="{y + 3.5}" width="{w - 1}" height="{h - 4}" '
                 f'fill="{fill}" stroke="{FOLDER_DARK}"/>\n')
    return back + front


def page(x, y, w, h, lines=True):
    """A sheet of paper with a folded corner, top-left at (x, y)."""
    fold = max(3, w // 3)
    out = (f'<path d="M{x + .5} {y + .5} H{x + w - fold - .5} L{x + w - .5} {y + fold + .5} '
           f'V{y + h - .5} H{x + .5} Z" fill="{PAPER}" stroke="{PAPER_EDGE}"/>\n'
           f'<path d="M{x + w - fold - .5} {y + .5} V{y + fold + .5} H{x + w - .5}" fill="#e9ecef" '
           f'stroke="{PAPER_EDGE}"/>\n')
    if lines:
        for row in range(y + fold + 2, y + h - 2, 2):
            out += f'<path d="M{x + 2} {row + .5} H{x + w - 2}" stroke="#adb5bd"/>\n'
    return out


def star(cx, cy, outer, inner, fill=GOLD, stroke="#c77c02"):
    import math
    points = []
    for i in range(10):
        radius = outer if i % 2 == 0 else inner
        angle = -math.pi / 2 + i * math.pi / 5
        points.append(f"{cx + radius * math.cos(angle):.2f},{cy + radius * math.sin(angle):.2f}")
    return f'<polygon points="{" ".join(points)}" fill="{fill}" stroke="{stroke}" stroke-linejoin="round"/>\n'


def magnifier(cx, cy, r, handle, width=2):
    """A magnifying glass, lens centred at (cx, cy), handle to the lower right."""
    reach = r * 0.7071
    return (f'<path d="M{cx + reach:.2f} {cy + reach:.2f} l{handle} {handle}" stroke="{WOOD_DARK}" '
            f'stroke-width="{width + 1}" stroke-linecap="round"/>\n'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#d0ebff" fill-opacity="0.85" stroke="{INK}" '
            f'stroke-width="{width}"/>\n'
            f'<path d="M{cx - r * .5:.2f} {cy - r * .1:.2f} a{r * .5:.2f} {r * .5:.2f} 0 0 1 {r * .4:.2f} '
            f'{-r * .4:.2f}" fill="none" stroke="#ffffff" stroke-width="1"/>\n')


def monitor(x, y, w, h, screen=SCREEN):
    """A display on a stand; (x, y) the top-left of the casing."""
    cx = x + w / 2
    return (f'<rect x="{x + .5}" y="{y + .5}" width="{w - 1}" height="{h - 1}" rx="1.5" fill="#dee2e6" '
            f'stroke="{INK}"/>\n'
            f'<rect x="{x + 2.5}" y="{y + 2.5}" width="{w - 5}" height="{h - 5}" fill="{screen}" '
            f'stroke="#495057"/>\n'
            f'<path d="M{cx - 2} {y + h} h4 l1 3 h-6 Z" fill="#adb5bd" stroke="{INK}" stroke-width=".8"/>\n'
            f'<rect x="{cx - 6.5}" y="{y + h + 2.5}" width="13" height="2" rx="1" fill="#adb5bd" '
            f'stroke="{INK}" stroke-width=".8"/>\n')


def circular_arrows(cx, cy, r, colour=GREEN, width=2.0, head=3.0):
    """Two arrows chasing each other round a circle."""
    out = ""
    for turn in (0, 180):
        out += (f'<g transform="rotate({turn} {cx} {cy})">'
                f'<path d="M{cx - r} {cy} A{r} {r} 0 0 1 {cx + r * .7071:.2f} {cy - r * .7071:.2f}" '
                f'fill="none" stroke="{colour}" stroke-width="{width}"/>'
                f'<path d="M{cx + r * .7071 + head:.2f} {cy - r * .7071 + head * .9:.2f} '
                f'L{cx + r * .7071 - head * .2:.2f} {cy - r * .7071 - head * 1.1:.2f} '
                f'L{cx + r * .7071 - head * 1.3:.2f} {cy - r * .7071 + head * .6:.2f} Z" fill="{colour}"/>'
                f'</g>\n')
    return out


def person(cx, top, scale, shirt):
    head = 3.2 * scale
    return (f'<circle cx="{cx}" cy="{top + head}" r="{head}" fill="#ffd8a8" stroke="{INK}" stroke-width=".8"/>\n'
            f'<path d="M{cx - 5.5 * scale} {top + 2 * head + 7 * scale} '
            f'q0 {-6 * scale} {5.5 * scale} {-6 * scale} q{5.5 * scale} 0 {5.5 * scale} {6 * scale} Z" '
            f'fill="{shirt}" stroke="{INK}" stroke-width=".8"/>\n')


def gavel(scale=1.0, dx=0.0, dy=0.0, block=True):
    """An auction hammer over its sound block, drawn in a 32 by 32 box."""
    body = ""
    if block:
        body += ('<ellipse cx="20" cy="27" rx="10" ry="3" fill="#6b3410"/>\n'
                 '<rect x="10" y="22" width="20" height="5" fill="#a0522d"/>\n'
                 '<ellipse cx="20" cy="22" rx="10" ry="3" fill="#cd7f4a" stroke="#6b3410" stroke-width=".8"/>\n')
    body += ('<g transform="rotate(-40 14 13)">'
             '<rect x="12.5" y="12" width="3" height="17" rx="1.3" fill="#8b4513" stroke="#4a2208" '
             'stroke-width=".8"/>'
             '<rect x="6" y="5" width="16" height="8" rx="2" fill="#b5651d" stroke="#4a2208" stroke-width="1"/>'
             '<rect x="4" y="4" width="3.5" height="10" rx="1.2" fill="#e9b35f" stroke="#4a2208" '
             'stroke-width=".8"/>'
             '<rect x="20.5" y="4" width="3.5" height="10" rx="1.2" fill="#e9b35f" stroke="#4a2208" '
             'stroke-width=".8"/>'
             '</g>\n')
    return f'<g transform="translate({dx} {dy}) scale({scale})">\n{body}</g>\n'


def globe(cx, cy, r):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#74c0fc" stroke="#1864ab" stroke-width=".8"/>\n'
            f'<ellipse cx="{cx}" cy="{cy}" rx="{r * .45:.2f}" ry="{r}" fill="none" stroke="#1864ab" '
            f'stroke-width=".6"/>\n'
            f'<path d="M{cx - r} {cy} H{cx + r}" stroke="#1864ab" stroke-width=".6"/>\n')


def site_mark(colour, text, shape="square"):
    if shape == "diamond":
        frame = f'<path d="M8 .8 L15.2 8 L8 15.2 L.8 8 Z" fill="{colour}" stroke="#00000055"/>\n'
    else:
        frame = f'<rect x=".5" y=".5" width="15" height="15" rx="3" fill="{colour}" stroke="#00000055"/>\n'
    return svg(16, 16, frame + letter(text, 8, 12.3, 11))


def emblem(colour, dark, text):
    return svg(32, 32,
               f'<rect x="1" y="1" width="30" height="30" rx="7" fill="{colour}" stroke="{dark}" '
               f'stroke-width="2"/>\n'
               f'<path d="M4 9 Q16 1 28 9" fill="none" stroke="#ffffff" stroke-opacity=".35" '
               f'stroke-width="3" stroke-linecap="round"/>\n'
               + letter(text, 16, 24, 21))


# ---------------------------------------------------------------- the pictures

def list_pictures():
    yield "list-primary", site_mark("#e8590c", "V")
    yield "list-secondary", site_mark("#1c7ed6", "S")
    yield "list-third", site_mark("#2f9e44", "F")
    yield "list-fourth", site_mark("#7048e8", "4", shape="diamond")
    yield "list-camera", svg(16, 16,
        '<rect x="1.5" y="4.5" width="13" height="9" rx="1.5" fill="#495057" stroke="#212529"/>\n'
        '<path d="M5.5 4.5 L6.5 2.5 H9.5 L10.5 4.5" fill="#495057" stroke="#212529"/>\n'
        '<circle cx="8" cy="9" r="3" fill="#a5d8ff" stroke="#f8f9fa"/>\n'
        '<circle cx="8" cy="9" r="1.2" fill="#1864ab"/>\n'
        '<rect x="11.5" y="5.5" width="2" height="1" fill="#ffd43b"/>\n')
    yield "list-coin", svg(16, 16,
        '<circle cx="8" cy="8" r="7" fill="#fcc419" stroke="#e67700"/>\n'
        '<circle cx="8" cy="8" r="5.2" fill="none" stroke="#f08c00" stroke-width=".8"/>\n'
        '<path d="M6.5 11.5 V4.5 H8.8 A2 2 0 0 1 8.8 8.5 H6.5" fill="none" stroke="#7f4f00" stroke-width="1.6"/>\n')
    # The word NEW drawn stroke by stroke: a font this small turns to mush.
    yield "list-new", svg(16, 16,
        '<rect x=".5" y="3.5" width="15" height="9" rx="1.5" fill="#e03131" stroke="#a61e1e"/>\n'
        '<path d="M2.5 10.5 V5.5 L5.5 10.5 V5.5 M10 5.5 H7.5 V10.5 H10 M7.5 8 H9.5 '
        'M10.5 5.5 L11.5 10.5 L12.5 7.5 L13.5 10.5 L14.5 5.5" fill="none" stroke="#ffffff" '
        'stroke-width="1" stroke-linejoin="round"/>\n')
    yield "list-escrow", svg(16, 16,
        '<rect x="2.5" y="3.5" width="11" height="9" rx="2" fill="#fff3bf" stroke="#e67700"/>\n'
        '<path d="M1 2.5 H12" stroke="#1c7ed6"/>\n'
        '<path d="M15.5 2.5 L11.5 0 V5 Z" fill="#1c7ed6"/>\n'
        '<path d="M4 13.5 H15" stroke="#2f9e44"/>\n'
        '<path d="M0.5 13.5 L4.5 11 V16 Z" fill="#2f9e44"/>\n'
        + letter("¥", 8, 11.5, 9.5, colour="#7f4f00"))
    yield "list-featured", svg(16, 16,
        '<path d="M6.5 1.5 H9.5 L9 10.5 H7 Z" fill="#e03131" stroke="#a61e1e" stroke-linejoin="round"/>\n'
        '<circle cx="8" cy="13.5" r="1.8" fill="#e03131" stroke="#a61e1e"/>\n')


def tree_pictures():
    yield "tree-folder", svg(16, 16, folder(1, 2, 14, 12))
    yield "tree-folder-open", svg(16, 16, folder(0, 2, 14, 12, open_=True))
    yield "tree-page", svg(16, 16, page(2, 1, 12, 14))
    yield "tree-list", svg(16, 16, page(2, 1, 12, 14) + star(8, 9.5, 5, 2.2))
    yield "tree-favorites", svg(16, 16, page(2, 1, 12, 14, lines=False) +
        '<path d="M8 4.5 L13 9 H11.5 V13.5 H4.5 V9 H3 Z" fill="#fa5252" stroke="#a61e1e" '
        'stroke-linejoin="round"/>\n'
        '<rect x="7" y="10.5" width="2" height="3" fill="#ffffff"/>\n')
    yield "tree-my-auction", svg(16, 16, folder(0, 1, 13, 11) + globe(11, 11, 4.5))
    yield "tree-history", svg(16, 16, folder(0, 1, 13, 11) +
        '<circle cx="11" cy="11" r="4.8" fill="#ffffff" stroke="#2f9e44" stroke-width=".6"/>\n' +
        circular_arrows(11, 11, 3.2, width=1.3, head=1.8))
    yield "tree-network", svg(16, 16,
        '<path d="M4 8 V13.5 H12 V8" fill="none" stroke="#495057"/>\n'
        '<rect x=".5" y=".5" width="7" height="6" fill="#dee2e6" stroke="#343a40"/>\n'
        '<rect x="1.5" y="1.5" width="5" height="4" fill="#4dabf7"/>\n'
        '<rect x="8.5" y="3.5" width="7" height="6" fill="#dee2e6" stroke="#343a40"/>\n'
        '<rect x="9.5" y="4.5" width="5" height="4" fill="#4dabf7"/>\n'
        '<rect x="2.5" y="6.5" width="3" height="1" fill="#343a40"/>\n'
        '<rect x="10.5" y="9.5" width="3" height="1" fill="#343a40"/>\n'
        '<rect x="6.5" y="12.5" width="3" height="2" fill="#fab005" stroke="#343a40" stroke-width=".6"/>\n')


# Tool bar pictures: 32 by 44. Thirty-two pixels hold three characters of a
# caption at most, so a longer caption takes two lines; to keep the row of
# buttons even, every picture is drawn in its 32 by 30 box and shrunk into
# the top 23 pixels, and every caption starts on the same line.
TOOL_W, TOOL_H = 32, 44
TOOL_PICTURE_SCALE = 0.75
TOOL_BASELINES = (33, 43)


def tool(picture, *lines):
    left = TOOL_W * (1 - TOOL_PICTURE_SCALE) / 2
    body = f'<g transform="translate({left} 0) scale({TOOL_PICTURE_SCALE})">\n{picture}</g>\n'
    for text, baseline in zip(lines, TOOL_BASELINES):
        body += caption(text, TOOL_W, baseline)
    return svg(TOOL_W, TOOL_H, body)


def tool_pictures():
    yield "toolbar-user", tool(
        '<circle cx="16" cy="15" r="12" fill="#1c7ed6" stroke="#0b4f91" stroke-width="1.5"/>\n'
        '<circle cx="16" cy="8.5" r="2.2" fill="#ffffff"/>\n'
        '<path d="M13 12.5 H17.5 V21.5 H19.5 V23.5 H12.5 V21.5 H14.5 V14.5 H13 Z" fill="#ffffff"/>\n',
        "ユーザ")
    yield "toolbar-favorites", tool(folder(2, 5, 28, 23) + star(16, 18.5, 7.5, 3.3), "お気に", "入り")
    yield "toolbar-refresh", tool(monitor(3, 2, 26, 20) + circular_arrows(16, 12, 5, colour="#ffffff", width=1.8,
                                                                          head=2.4), "更新")
    yield "toolbar-bid", tool(monitor(3, 2, 26, 20, screen="#343a40") +
        gavel(scale=0.55, dx=7.5, dy=3.5, block=False), "入札")
    yield "toolbar-search", tool(
        '<rect x="2.5" y="3.5" width="15" height="21" rx="2" fill="#dee2e6" stroke="#343a40"/>\n'
        '<rect x="4.5" y="6.5" width="11" height="9" fill="#69db7c" stroke="#2b8a3e" stroke-width=".8"/>\n'
        '<rect x="5.5" y="18.5" width="3" height="3" fill="#868e96"/>\n'
        '<rect x="11.5" y="18.5" width="3" height="3" fill="#868e96"/>\n' +
        magnifier(17, 14, 5.5, 5) +
        '<path d="M25 25 H32 L28.5 29 Z" fill="#212529"/>\n', "商品", "検索")
    yield "toolbar-person-search", tool(person(9, 3, 1.0, "#4dabf7") + person(18, 6, 1.1, "#f783ac") +
                                        magnifier(22, 20, 4.5, 4, width=1.6), "人物", "検索")
    yield "toolbar-next", tool(page(12, 2, 17, 25) +
        '<path d="M2 12.5 H10 V8 L17 15 L10 22 V17.5 H2 Z" fill="#40c057" stroke="#2b8a3e" '
        'stroke-linejoin="round"/>\n', "次読込")
    yield "toolbar-battle", tool(
        '<g transform="rotate(45 16 15)">'
        '<path d="M14.5 -1 L16 -4 L17.5 -1 V18 H14.5 Z" fill="#e9ecef" stroke="#495057" stroke-width=".9"/>'
        '<path d="M16 -2 V17" stroke="#adb5bd" stroke-width=".7"/>'
        '<rect x="9" y="18" width="14" height="2.6" rx="1.2" fill="#f59f00" stroke="#7f4f00" '
        'stroke-width=".8"/>'
        '<rect x="14.8" y="20.6" width="2.4" height="7" fill="#862e9c" stroke="#4a154b" stroke-width=".6"/>'
        '<circle cx="16" cy="29" r="1.8" fill="#f59f00" stroke="#7f4f00" stroke-width=".6"/>'
        '</g>\n', "バトル")


# Button bar pictures: 40 by 48; the button is 47 high, so the last row stays
# empty, and a pixel of margin all round leaves the button's edge visible.
BAR_W, BAR_H, BAR_BASELINE = 40, 48, 44


def bar(picture, text):
    return svg(BAR_W, BAR_H, picture + caption(text, BAR_W, BAR_BASELINE, size=11))


def bar_pictures():
    yield "button-details", bar(page(6, 3, 20, 26) + magnifier(24, 18, 6.5, 5.5, width=2), "詳細")
    yield "button-bid-record", bar(
        '<rect x="8.5" y="4.5" width="23" height="26" rx="1.5" fill="#ffffff" stroke="#495057"/>\n'
        '<rect x="15.5" y="2.5" width="9" height="4" rx="1" fill="#adb5bd" stroke="#495057"/>\n'
        + "".join(f'<path d="M11 {y + .5} H13 M15 {y + .5} H29" stroke="{c}" stroke-width="1.6"/>\n'
                  for y, c in ((11, "#1c7ed6"), (16, "#1c7ed6"), (21, "#1c7ed6"), (26, "#e03131"))),
        "入札履歴")
    yield "button-qanda", bar(
        '<path d="M3.5 4.5 H21.5 V17.5 H10 L6 21 V17.5 H3.5 Z" fill="#d0ebff" stroke="#1864ab" '
        'stroke-linejoin="round"/>\n'
        + letter("Q", 12.5, 15, 11, colour="#1864ab") +
        '<path d="M18.5 12.5 H36.5 V25.5 H34 V29 L30 25.5 H18.5 Z" fill="#ffe8cc" stroke="#d9480f" '
        'stroke-linejoin="round"/>\n'
        + letter("A", 27.5, 23, 11, colour="#d9480f"), "Q&A")
    yield "button-bid", bar(gavel(scale=0.95, dx=3, dy=1), "入札")
    yield "button-question", bar(
        '<path d="M6.5 3.5 H33.5 V23.5 H18 L12 29 V23.5 H6.5 Z" fill="#fff3bf" stroke="#e67700" '
        'stroke-linejoin="round"/>\n'
        + letter("?", 20, 20.5, 17, colour="#e67700"), "質問")
    yield "button-refresh", bar(circular_arrows(20, 16, 10, width=3.2, head=4.5), "更新")
    yield "button-favorites", bar(star(20, 16.5, 13, 5.5), "お気に入り")


def other_pictures():
    yield "app-icon", svg(32, 32, gavel())
    yield "emblem-vanto", emblem("#e8590c", "#a63c06", "V")
    yield "emblem-sorel", emblem("#1c7ed6", "#0b4f91", "S")
    yield "emblem-ferra", emblem("#2f9e44", "#1b5e2a", "F")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for group in (list_pictures, tree_pictures, tool_pictures, bar_pictures, other_pictures):
        for name, text in group():
            (OUT / f"{name}.svg").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
