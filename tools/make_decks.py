#!/usr/bin/python3
"""Write the bundled example decks to data/decks/*.dek and check that each is legal.

A deck file holds one entry per line: count, "|", set code with its first
letter upper-cased, "|", card name. The side deck follows the line
"-SIDE DECK-". Fusion cards are listed in the main part like any other card;
loading moves them to the fusion deck. Lines end in CR LF, text is Windows-1252.

Every deck is checked against the set files in data/sets and the restricted
list in tools/make_restricted_names.txt (limited names, a "--" line, then the
semi-limited names):
  - 40 to 59 non-fusion copies in the main part,
  - fewer than 60 copies in the main part and all fusion copies together,
  - a side deck of 0 or 15 copies,
  - per card name, over main part and side deck together: 1 copy when
    limited, 2 when semi-limited, 3 otherwise.

    /usr/bin/python3 tools/make_decks.py
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETS_DIR = os.path.join(ROOT, "data", "sets")
DECKS_DIR = os.path.join(ROOT, "data", "decks")
RESTRICTED_FILE = os.path.join(ROOT, "tools", "make_restricted_names.txt")
SIDE_MARKER = "-SIDE DECK-"

STARTER = {
    "main": [
        (3, "lob", "Lantern Warden #9"),
        (3, "lob", "Bristleridge Boar"),
        (2, "lob", "Brightwater Sentinel"),
        (2, "lob", "Scarlet Tassel Duelist"),
        (2, "lob", "Vellmoor Lancer"),
        (2, "lob", "Moss-Backed Tortoise"),
        (2, "lob", "Oldbark Warden"),
        (1, "lob", "Ash, the Ember Drake"),
        (2, "lob", "Kilnborn Whelp"),
        (2, "lob", "Skyreach Kestrel"),
        (2, "lob", "Gale Sparrow"),
        (1, "lob", "Duskwing Imp"),
        (2, "lob", "Warbanner Captain"),
        (1, "lob", "Kestrith Oracle"),
        (1, "lob", "Chronicle Keeper"),
        (1, "lob", "Nightglass Assassin"),
        (2, "lob", "Unity Loom"),
        (1, "lob", "Quiet Harvest"),
        (1, "lob", "Cinderfall"),
        (2, "lob", "Emberbrand Blade"),
        (1, "lob", "Restorative Dew"),
        (1, "lob", "Kaelith's Mirror"),
        (1, "lob", "Snare of Thorns"),
        (2, "lob", "Sinking Bog"),
        (1, "lob", "Kaelith, Ember Sovereign"),
        (1, "lob", "Mossgate Guardian"),
        (1, "lob", "Twilight Lancer"),
        (1, "lob", "Tempest Roc"),
    ],
    "side": [],
}

SIDED = {
    "main": [
        (3, "mrw", "Cypress Stag"),
        (3, "mrw", "Sunken Chapel Knight"),
        (2, "mrw", "Fenmother Spider"),
        (2, "mrw", "Creeping Rot Swarm"),
        (2, "mrw", "Willowshade Dryad"),
        (1, "mrw", "Elder Mirewood Treant"),
        (2, "mrw", "Mirewood Ambusher"),
        (1, "mrw", "Mire Hag Yrrow"),
        (1, "mrw", "Mosswitch Familiar"),
        (2, "mrw", "Gravemoss Reaper"),
        (2, "mrw", "Thornhide Brute"),
        (1, "mrw", "Sister of the Silt"),
        (1, "mrw", "Silt Queen Imarra"),
        (1, "mrw", "Rite of Still Waters"),
        (1, "skf", "Windcutter Duelist"),
        (2, "skf", "Stormrider Vendrel"),
        (1, "skf", "Voltaic Ram"),
        (1, "mrw", "Mirewood Canopy"),
        (1, "mrw", "Pact of Grave-Moss"),
        (1, "mrw", "Rising Marshwater"),
        (2, "lob", "Unity Loom"),
        (1, "lob", "Quiet Harvest"),
        (1, "skf", "Kindled Reawakening"),
        (1, "mrw", "Bogroot Shackle"),
        (2, "mrw", "Sucking Quagmire"),
        (1, "mrw", "Hex of the Fen"),
        (1, "mrw", "Bog Spirit's Bargain"),
        (1, "skf", "Stormfront Barrier"),
        (2, "mrw", "Lurking Roots"),
        (1, "mrw", "Fenmother Matriarch"),
        (1, "mrw", "Treefather Ossveld"),
        (1, "skf", "Tempestlord Arvane"),
    ],
    "side": [
        (2, "mrw", "Ironroot Sentinel"),
        (2, "mrw", "Croaking Oracle"),
        (1, "mrw", "Bog Spirit's Bargain"),
        (2, "skf", "Gearjam"),
        (2, "skf", "Static Wisp"),
        (1, "lob", "Sinking Bog"),
        (2, "lob", "Rust Chains"),
        (1, "mrw", "Drowning Grasp"),
        (1, "skf", "Anchorbreaker Automaton"),
        (1, "mrw", "Wisp-Lure"),
    ],
}

DECKS = {"starter.dek": STARTER, "sided.dek": SIDED}


def read_set_fusion_flags(code):
    """Map lower-cased card name -> fusion flag, read from a set file."""
    path = os.path.join(SETS_DIR, code + ".ptcg")
    with open(path, "rb") as f:
        text = f.read().decode("cp1252")
    flags = {}
    section = None
    for line in text.split("\r\n"):
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].strip().lower()
        elif section is not None and line.lower().startswith("fusion="):
            flags.setdefault(section, line.split("=", 1)[1].strip().lower() == "true")
    return flags


def read_restricted():
    with open(RESTRICTED_FILE, encoding="cp1252") as f:
        lines = [line.strip() for line in f if line.strip()]
    cut = lines.index("--")
    limits = {name.lower(): 1 for name in lines[:cut]}
    limits.update({name.lower(): 2 for name in lines[cut + 1:]})
    return limits


def check_deck(file_name, deck, limits):
    problems = []
    flags = {}
    copies = {}
    normal = fusion = side = 0
    for part in ("main", "side"):
        for count, code, name in deck[part]:
            if code not in flags:
                flags[code] = read_set_fusion_flags(code)
            if name.lower() not in flags[code]:
                problems.append("%s: %s is not in set %s" % (file_name, name, code))
                continue
            if not 1 <= count <= 3:
                problems.append("%s: count %d for %s" % (file_name, count, name))
            copies[name.lower()] = copies.get(name.lower(), 0) + count
            is_fusion = flags[code][name.lower()]
            if part == "side":
                side += count
                fusion += count if is_fusion else 0
            elif is_fusion:
                fusion += count
            else:
                normal += count
    for name, total in copies.items():
        if total > limits.get(name, 3):
            problems.append("%s: %d copies of %s" % (file_name, total, name))
    if side not in (0, 15):
        problems.append("%s: side deck holds %d" % (file_name, side))
    if not 40 <= normal <= 59:
        problems.append("%s: main part holds %d non-fusion copies" % (file_name, normal))
    if normal + fusion >= 60:
        problems.append("%s: %d copies with the fusion deck" % (file_name, normal + fusion))
    return problems, (normal, fusion, side)


def render(deck):
    def entry(count, code, name):
        return "%d|%s|%s" % (count, code.capitalize(), name)

    lines = [entry(*e) for e in deck["main"]]
    if deck["side"]:
        lines.append(SIDE_MARKER)
        lines.extend(entry(*e) for e in deck["side"])
    return "\r\n".join(lines) + "\r\n"


def main():
    limits = read_restricted()
    problems = []
    for file_name, deck in DECKS.items():
        found, counts = check_deck(file_name, deck, limits)
        problems.extend(found)
        if not found:
            print("%s: %d deck, %d fusion, %d side" % ((file_name,) + counts))
    if problems:
        sys.exit("\n".join(problems))
    os.makedirs(DECKS_DIR, exist_ok=True)
    for file_name, deck in DECKS.items():
        with open(os.path.join(DECKS_DIR, file_name), "wb") as out:
            out.write(render(deck).encode("cp1252"))


if __name__ == "__main__":
    main()
