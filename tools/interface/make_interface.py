#!/usr/bin/env python3
"""Writes the interface templates content/templates/MainParent.json and EventSystem.json,
the star image of the win page (content/textures/ui/star.png) and the garage's bike
pictures (content/textures/garage/, copied from the models' previews in docs/models)
and the lobby's race-track pictures (content/textures/lobby/).

The interface is one canvas laid out for 1920 x 1080 (x right, y up from the bottom-left;
a widget's position is its centre). Pages are children of the canvas, drawn back to front
in child order. Run this after changing the layout or a level's coins and commit the
outputs (a test regenerates them with --out and compares):

    python3 tools/interface/make_interface.py [--out CONTENT_DIR]
"""
import argparse
import importlib.util
import json
import math
import os
import shutil
import struct
import zlib

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
W, H = 1920, 1080
CX, CY = W / 2, H / 2
# Buttons of the level grid; the menu shows those whose level is in the build list.
LEVELS = 48


def plan_coins(text):
    """The coins a track plan places: its `coins N` lines, those inside `repeat K` ... `end`
    counted K times over (as tools/trackgen unrolls them)."""
    totals = [0]
    times = [1]
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] == "repeat":
            totals.append(0)
            times.append(int(words[1]))
        elif words[0] == "end":
            inner = totals.pop() * times.pop()
            totals[-1] += inner
        elif words[0] == "coins":
            totals[-1] += int(words[1])
    return totals[0]


def coins_per_level():
    """Coins placed in each level, counted from the track plans of the build list's levels
    (a level with no plan yet counts 15)."""
    with open(os.path.join(CONTENT, "scenes", "build.json")) as f:
        scenes = json.load(f)["scenes"]
    counts = []
    for n in range(1, LEVELS + 1):
        plan = os.path.join(CONTENT, "levels", "Level%d.track" % n)
        if "Level%d" % n in scenes and os.path.exists(plan):
            with open(plan) as f:
                counts.append(plan_coins(f.read()))
        else:
            counts.append(15)
    return counts


COINS_PER_LEVEL = coins_per_level()
# The score above which the first star lights; the second and third light 500 and 1000
# above it. A coin scores 100 (tools/bike/make_bike.py) and a flip 200, so with C the
# points of every coin a level places:
#   one star   above C - 1000: a finish that picks up the coins on its way (all but nine);
#   two stars  above C - 500: most of the coins (all but four), or fewer and a flip;
#   three      above C: every coin is not enough on its own; it takes the coins and a
#              stunt on top (a flip or a jump's air time), or flips for missed coins.
# Where the first bike cannot take every coin (coin arcs set higher over a kicker than it
# flies) and the ride finder's three-star search (tools/ridescript/find-rides.sh) proves
# no ride above C, the thresholds come from the best ride it proves there, S (the score
# its tests/drive/rides/LevelN_3star.drive checks): three stars above S rounded down to
# tens (less ten when S is whole tens), so that ride lights three; the first and second
# 1000 and 500 under that. The level's plain ride (no stunts) stays under the third.
PROVEN_BEST = {}


def min_score(n, coins):
    everything = 100 * coins - 1000
    if n not in PROVEN_BEST:
        return everything
    return min(everything, 10 * ((PROVEN_BEST[n] - 1) // 10) - 1000)


MIN_SCORE = [min_score(n, c) for n, c in enumerate(COINS_PER_LEVEL, start=1)]
# Checkpoint marks the progress bar holds; a level shows one per checkpoint.
TRACK_MARKS = 4
CAR_PRICE = [500, 1200, 2500]
# The win page's bonus lines: the first win and three stars.
WIN_BONUS_LINES = 4

UI = "MainParent/"  # references are paths inside this template
# The world-record board page: rows a column, two columns (the top 20 and five around the player).
RECORD_ROWS_PER_COLUMN = 13

# Palette
NIGHT = "#0f1b2d"
PANEL = "#1b2d47e6"
ORANGE = "#ff8c1a"
GREEN = "#2fb457"
RED = "#d64541"
BLUE = "#2f80d1"
GREY = "#5b6b80"
GOLD = "#ffc83c"
WHITE = "#ffffff"
WORLD_RANK = "#bfe9ff"  # the level grid's world-rank line, apart from the gold best score


STAR_TEXTURE = "textures/ui/star.png"


def star_png(path, size=128):
    """A white five-pointed star on a clear ground (tinted by the images that use it),
    its edges smoothed by sampling each pixel 4 x 4 times; written without any image library."""
    points = []
    for k in range(10):
        r = 0.48 if k % 2 == 0 else 0.2
        a = math.pi / 2 + k * math.pi / 5
        points.append((0.5 + r * math.cos(a), 0.52 - r * math.sin(a)))

    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    rows = b""
    for py in range(size):
        row = b"\x00"
        for px in range(size):
            cover = sum(inside((px + (i + 0.5) / 4) / size, (py + (j + 0.5) / 4) / size)
                        for i in range(4) for j in range(4))
            row += bytes((255, 255, 255, round(255 * cover / 16)))
        rows += row

    write_png(path, size, size, rows)


def write_png(path, width, height, rows):
    """Writes RGBA rows (each led by its filter byte) as a PNG, without any image library."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def obj(name, pos=None, components=None, children=None, active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = [pos[0], pos[1], 0]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def bind(handler, target="MainParent", type_="UIManager1"):
    return {"object": target, "type": type_, "handler": handler}


def label(name, pos, text, size=(600, 90), font=48, color=WHITE, align="center"):
    return obj(name, pos, [{"type": "TextLabel", "size": list(size), "text": text, "fontSize": font,
                            "color": color, "align": align}])


def image(name, pos, size, color, active=True, children=None):
    return obj(name, pos, [{"type": "Image", "size": list(size), "color": color}], children, active)


def button(name, pos, text, handler=None, size=(420, 120), color=ORANGE, font=52, extra=None, tween=None,
           down=None, up=None, key=None):
    comp = {"type": "Button", "size": list(size), "color": color}
    if handler:
        comp["onClick"] = bind(handler) if isinstance(handler, str) else handler
    if down:
        comp["onPointerDown"] = bind(down)
    if up:
        comp["onPointerUp"] = bind(up)
    if key:
        comp["shortcutKey"] = key
    comps = [comp]
    if tween:
        comps.append(tween)
    comps += extra or []
    kids = [obj("Label", None, [{"type": "TextLabel", "size": list(size), "text": text, "fontSize": font,
                                 "color": WHITE}])] if text else []
    return obj(name, pos, comps, kids)


def toggle(name, pos, text, handler, on=False):
    return obj(name, pos, [{"type": "Toggle", "size": [90, 90], "isOn": on, "color": "#e8eef5",
                            "checkColor": GREEN, "onChange": bind(handler)}],
               [label("Caption", (300, 0), text, size=(420, 90), font=44, align="left")])


def position_tween(frm, to, duration=0.45):
    return {"type": "PositionTween", "from": [frm[0], frm[1], 0], "to": [to[0], to[1], 0], "duration": duration}


def hidden(o):
    """The object as the page first holds it: inactive until the game shows it."""
    o["active"] = False
    return o


def popping(o, duration=0.25):
    """A label that pops up from nothing with its scale tween and shrinks away in reverse."""
    o["components"].append({"type": "ScaleTween", "from": [0, 0, 0], "to": [1, 1, 1], "duration": duration})
    return o


def home_page():
    # The home buttons slide in from the left, one after another (delays set by OnBack).
    def slide(y):
        return position_tween((-400, y), (CX, y))
    home = obj("Home", None, None, [
        label("Title", (CX, 900), "STUNTLINE", size=(1200, 200), font=150, color=GOLD),
        label("Subtitle", (CX, 790), "ride  flip  land", size=(900, 80), font=48, color="#9fb6d4"),
        button("Play", (CX, 600), "PLAY", "OnPlay", size=(520, 150), color=GREEN, font=72, tween=slide(600)),
        button("Settings", (CX, 440), "SETTINGS", "OnSetting", color=BLUE, tween=slide(440)),
        button("Garage", (CX, 290), "GARAGE", "OnupGrade", color=ORANGE, tween=slide(290)),
        button("Multiplayer", (1620, 150), "RACE ONLINE", "multiPlayer", size=(420, 110), color=RED, font=44),
        button("RateUs", (300, 150), "RATE US", "OnclickRateUs", size=(320, 110), color=GREY, font=44),
        # Why the store page did not open, when it did not (written by OnclickRateUs).
        label("RateUsMessage", (CX, 50), "", size=(1800, 56), font=34, color=GOLD),
        button("Info", (1820, 860), "i", bind("OnClickInfo", type_="ShowInfo"), size=(90, 90), color=GREY,
               font=56),
        image("CoinsBox", (250, 1000), (420, 90), PANEL, children=[
            label("CoinsLabel", (0, 0), "Coins:0", size=(400, 90), font=48, color=GOLD)]),
        image("ScoreBox", (1670, 1000), (420, 90), PANEL, children=[
            label("ScoreLabel", (0, 0), "Score:0", size=(400, 90), font=48, color=WHITE)]),
    ])
    setting = obj("Setting", None, None, [
        image("SettingsCard", (CX, 590), (1000, 780), PANEL),
        label("SettingsTitle", (CX, 905), "SETTINGS", size=(800, 110), font=80, color=GOLD),
        label("SoundCaption", (CX - 300, 800), "Sound", size=(300, 80), font=52, align="left"),
        toggle("ON", (CX - 300, 715), "ON", "OnSoundOnOff", on=True),
        toggle("OFF", (CX + 160, 715), "OFF", "OnSoundOnOff"),
        label("ControlsCaption", (CX - 300, 615), "Controls", size=(300, 80), font=52, align="left"),
        toggle("UI Controls", (CX - 300, 530), "On-screen buttons", "TouchControls"),
        toggle("Tilt Controls", (CX - 300, 430), "Tilt the device", "TouchControls"),
        # Which best run rides along as the ghost.
        label("GhostCaption", (CX - 300, 340), "Ghost", size=(300, 80), font=52, align="left"),
        toggle("GhostScore", (CX - 300, 255), "Best score", "OnGhostChoice", on=True),
        toggle("GhostTime", (CX + 160, 255), "Best time", "OnGhostChoice"),
        button("SettingsBack", (CX, 115), "BACK", "OnSettingBack", size=(360, 110), color=GREY),
    ], active=False)
    return obj("HomePanel", (CX, CY), [position_tween((CX, CY), (CX - W, CY))],
               [obj("Offset", (-CX, -CY), None, [home, setting, about_page()])])


# The about page's keys, as the game reads them (src/bike/RiderInput, the menu's restart and
# watch keys, the window's F11).
ABOUT_CONTROLS = [
    ("Up / Down", "throttle / brake"),
    ("Left / Right", "lean back / lean forward"),
    ("Escape", "pause, and again to go on;"),
    ("", "in the menu, quit the game"),
    ("R", "start the level again at once"),
    ("F", "fast forward a run watched again"),
    ("F11", "fullscreen on or off"),
    ("Mouse", "clicks the menu and holds the"),
    ("", "on-screen buttons"),
    ("Tilt riding", "Left / Right tilt; hold the mouse"),
    ("", "on the right half to throttle,"),
    ("", "on the left half to brake"),
    ("Controller", "X throttles, B brakes, Y restarts"),
]
# What the game is built with and under which licence each is used, as their Debian
# packages' copyright files (/usr/share/doc/PACKAGE/copyright) give it.
ABOUT_LIBRARIES = [
    ("Bullet Physics", "zlib"),
    ("SDL2", "zlib"),
    ("SDL2_ttf", "zlib"),
    ("FreeType", "FreeType License (FTL)"),
    ("OpenAL Soft", "GNU LGPL 2 or later"),
    ("ENet", "MIT"),
    ("SQLite", "public domain"),
    ("JSON for Modern C++", "MIT"),
    ("GLM", "MIT"),
    ("stb", "public domain or MIT"),
    ("TinyGLTF", "MIT; a part Boost 1.0"),
    ("hiredis", "BSD 3-clause"),
    ("meshoptimizer", "MIT"),
    ("DejaVu fonts", "Bitstream Vera licence"),
]


def about_page():
    """The home page's "i": the game's version (filled in by ShowInfo), the controls, and
    the libraries the game uses with their licences; BACK returns to the home page."""
    left, right, top, pitch = 250, 1010, 755, 42
    controls = []
    for k, (key, what) in enumerate(ABOUT_CONTROLS):
        y = top - k * pitch
        controls.append(label("ControlKey%d" % (k + 1), (left + 110, y), key, size=(220, 40), font=30, color=GOLD,
                              align="left"))
        controls.append(label("ControlWhat%d" % (k + 1), (left + 230 + 250, y), what, size=(500, 40), font=26,
                              align="left"))
    libraries = []
    for k, (name, licence) in enumerate(ABOUT_LIBRARIES):
        y = top - k * 38
        libraries.append(label("Library%d" % (k + 1), (right + 160, y), name, size=(320, 36), font=28,
                               color="#9fb6d4", align="left"))
        libraries.append(label("Licence%d" % (k + 1), (right + 330 + 190, y), licence, size=(380, 36), font=26,
                               align="left"))
    return obj("About", None, None, [
        image("AboutCard", (CX, 560), (1560, 900), PANEL),
        label("AboutTitle", (CX, 950), "STUNTLINE", size=(800, 100), font=76, color=GOLD),
        label("AboutVersion", (CX, 870), "", size=(600, 50), font=34, color="#9fb6d4"),
        label("ControlsHeading", (left + 300, 808), "CONTROLS", size=(600, 50), font=36, color=WHITE,
              align="left"),
        label("LibrariesHeading", (right + 330, 808), "BUILT WITH", size=(660, 50), font=36, color=WHITE,
              align="left"),
    ] + controls + libraries + [
        button("AboutBack", (CX, 170), "BACK", bind("OnAboutBack", type_="ShowInfo"), size=(360, 100), color=GREY,
               font=48),
    ], active=False)


# The level grid: one page a chapter, exactly as wide as the viewport between the arrows,
# so an arrow press turns to the next chapter. A page holds the chapter's card on its left
# (its name, a picture of its world and its levels' range) and its eight levels in
# CHAPTER_COLUMNS x GRID_ROWS buttons, the numbers running along each row (1 to 4 on the
# first one, 5 to 8 under it).
GRID_COLUMNS, GRID_ROWS = 6, 2  # column slots a page: the card takes the first two
CHAPTER_COLUMNS = 4
GRID_PITCH = 256  # canvas units from one column to the next; a button is 220 wide
GRID_PAGE = GRID_COLUMNS * GRID_PITCH
CHAPTER_LEVELS = CHAPTER_COLUMNS * GRID_ROWS
# Each chapter's name on its card and its world's picture (tools/gallery/chapter_picture.py
# cuts it from the world's frame in docs/worlds); its levels' plans name that world.
CHAPTERS = [("MEADOW", "meadow"), ("QUARRY", "quarry"), ("RED CANYON", "canyon"), ("HARBOUR", "harbour"),
            ("MOUNTAIN PASS", "pass"), ("NIGHT YARD", "yard")]
GRID_PAGES = -(-LEVELS // CHAPTER_LEVELS)
CHAPTER_PICTURE = (456, 256)  # the card's picture, in the frames' 16:9


def chapter_picture(world):
    return "textures/ui/chapters/%s.png" % world


def chapter_card(k, name, world):
    first, last = k * CHAPTER_LEVELS + 1, min(LEVELS, (k + 1) * CHAPTER_LEVELS)
    picture = image("Picture", (0, 10), CHAPTER_PICTURE, WHITE)
    picture["components"][0]["texture"] = chapter_picture(world)
    return obj("Chapter%d" % (k + 1), (k * GRID_PAGE + GRID_PITCH, 295), None, [
        image("Frame", (0, 10), (CHAPTER_PICTURE[0] + 12, CHAPTER_PICTURE[1] + 12), "#0b1422ff"),
        picture,
        label("Name", (0, 205), name, size=(480, 70), font=50, color=GOLD),
        label("Range", (0, -170), "LEVELS %d - %d" % (first, last), size=(480, 50), font=32, color="#d8e6f5"),
    ])


def level_page():
    rows_y = (430, 160)  # relative to the grid's bottom-left
    buttons = []
    for n in range(1, LEVELS + 1):
        i = n - 1
        page, row, column = i // CHAPTER_LEVELS, (i // CHAPTER_COLUMNS) % GRID_ROWS, i % CHAPTER_COLUMNS
        x = page * GRID_PAGE + GRID_PITCH / 2 + (GRID_COLUMNS - CHAPTER_COLUMNS + column) * GRID_PITCH
        y = rows_y[row]
        # Named apart from the win page's Star1..Star3, which drive scripts reach by bare name.
        stars = [image("LevelStar%d" % k, (-50 + 50 * (k - 1), -88), (40, 40), GOLD, active=False) for k in (1, 2, 3)]
        for s in stars:  # drawn as stars, as the win page draws its own
            s["components"][0]["texture"] = STAR_TEXTURE
        path = UI + "MainPanel/LevelPanel/Offset/LevelScrollView/Grid/Level%d" % n
        buttons.append(obj("Level%d" % n, (x, y), [
            {"type": "Button", "size": [220, 220], "color": BLUE, "onClick": bind("OnLevelSelect")},
            {"type": "LevelEditor", "levelNumber": path + "/Number", "levelLock": path + "/Lock",
             "stars": [path + "/LevelStar1", path + "/LevelStar2", path + "/LevelStar3"],
             "bestTime": path + "/BestTime", "bestScore": path + "/BestScore", "worldRank": path + "/WorldRank"},
        ], [
            label("Number", (0, 34), str(n), size=(220, 72), font=68),
            # A locked level keeps its number in view: the lock dims the button and hangs a
            # padlock in its top right corner.
            image("Lock", (0, 0), (220, 220), "#1b2a40b0", children=[
                image("Shackle", (72, 78), (36, 34), "#8796aa"),
                image("ShackleHole", (72, 74), (20, 26), "#1b2a40ff"),
                image("LockBody", (72, 56), (52, 38), "#c9d3df")]),
            # The level's best time along the top and best score under the number, once won
            # (after the lock: the lock is the button's second child); under the score the
            # player's world rank and the record, "#3 · 2241" (GridRecords fills it).
            label("BestTime", (0, 88), "", size=(210, 34), font=30, color="#d8e6f5"),
            label("BestScore", (0, -18), "", size=(210, 30), font=26, color=GOLD),
            label("WorldRank", (0, -50), "", size=(210, 30), font=24, color=WORLD_RANK),
        ] + stars))
    content_length = GRID_PAGES * GRID_PAGE
    grid_path = UI + "MainPanel/LevelPanel/Offset/LevelScrollView/Grid"
    cards = [chapter_card(k, name, world) for k, (name, world) in enumerate(CHAPTERS[:GRID_PAGES])]
    view = obj("LevelScrollView", (CX, 560), [
        {"type": "ScrollView", "size": [GRID_PAGE, 620], "content": grid_path,
         "scrollbar": UI + "MainPanel/LevelPanel/Offset/LevelScrollbar", "contentLength": content_length,
         "color": "#0b1422a0"}],
        [obj("Grid", (-GRID_PAGE / 2, -310), None, buttons + cards)])
    page = [
        label("LevelsTitle", (CX, 960), "SELECT LEVEL", size=(1000, 120), font=84, color=GOLD),
        view,
        obj("LevelScrollbar", (CX, 200), [{"type": "Scrollbar", "size": [GRID_PAGE, 36], "value": 0,
                                           "handleSize": 1 / GRID_PAGES, "color": "#22344ecc", "handleColor": ORANGE}]),
        button("LeftArrow", (110, 560), "<", "OnLeftArrow", size=(120, 220), color=ORANGE, font=96),
        button("RightArrow", (1810, 560), ">", "OnRightArrow", size=(120, 220), color=ORANGE, font=96),
        button("LevelsBack", (200, 90), "BACK", "OnBack", size=(300, 100), color=GREY, font=48),
    ]
    return obj("LevelPanel", (CX, CY), [position_tween((CX + W, CY), (CX, CY))],
               [obj("Offset", (-CX, -CY), None, page)], active=False)


# The garage's bikes, in bike-number order: name, a line of character, colour of the name.
# The pictures are the models' previews (tools/models/render_previews.py writes them to
# docs/models), copied under content/ for the interface to draw.
GARAGE_BIKES = [
    ("RED ROCKET", ("A light, forgiving dirt bike.", "The one every rider starts on."), "#ff6b5e"),
    ("BLUE BOLT", ("Long forks and a gold stripe.", "Made for big air over the ramps."), "#6fb4ff"),
    ("GREEN VIPER", ("Low and mean, with gold rims.", "It bites through the corners."), "#5fe07f"),
    ("TIGER CHOPPER", ("A chopper in tiger stripes,", "backrest and all. Pure style."), GOLD),
]
# The select label's red for a price the coins do not cover (src/ui/GarageColors.hpp).
TOO_FEW_COINS_RED = "#ff4d4d"
BIKE_SPACING = 1000  # local x between neighbouring models; the garage slides them by it
SHOWROOM = (740, 590, 960, 560)  # centre x, centre y, width, height: the window on the models
STAGE = "#bcc2c7"  # the previews' own background, so a picture fills the window edge to edge


def bike_handling():
    """Each garage bike's handling as tools/bike/make_bike.py writes it to the bike's file,
    with the ranges the game allows: the bars of the garage cards."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bike", "make_bike.py")
    found = importlib.util.spec_from_file_location("make_bike", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.HANDLING, module.HANDLING_RANGE


# The handling bars of a garage card, top to bottom: caption and the value it shows. A
# bar's fill spans the value's allowed range; WEIGHT fills with the frame's mass.
HANDLING_BARS = [("SPEED", "topSpeed"), ("AIR SPIN", "inAirRotation"), ("WHEELIE", "wheelieStrength"),
                 ("WEIGHT", "mass"), ("SUSPENSION", "suspension")]


def handling_bars(handling, ranges, color):
    rows = []
    for i, (caption, field) in enumerate(HANDLING_BARS):
        lo, hi = ranges[field]
        y = 20 - 38 * i
        rows.append(obj("Handling" + caption.title().replace(" ", ""), None, None, [
            label("Caption", (-125, y), caption, size=(190, 36), font=24, color="#9fb6d4", align="left"),
            obj("Bar", (95, y), [{"type": "Slider", "size": [230, 16], "interactable": False, "blocksPointer": False,
                                  "value": round((handling[field] - lo) / (hi - lo), 4),
                                  "color": "#3a5070", "fillColor": color, "handleColor": "#00000000"}]),
        ]))
    return rows


def bike_picture(k):
    return "textures/garage/bike%d.png" % k


def bike_pictures(out):
    """Copies the models' previews to where the garage draws them from."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "models")
    for k in range(len(GARAGE_BIKES)):
        target = os.path.join(out, bike_picture(k))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(source, "bike%d.png" % k), target)


def garage_page():
    sx, sy, sw, sh = SHOWROOM
    # Bike k stands BIKE_SPACING x k to the left of bike 0; the window clips all but the one in view.
    bikes = [obj("Bike%d" % k, (-BIKE_SPACING * k, 0), [{"type": "Image", "size": [864, 540], "color": WHITE,
                                                        "texture": bike_picture(k)}])
             for k in range(len(GARAGE_BIKES))]
    showroom = obj("Showroom", (sx, sy), [{"type": "ScrollView", "size": [sw, sh], "color": STAGE,
                                           "interactable": False}],
                   [obj("Bikes", (0, 0), None, bikes)])
    details = []
    handling, ranges = bike_handling()
    for k, (name, lines, color) in enumerate(GARAGE_BIKES):
        # What the game writes when the garage opens: OWNED for the free first bike and for
        # every bike bought, the price for the others.
        price = "OWNED" if k == 0 else "%d COINS" % CAR_PRICE[k - 1]
        details.append(image("Details%d" % k, (1640, sy), (480, sh), PANEL, active=False, children=[
            label("BikeNumber", (0, 240), "BIKE %d OF %d" % (k + 1, len(GARAGE_BIKES)), size=(440, 40), font=28,
                  color="#9fb6d4"),
            label("BikeName", (0, 185), name, size=(460, 70), font=52, color=color),
            image("Rule", (0, 143), (380, 6), color),
            label("Character1", (0, 110), lines[0], size=(460, 40), font=26, color="#e3e9f1"),
            label("Character2", (0, 75), lines[1], size=(460, 40), font=26, color="#e3e9f1"),
        ] + handling_bars(handling[k], ranges, color) + [
            label("PriceCaption", (0, -180), "PRICE", size=(440, 40), font=26, color="#9fb6d4"),
            label("Price", (0, -230), price, size=(440, 70), font=50, color=GOLD),
        ]))
    return obj("BikeSelectionPanel", None, None, [
        image("GarageBackground", (CX, CY), (W, H), NIGHT),
        image("GarageGlow", (CX, 800), (W, 560), "#152a47"),
        image("GarageFloor", (CX, 60), (W, 120), "#1c3324"),
        label("GarageTitle", (CX, 985), "GARAGE", size=(800, 110), font=80, color=GOLD),
        image("GarageCoinsBox", (250, 1000), (420, 90), PANEL, children=[
            label("GarageCoins", (0, 0), "Coins:0", size=(400, 90), font=48, color=GOLD)]),
        label("GarageHint", (CX, 905), "Pick your ride. Coins from finished levels buy new bikes.", size=(1400, 60),
              font=36, color="#9fb6d4"),
        image("ShowroomFrame", (sx, sy), (sw + 24, sh + 24), ORANGE),
        showroom,
        obj("BikeDetails", None, None, details),
        button("BikeLeft", (sx - sw / 2 - 80, sy), "<", "OnLeftArrowBike", size=(120, 220), font=96),
        button("BikeRight", (sx + sw / 2 + 80, sy), ">", "OnRightArrowBike", size=(120, 220), font=96),
        button("SelectBike", (sx, 200), None, "OnSelectBike", size=(480, 130), color="#24384f"),
        label("SelectText", (sx, 200), "Select", size=(480, 130), font=60),
        # Why a press of the price bought nothing, beside it, in the price's red.
        label("GarageMessage", (1430, 200), "", size=(880, 90), font=44, color=TOO_FEW_COINS_RED),
        button("GarageBack", (200, 90), "BACK", "onBikeSelectionBack", size=(300, 100), color=GREY, font=48),
    ], active=False)


# The race tracks the lobby draws from (scenes "LvlMultiplayer" + n) and their pictures.
RACE_TRACKS = [1, 2, 3]
LOBBY = UI + "Lobby"  # the lobby's own object, outside the pages so it outlives them
LOBBY_PAGE = UI + "MainPanel/MultiplayerPanel/"
# Each race track's picture: sky, ground and ramp colours, and where its ramps stand
# (x of the foot as a share of the width, length and height in pixels).
TRACK_LOOKS = {
    1: ("#7ec8f0", "#5c9a3c", "#c8823c", [(0.12, 70, 40), (0.45, 90, 70), (0.75, 60, 45)]),
    2: ("#f4b36a", "#b98a4e", "#7d5a3a", [(0.08, 50, 30), (0.3, 110, 95), (0.62, 50, 55), (0.82, 70, 80)]),
    3: ("#3c4f8a", "#4f6a7a", "#d0d8e0", [(0.2, 130, 110), (0.55, 40, 30), (0.7, 100, 90)]),
}
# 5 x 7 digits for the track number drawn into each picture.
DIGITS = {
    1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    3: [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."],
}


def track_picture(n):
    return "textures/lobby/track%d.png" % n


def hex_rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def track_png(path, n, width=480, height=270):
    """A side view of race track n: its sky, rolling ground with its ramps, and the track's
    number in the top-left corner."""
    sky, ground, ramp, ramps = TRACK_LOOKS[n]
    sky, ground, ramp = hex_rgb(sky), hex_rgb(ground), hex_rgb(ramp)
    digit = DIGITS[n]
    cell = 12
    rows = b""
    for py in range(height):
        y = height - 1 - py  # up from the bottom
        row = bytearray(b"\x00")
        for px in range(width):
            floor = 60 + 12 * math.sin(px / width * math.pi * (2 + n)) + 6 * math.sin(px / 37.0)
            top = floor
            for foot, length, rise in ramps:
                x0 = foot * width
                if x0 <= px < x0 + length:
                    top = max(top, floor + rise * (px - x0) / length)
            gx, gy = (px - 24) // cell, (py - 24) // cell
            if 0 <= gx < 5 and 0 <= gy < 7 and digit[gy][gx] == "#":
                colour = (255, 255, 255)
            elif y < floor:
                colour = ground if y < floor - 6 else tuple(min(255, c + 40) for c in ground)
            elif y < top:
                colour = ramp
            else:
                shade = 1.0 - 0.35 * y / height
                colour = tuple(int(c * shade + 255 * (1 - shade) * 0.3) for c in sky)
            row += bytes(colour) + b"\xff"
        rows += bytes(row)
    write_png(path, width, height, rows)


def track_pictures(out):
    for n in RACE_TRACKS:
        track_png(os.path.join(out, track_picture(n)), n)


def lobby_bind(handler):
    return bind(handler, target=LOBBY, type_="LobbyMenu")


def lobby_button(name, pos, text, handler, **kw):
    return button(name, pos, text, lobby_bind(handler), **kw)


def lobby_page():
    """The lobby page: the nickname page, the rooms page and the room page, with the status
    line and BACK over all three."""
    nick = obj("NickPage", None, None, [
        label("NicknameCaption", (CX, 740), "Choose your rider name", size=(1000, 80), font=48, color="#9fb6d4"),
        obj("Nickname", (CX - 130, 620), [{"type": "TextInputField", "size": [700, 110], "placeholder": "Your name",
                                           "characterLimit": 16, "fontSize": 52}]),
        lobby_button("NicknameOK", (CX + 360, 620), "OK", "EnteredNickname", size=(200, 110), color=GREEN),
        label("NicknameHint", (CX, 500), "Leave it empty to ride as a guest.", size=(1000, 60), font=36,
              color="#9fb6d4"),
    ])
    room_buttons = [obj("Room%d" % i, (CX, 360 - 120 * (i - 1)), [
        {"type": "Button", "size": [700, 100], "color": GREY, "onClick": bind("Join", target=LOBBY_PAGE + "RoomsPage/Room%d" % i, type_="RoomJoiner")},
        {"type": "RoomJoiner"}], [label("Label", (0, 0), "Room", size=(700, 100), font=44)], active=False)
        for i in (1, 2)]
    rooms = obj("RoomsPage", None, None, [
        label("RoomsCaption", (CX, 770), "Race with up to three other riders", size=(1200, 80), font=48,
              color="#9fb6d4"),
        lobby_button("CreateRoom", (CX - 260, 620), "CREATE ROOM", "CreateGame", size=(460, 130), color=BLUE, font=48),
        lobby_button("JoinRandom", (CX + 260, 620), "JOIN RANDOM", "joinRandomRoom", size=(460, 130), color=BLUE,
                     font=48),
        lobby_button("ChangeName", (CX, 470), "CHANGE NAME", "OnClickName", size=(400, 100), color=GREY, font=40),
    ] + room_buttons, active=False)
    player_lines = [image("Player%d" % i, (420, 760 - 95 * (i - 1)), (500, 80), "#0b1422a0", children=[
        label("Text", (0, 0), "", size=(470, 80), font=40, align="left")]) for i in range(1, 5)]
    cars = [bike_picture(k) for k in range(len(GARAGE_BIKES))]
    tracks = [track_picture(n) for n in RACE_TRACKS]
    room = obj("RoomPage", None, None, [
        label("PlayersCaption", (420, 850), "RIDERS", size=(500, 70), font=44, color="#9fb6d4"),
        obj("PlayerList", None, None, player_lines),
        label("CarCaption", (1010, 850), "YOUR BIKE", size=(420, 70), font=44, color="#9fb6d4"),
        image("CarFrame", (1010, 680), (432, 282), STAGE, children=[
            obj("CarPicture", (0, 0), [{"type": "Image", "size": [416, 260], "color": WHITE, "texture": cars[0]}])]),
        lobby_button("PreviousCar", (740, 680), "<", "PreviousCar", size=(90, 180), font=72),
        lobby_button("NextCar", (1280, 680), ">", "NextCar", size=(90, 180), font=72),
        label("TrackCaption", (1010, 500), "TRACK", size=(420, 70), font=44, color="#9fb6d4"),
        image("TrackFrame", (1010, 340), (432, 252), ORANGE, children=[
            obj("TrackPicture", (0, 0), [{"type": "Image", "size": [416, 236], "color": WHITE,
                                          "texture": tracks[0]}])]),
        lobby_button("PreviousTrack", (740, 340), "<", "PreviousTrack", size=(90, 180), font=72),
        lobby_button("NextTrack", (1280, 340), ">", "NextTrack", size=(90, 180), font=72),
        lobby_button("Start", (1560, 560), "START RACE", "CallLoadRace", size=(360, 140), color=GREEN, font=52),
        lobby_button("LeaveRoom", (1560, 380), "LEAVE ROOM", "ResetToMenu", size=(360, 110), color=RED, font=44),
    ], active=False)
    room["children"][-2]["active"] = False  # the start button shows to the room's creator only
    return obj("MultiplayerPanel", None, None, [
        image("LobbyCard", (CX, 560), (1600, 860), PANEL),
        label("LobbyTitle", (CX, 930), "RACE ONLINE", size=(900, 110), font=80, color=GOLD),
        nick, rooms, room,
        label("LobbyMessages", (CX, 200), "", size=(1400, 70), font=40, color=GOLD),
        lobby_button("LobbyBack", (200, 90), "BACK", "OnClickBack", size=(300, 100), color=GREY, font=48),
    ], active=False)


def lobby_menu():
    """The lobby's component and its network identity, on an object of their own that stays
    active while the lobby page is hidden (a race's loading runs on it)."""
    page = LOBBY_PAGE
    room = page + "RoomPage/"
    return obj("Lobby", None, [
        {"type": "NetworkIdentity", "sceneIdentity": LOBBY_IDENTITY},
        {"type": "LobbyMenu",
         "btStart": room + "Start", "carPanel": page + "RoomPage", "nickPanel": page + "NickPage",
         "racesPanel": page + "RoomsPage",
         "carTextures": [bike_picture(k) for k in range(len(GARAGE_BIKES))],
         "roomButtons": [page + "RoomsPage/Room%d" % i for i in (1, 2)],
         "playerMenus": [room + "PlayerList/Player%d" % i for i in range(1, 5)],
         "edtNickname": page + "NickPage/Nickname", "messages": page + "LobbyMessages",
         "trackTextures": [track_picture(n) for n in RACE_TRACKS],
         "trackSprite": room + "TrackFrame/TrackPicture",
         "carIndex": 0, "trackIndex": 0, "k": RACE_TRACKS,
         "carSprite": room + "CarFrame/CarPicture"},
    ])


# The lobby's scene identity; the race scenes number theirs below it.
LOBBY_IDENTITY = 900


def key_cap(name, pos, key, caption, width=230):
    """A keyboard key drawn as a light cap with its symbol, and what it does beside it."""
    x, y = pos
    return obj(name, None, None, [
        image("Cap", (x, y), (110, 64), "#e8eef5", children=[
            label("Key", (0, 0), key, size=(110, 64), font=40, color=NIGHT)]),
        label("Caption", (x + 75 + width / 2, y), caption, size=(width, 64), font=38, align="left"),
    ])


def key_help():
    """The keyboard's riding keys, under the two ways of riding."""
    return obj("KeyHelp", None, None, [
        key_cap("KeyUp", (CX - 470, 440), "\u2191", "throttle"),
        key_cap("KeyDown", (CX - 100, 440), "\u2193", "brake"),
        key_cap("KeyEscape", (CX + 270, 440), "Esc", "pause"),
        key_cap("KeyLeft", (CX - 470, 360), "\u2190", "lean back"),
        key_cap("KeyRight", (CX - 100, 360), "\u2192", "lean forward", width=320),
    ])


def control_choice_page():
    return obj("SelectControlPanel", None, None, [
        image("ControlCard", (CX, CY), (1300, 800), PANEL),
        label("ControlTitle", (CX, 850), "HOW DO YOU WANT TO RIDE?", size=(1200, 110), font=64, color=GOLD),
        button("UIControlsSelection", (CX - 300, 630), "BUTTONS", "TouchControls", size=(460, 180), color=BLUE,
               font=60),
        button("TiltControlsSelection", (CX + 300, 630), "TILT", "TouchControls", size=(460, 180), color=ORANGE,
               font=60),
        key_help(),
        button("ControlBack", (CX, 215), "BACK", "OnControlBack", size=(300, 100), color=GREY, font=48),
    ], active=False)


def track_bar_children():
    """The player's progress bar: its start and finish flags, then one mark per checkpoint
    (a slider of its own on the bar's scale that shows only its handle), hidden until the
    level manager places them."""
    marks = [obj("CheckPointMark%d" % k, (0, 0), [{"type": "Slider", "size": [900, 22], "interactable": False,
                                                    "blocksPointer": False, "color": "#00000000",
                                                    "fillColor": "#00000000", "handleColor": BLUE}],
                 active=False) for k in range(1, TRACK_MARKS + 1)]
    return [image("StartFlag", (-462, 0), (18, 44), WHITE),
            image("FinishFlag", (462, 0), (18, 44), GOLD)] + marks


def in_game_page():
    return obj("InGamePanel", None, None, [
        image("ScoreBox", (CX, 1010), (380, 90), PANEL, children=[
            label("ScoreDisplay", (0, 0), "0", size=(360, 90), font=60)]),
        image("CoinIcon", (1540, 1010), (70, 70), GOLD),
        label("CollectedCoins", (1720, 1010), "0/0", size=(240, 90), font=52, color=GOLD, align="left"),
        obj("TrackSlider0", (CX, 930), [{"type": "Slider", "size": [900, 22], "interactable": False,
                                         "blocksPointer": False, "fillColor": GREEN}], track_bar_children()),
        obj("TrackSlider1", (CX, 895), [{"type": "Slider", "size": [900, 16], "interactable": False,
                                         "blocksPointer": False, "fillColor": RED}], active=False),
        button("Pause", (90, 990), "II", "OnPause", size=(120, 120), color=GREY, font=60),
        # The run's clock.
        image("RunTimeBox", (370, 1010), (300, 80), PANEL, children=[
            label("RunTime", (0, 0), "0:00.00", size=(280, 80), font=52)]),
        obj("UIControls", None, None, [
            button("Left", (180, 150), "<", None, size=(220, 220), color="#2f80d1b0", font=110,
                   down="OnClickLeftDown", up="OnClickLeftUp", key="Left"),
            button("Right", (440, 150), ">", None, size=(220, 220), color="#2f80d1b0", font=110,
                   down="OnClickRightDown", up="OnClickRightUp", key="Right"),
            button("Brake", (1480, 150), "BRAKE", None, size=(220, 220), color="#d64541b0", font=48,
                   down="OnClickBrakeDown", up="OnClickBrakeUp", key="Down"),
            button("Accelerate", (1740, 150), "GO", None, size=(220, 220), color="#2fb457b0", font=72,
                   down="OnClickAccelrateDown", up="OnClickAccelrateUp", key="Up"),
        ]),
        popping(label("FlipLabel", (CX, 770), "", size=(900, 220), font=90, color=GOLD)),
        # The air-time label sits at the right edge, under the coin counter and clear of the
        # line of race messages: the camera keeps the bike low in the middle of the screen,
        # within about 4 m of the centre across (its lead and the bike's reach, some 480
        # units at the nearest zoom), so nothing there is ever under the bike or the rider.
        popping(label("AirTimeLabel", (1700, 690), "", size=(400, 170), font=64, color=WHITE)),
        label("Messages", (CX, 820), "", size=(1400, 80), font=44, color=WHITE),
        # A ride watched again: back to the win page (Escape too) and fast forward (F), at the
        # bottom corners where the riding buttons stand, clear of the run clock and the score.
        obj("WatchControls", None, None, [
            button("WatchBack", (230, 150), "< BACK", "OnWatchBack", size=(380, 130), color=GREY, font=52),
            button("WatchFast", (1690, 150), "FAST >>", "OnWatchFast", size=(380, 130), color="#7b5bd1",
                   font=52, key="F"),
        ], active=False),
    ], active=False)


def end_pages():
    def card(title, color):
        return [image("Card", (CX, CY), (1100, 800), PANEL),
                label("Title", (CX, 860), title, size=(1000, 130), font=96, color=color)]
    pause = obj("PausePanel", None, None, card("PAUSED", GOLD) + [
        button("Continue", (CX, 620), "CONTINUE", "OnContinue", size=(520, 130), color=GREEN),
        button("PauseReplay", (CX, 460), "REPLAY", "OnReplay", size=(520, 120), color=BLUE),
        button("PauseMenu", (CX, 310), "MENU", "OnMenu", size=(520, 120), color=GREY),
    ], active=False)
    def star(k, x, y, size):
        # A dim star slot; its first child is the lit star, which grows in with its scale tween.
        return obj("StarSlot%d" % k, (x, y), [{"type": "Image", "size": [size, size], "color": "#34465eff",
                                                "texture": STAR_TEXTURE}], [
            obj("Star%d" % k, (0, 0), [{"type": "Image", "size": [size, size], "color": GOLD, "texture": STAR_TEXTURE},
                                       {"type": "ScaleTween", "from": [0, 0, 0], "to": [1, 1, 1], "duration": 0.35}],
                active=False)])
    race_menu = button("RaceMenu", (CX + 340, 260), "LOBBY", "OnLobbyMenu", size=(310, 110), color=GREY, font=48)
    race_menu["active"] = False  # shown in place of the menu button after a race only
    win_page = UI + "LevelCompletePanel/"
    # The coins a win brings beside those picked up: a line per bonus (first win, each new
    # star), in a column right of the stars, between the title and the run's time.
    bonus_lines = [label("BonusLine%d" % k, (CX + 410, 776 - 36 * k), "", size=(250, 34), font=28, color=GOLD)
                   for k in range(1, WIN_BONUS_LINES + 1)]
    bonuses = obj("WinBonuses", None, None, [
        label("BonusCaption", (CX + 410, 776), "BONUS COINS", size=(250, 34), font=24, color="#9fb6d4"),
    ] + bonus_lines, active=False)
    win = obj("LevelCompletePanel", None, [
        {"type": "LevelComplete", "stars": [win_page + "StarSlot%d" % k for k in (1, 2, 3)],
         "score": win_page + "WinScore", "bonuses": win_page + "WinBonuses",
         "bonusLines": [win_page + "WinBonuses/BonusLine%d" % k for k in range(1, WIN_BONUS_LINES + 1)]}],
        card("LEVEL COMPLETE", GOLD) + [
        bonuses,
        star(1, CX - 200, 690, 150),
        star(2, CX, 720, 180),
        star(3, CX + 200, 690, 150),
        label("WinScoreCaption", (CX - 240, 595), "SCORE", size=(400, 40), font=36, color="#9fb6d4"),
        label("WinScore", (CX - 240, 535), "0", size=(440, 80), font=80),
        hidden(label("NewBestScore", (CX - 240, 477), "NEW BEST SCORE", size=(440, 36), font=32, color=GOLD)),
        label("WinTimeCaption", (CX + 240, 595), "TIME", size=(400, 40), font=36, color="#9fb6d4"),
        label("WinTime", (CX + 240, 535), "0:00.00", size=(440, 80), font=80),
        hidden(label("NewBestTime", (CX + 240, 477), "NEW BEST TIME", size=(440, 36), font=32, color=GOLD)),
        button("NextLevel", (CX, 392), "NEXT LEVEL", "OnNextLevel", size=(520, 110), color=GREEN),
        # The world records of the level: the page of its boards, and the player's rank with
        # the record on a line under the buttons (empty without a records service).
        button("Records", (CX + 420, 392), "RECORDS", bind("OnShowBoard", type_="RecordBoard"), size=(240, 100),
               color="#b8862f", font=40),
        label("WinRecord", (CX, 175), "", size=(1060, 44), font=30, color=GOLD),
        button("Restart", (CX - 340, 260), "REPLAY", "OnReplay", size=(310, 110), color=BLUE, font=48),
        # The run just ridden, played again from its recording.
        button("WatchAgain", (CX, 260), "WATCH", "OnWatchAgain", size=(310, 110), color="#7b5bd1", font=48),
        button("WinMenu", (CX + 340, 260), "MENU", "OnMenu", size=(310, 110), color=GREY, font=48),
        race_menu,
    ], active=False)
    loss = obj("GameOverPanel", None, None, card("CRASHED!", RED) + [
        button("Reposition", (CX, 620), "LAST CHECKPOINT", "OnRepos", size=(620, 130), color=GREEN, font=52),
        button("LossReplay", (CX, 460), "REPLAY", "OnReplay", size=(520, 120), color=BLUE),
        button("LossMenu", (CX, 310), "MENU", "OnMenu", size=(520, 120), color=GREY),
    ], active=False)
    return [pause, win, loss, record_board_page()]


def record_board_page():
    """The world records of a level: its top 20 and the player's neighbours, in two columns."""
    page = obj("RecordBoardPanel", None, None, [
        image("Card", (CX, CY), (1500, 900), PANEL),
        label("Title", (CX, 930), "WORLD RECORDS", size=(1400, 90), font=64, color=GOLD),
        button("ByScore", (CX - 300, 845), "BY SCORE", bind("OnBoardScore", type_="RecordBoard"), size=(300, 70),
               color=BLUE, font=34),
        button("ByTime", (CX + 300, 845), "BY TIME", bind("OnBoardTime", type_="RecordBoard"), size=(300, 70),
               color=BLUE, font=34),
        label("You", (CX, 780), "", size=(1400, 44), font=34, color="#9fb6d4"),
    ] + [label("Row%d" % k, (CX - 360 + 720 * (k // RECORD_ROWS_PER_COLUMN),
                             730 - 40 * (k % RECORD_ROWS_PER_COLUMN)), "", size=(680, 38), font=28, align="left")
         for k in range(2 * RECORD_ROWS_PER_COLUMN)] + [
        label("Status", (CX, 210), "", size=(1400, 40), font=28, color="#9fb6d4"),
        button("RaceRecord", (CX - 200, 140), "RACE THE RECORD", bind("OnRaceRecord", type_="RecordBoard"),
               size=(460, 90), color=GREEN, font=40),
        button("BoardBack", (CX + 240, 140), "BACK", bind("OnBoardBack", type_="RecordBoard"), size=(300, 90),
               color=GREY, font=40),
    ], active=False)
    return page


def main_parent():
    p = UI + "MainPanel/"
    home = p + "HomePanel/Offset/Home/"
    sett = p + "HomePanel/Offset/Setting/"
    lvl = p + "LevelPanel/Offset/"
    grid = lvl + "LevelScrollView/Grid/"
    garage = UI + "BikeSelectionPanel/"
    hud = UI + "InGamePanel/"
    controls = hud + "UIControls/"
    win = UI + "LevelCompletePanel/"
    manager = {
        "type": "UIManager1",
        "levelScrollView": lvl + "LevelScrollbar",
        "homePanel": p + "HomePanel", "levelPanel": p + "LevelPanel", "mainPanel": UI + "MainPanel",
        "loadingpanel": UI + "LoadingPanel", "inGamePlayPanel": UI + "InGamePanel", "pausePanel": UI + "PausePanel",
        "levelCompletePanel": UI + "LevelCompletePanel", "gameOverPanel": UI + "GameOverPanel",
        "fadepanel": UI + "FadePanel", "bikeSelectionPanel": garage, "instructionPanel": UI + "InstructionPanel",
        "Multiplayer": p + "MultiplayerPanel", "SelectControlPannel": p + "SelectControlPanel",
        "setting": p + "HomePanel/Offset/Setting", "home": p + "HomePanel/Offset/Home",
        "checkmarkON": sett + "ON", "checkmarkOFF": sett + "OFF",
        "checkmarkUI": sett + "UI Controls", "checkmarkTilt": sett + "Tilt Controls",
        "ghostByScore": sett + "GhostScore", "ghostByTime": sett + "GhostTime",
        "UIControlsButtons": [controls + n for n in ("Left", "Right", "Brake", "Accelerate")],
        "Levels": [grid + "Level%d" % n for n in range(1, LEVELS + 1)],
        "minScore": MIN_SCORE, "coinsPerLevel": COINS_PER_LEVEL,
        "Bikes": [garage + "Showroom/Bikes/Bike%d" % k for k in range(len(GARAGE_BIKES))],
        "flipLabel": hud + "FlipLabel", "AirTimeLabel": hud + "AirTimeLabel",
        "levelDisplay": UI + "LoadingPanel/LevelDisplay", "loadingMessage": UI + "LoadingPanel/LoadingText",
        "collectedCoins": hud + "CollectedCoins",
        "scoreDisplay": hud + "ScoreBox/ScoreDisplay", "coinImage": hud + "CoinIcon",
        "runTimeDisplay": hud + "RunTimeBox/RunTime",
        "loadingSlider": UI + "LoadingPanel/LoadingSlider",
        "leftArrow": lvl + "LeftArrow", "rightArrow": lvl + "RightArrow",
        "bikeLeftArrow": garage + "BikeLeft", "bikeRightArrow": garage + "BikeRight",
        "play": home + "Play", "settings": home + "Settings", "upgrades": home + "Garage",
        "NextlevelButton": win + "NextLevel", "restartButton": win + "Restart", "lobbyMenuBtn": win + "RaceMenu",
        "menuBtn": win + "WinMenu",
        "bikeCounter": 0, "levelgrid": grid[:-1], "messages": hud + "Messages",
        "CarPrice": CAR_PRICE, "bikeDetails": [garage + "BikeDetails/Details%d" % k for k in range(len(GARAGE_BIKES))],
        "trackslider": [hud + "TrackSlider0", hud + "TrackSlider1"],
        "coins": home + "CoinsBox/CoinsLabel", "score": home + "ScoreBox/ScoreLabel",
        "selectText": garage + "SelectText", "garageMessage": garage + "GarageMessage",
        "bikePrices": [garage + "BikeDetails/Details%d/Price" % k for k in range(len(GARAGE_BIKES))],
        "garageCoins": garage + "GarageCoinsBox/GarageCoins",
        "rateUsMessage": home + "RateUsMessage",
        "Temp": UI + "Tuning/LeanTuning",
    }
    children = [
        obj("MainPanel", None, None, [
            obj("Backdrop", None, None, [
                image("Background", (CX, CY), (W, H), NIGHT),
                image("Glow", (CX, 800), (W, 560), "#152a47"),
                image("Ground", (CX, 60), (W, 120), "#1c3324"),
                image("TrackLine", (CX, 118), (W, 8), ORANGE),
            ]),
            home_page(), level_page(), lobby_page(), control_choice_page(),
        ]),
        # Outside MainPanel: the garage hides the menu pages while it is open.
        garage_page(),
        obj("LoadingPanel", None, None, [
            image("LoadingBackground", (CX, CY), (W, H), NIGHT),
            label("LevelDisplay", (CX, 620), "", size=(1000, 160), font=120, color=GOLD),
            obj("LoadingSlider", (CX, 420), [{"type": "Slider", "size": [900, 30], "interactable": False,
                                             "fillColor": ORANGE}]),
            label("LoadingText", (CX, 340), "Loading...", size=(1400, 70), font=44, color="#9fb6d4"),
        ], active=False),
        in_game_page(),
        obj("InstructionPanel", None, None, [
            image("HelpCard", (CX, 640), (1200, 420), PANEL),
            label("HelpText", (CX, 700), "Tilt the device to lean. Touch the right half to go,", size=(1150, 70),
                  font=44),
            label("HelpText2", (CX, 630), "the left half to brake.", size=(1150, 70), font=44),
            button("HelpBack", (CX, 520), "GOT IT", "OnHelpback", size=(320, 100), color=GREEN, font=48),
        ], active=False),
    ] + end_pages() + [
        lobby_menu(),
        image("FadePanel", (CX, CY), (W, H), "#000000", active=False),
        obj("Adverts", None, None, [
            obj("VideoAdverts", None, [{"type": "AdManager", "gameId": "1234567", "testMode": True}], tag="korrin"),
            obj("Interstitials", None, [{"type": "InterstitialAd"}], tag="interstitial"),
        ]),
        # The bike's lean strength (it leans with twice the value); a tuning control, not shown.
        obj("Tuning", None, None, [
            obj("LeanTuning", (CX, 200), [{"type": "Slider", "size": [600, 30], "minValue": 0, "maxValue": 2,
                                           "value": 1.5}]),
        ], active=False),
    ]
    about = p + "HomePanel/Offset/About"
    info = {"type": "ShowInfo", "infoButton": home + "Info", "aboutPage": about, "homePage": home[:-1],
            "versionLabel": about + "/AboutVersion"}
    board = UI + "RecordBoardPanel/"
    records = {"type": "RecordBoard", "page": board[:-1], "winPage": win[:-1], "winLine": win + "WinRecord",
               "title": board + "Title", "you": board + "You", "status": board + "Status",
               "rows": [board + "Row%d" % k for k in range(2 * RECORD_ROWS_PER_COLUMN)]}
    grid_records = {"type": "GridRecords", "view": lvl + "LevelScrollView",
                    "levels": [grid + "Level%d" % n for n in range(1, LEVELS + 1)]}
    return {"object": obj("MainParent", None, [{"type": "Canvas"}, manager, {"type": "DonotDestroy"}, info,
                                               records, grid_records], children)}


def event_system():
    return {"object": obj("EventSystem", None, [{"type": "DonotDestroy"}])}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=CONTENT, help="content folder to write templates/ into")
    out = parser.parse_args().out
    root = os.path.join(out, "templates")
    os.makedirs(root, exist_ok=True)
    star_png(os.path.join(out, STAR_TEXTURE))
    bike_pictures(out)
    track_pictures(out)
    for name, doc in (("MainParent", main_parent()), ("EventSystem", event_system())):
        with open(os.path.join(root, name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
