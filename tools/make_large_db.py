#!/usr/bin/python3
"""Write a large card database: 300 set files holding 12,000 cards, into
FOLDER/sets (so FOLDER can serve as a program folder):

    python3 tools/make_large_db.py FOLDER [--sets N] [--cards N]

The benchmarks run it on first use; the tests make a smaller pool with it. The
cards are made up but shaped like real ones: every kind of card, names of two
to five words, card texts of 60 to 749 characters, some errata. The output is
byte-identical on every run with the same sizes.
"""

import argparse
import os
import sys

SET_COUNT = 300
CARD_COUNT = 12000
MAX_DESC = 749

ADJECTIVES = (
    "Ancient", "Blazing", "Silent", "Crimson", "Hollow", "Iron", "Gilded", "Frost",
    "Shadow", "Thunder", "Verdant", "Ashen", "Radiant", "Sunken", "Wandering", "Grim",
    "Pale", "Storm", "Mirewood", "Obsidian", "Lunar", "Twin", "Feral", "Cursed",
)
NOUNS = (
    "Drake", "Knight", "Wolf", "Sorcerer", "Golem", "Serpent", "Warden", "Moth",
    "Titan", "Hound", "Oracle", "Spider", "Treant", "Reaper", "Falcon", "Squire",
    "Lantern", "Chimera", "Wraith", "Beetle", "Archer", "Kraken", "Phoenix", "Sentinel",
)
PLACES = (
    "the Deep", "the Vale", "Brightwater", "the Ember Gate", "the North Wind",
    "the Last Harbour", "Stonehall", "the Hollow Moon",
)
MAGIC_WORDS = (
    "Ritual", "Tome", "Blessing", "Barrier", "Storm", "Pact", "Mirror", "Gate",
    "Rebirth", "Sword", "Field", "Harvest",
)
RACES = (
    "Dragon", "Spellcaster", "Warrior", "Beast", "Insect", "Fiend", "Zombie", "Fish",
    "Fairy", "Machine", "Rock", "Plant", "Aqua", "Pyro", "Thunder", "Winged Beast",
)
ATTRIBUTES = ("Wind", "Water", "Dark", "Light", "Earth", "Fire")
MAGIC_ICONS = ("", "Equip", "Ritual", "Continuous", "Field", "Quick-Play")
TRAP_ICONS = ("", "Continuous", "Counter")
TEXT_WORDS = (
    "when", "this", "card", "is", "summoned", "destroy", "one", "monster", "your",
    "opponent", "controls", "draw", "two", "cards", "from", "deck", "during", "each",
    "end", "phase", "pay", "500", "life", "points", "or", "send", "it", "to", "the",
    "graveyard", "all", "face-up", "monsters", "gain", "300", "attack", "until", "turn",
    "select", "target", "spell", "trap", "on", "field", "return", "hand", "special",
    "summon", "level", "4", "lower", "cannot", "be", "negated", "once", "per", "if",
    "would", "instead", "discard", "a", "random", "shuffle", "its", "owner's",
)


class Generator:
    """A 32-bit linear congruential generator: the same pool on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, bound):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) % bound

    def pick(self, items):
        return items[self.next(len(items))]


def set_codes(set_count):
    """Three-letter codes, all different (7919 is prime to 26**3), "lob" among them."""
    codes = []
    for i in range(set_count):
        v = (i * 7919 + 1234) % (26 ** 3)
        codes.append(chr(97 + v // 676) + chr(97 + v // 26 % 26) + chr(97 + v % 26))
    if "lob" not in codes:
        codes[0] = "lob"
    return codes


def set_sizes(gen, set_count, card_count):
    """Sizes in pairs around the mean."""
    sizes = []
    per_set = card_count // set_count
    for _ in range(set_count // 2):
        d = gen.next(min(16, per_set))
        sizes += [per_set + d, per_set - d]
    return sizes


def card_name(gen, kind):
    if kind in ("magic", "trap"):
        words = [gen.pick(ADJECTIVES), gen.pick(MAGIC_WORDS)]
    else:
        words = [gen.pick(ADJECTIVES), gen.pick(NOUNS)]
        if gen.next(3) == 0:
            words.insert(0, gen.pick(ADJECTIVES))
    if gen.next(4) == 0:
        words += ["of", gen.pick(PLACES)]
    if gen.next(40) == 0:
        words.insert(0, str(2 + gen.next(7)) + "-Headed")
    return " ".join(words)


def card_text(gen, length):
    text = ""
    sentence_start = True
    while len(text) < length:
        word = gen.pick(TEXT_WORDS)
        if sentence_start:
            word = word[0].upper() + word[1:]
        text += (" " if text else "") + word
        sentence_start = gen.next(9) == 0
        if sentence_start:
            text += "."
    return text[:MAX_DESC]


def card(gen):
    roll = gen.next(100)
    if roll < 45:
        kind = "normal"
    elif roll < 65:
        kind = "effect"
    elif roll < 70:
        kind = "fusion"
    elif roll < 73:
        kind = "ritual"
    elif roll < 87:
        kind = "magic"
    else:
        kind = "trap"
    name = card_name(gen, kind)
    icon = level = atk = defence = ""
    if kind == "magic":
        icon = gen.pick(MAGIC_ICONS)
        group = "Ritual Magic" if icon == "Ritual" else "Magic"
        type_ = "Magic"
    elif kind == "trap":
        icon = gen.pick(TRAP_ICONS)
        group = "Trap"
        type_ = "Trap"
    else:
        race = gen.pick(RACES)
        group = {"normal": race, "effect": race + "/Effect", "fusion": race + "/Fusion",
                 "ritual": race + "/Ritual"}[kind]
        type_ = gen.pick(ATTRIBUTES)
        level = str(1 + gen.next(4) if gen.next(3) else 5 + gen.next(8))
        atk = str(gen.next(61) * 50)
        defence = str(gen.next(61) * 50)
    desc = card_text(gen, 60 + gen.next(690))
    errata = card_text(gen, 40 + gen.next(120)) if gen.next(15) == 0 else ""
    return {
        "name": name, "group": group, "type": type_, "icon": icon, "level": level,
        "atk": atk, "def": defence, "desc": desc, "errata": errata,
        "fusion": "True" if kind == "fusion" else "False",
    }


def set_file_text(gen, size):
    seen = set()
    parts = []
    for _ in range(size):
        c = card(gen)
        name = c["name"]
        n = 2
        while name.lower() in seen:
            name = c["name"] + " " + str(n)
            n += 1
        seen.add(name.lower())
        lines = ["[" + name + "]"]
        for key in ("group", "type", "icon", "level", "atk", "def", "desc", "errata", "fusion"):
            lines.append(key + "=" + c[key])
        parts.append("\r\n".join(lines) + "\r\n\r\n")
    return "".join(parts)


def main():
    parser = argparse.ArgumentParser(description="Write a large card database.")
    parser.add_argument("folder")
    parser.add_argument("--sets", type=int, default=SET_COUNT,
                        help="an even number of set files, at most 17576")
    parser.add_argument("--cards", type=int, default=CARD_COUNT,
                        help="at least one card per set file")
    args = parser.parse_args()
    if args.sets < 2 or args.sets % 2 or args.sets > 26 ** 3 or args.cards < args.sets:
        parser.error("--sets must be even, 2 to 17576, and --cards at least --sets")
    sets_dir = os.path.join(args.folder, "sets")
    os.makedirs(sets_dir, exist_ok=True)
    gen = Generator(20021202)
    sizes = set_sizes(gen, args.sets, args.cards)
    for code, size in zip(set_codes(args.sets), sizes):
        with open(os.path.join(sets_dir, code + ".ptcg"), "wb") as f:
            f.write(set_file_text(gen, size).encode("cp1252"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
