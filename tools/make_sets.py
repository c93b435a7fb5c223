#!/usr/bin/python3
"""Write the bundled Kestrith card sets to data/sets/<code>.ptcg.

The set files are INI text in Windows-1252 with CR LF line ends, one section
per card, and every card carries every key (the reader treats a card without
"fusion" as missing). The card texts live here so that a change to a card is
one edit followed by a re-run:

    /usr/bin/python3 tools/make_sets.py

The output is byte-identical on every run.
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETS_DIR = os.path.join(ROOT, "data", "sets")

KEY_ORDER = ("group", "type", "icon", "level", "atk", "def", "desc", "errata", "fusion")
ATTRIBUTES = ("Wind", "Water", "Dark", "Light", "Earth", "Fire")
MAGIC_ICONS = ("", "Equip", "Ritual", "Continuous", "Field", "Quick-Play")
TRAP_ICONS = ("", "Continuous", "Counter")
NAME_PUNCTUATION = "#.-', "
MAX_DESC = 700


def monster(name, group, attr, level, atk, defence, desc, errata="", fusion=False):
    return {
        "name": name, "group": group, "type": attr, "icon": "",
        "level": str(level), "atk": str(atk), "def": str(defence),
        "desc": desc, "errata": errata, "fusion": "True" if fusion else "False",
    }


def normal(name, group, attr, level, atk, defence, desc, errata=""):
    return monster(name, group, attr, level, atk, defence, desc, errata)


def effect(name, group, attr, level, atk, defence, desc, errata=""):
    return monster(name, group + "/Effect", attr, level, atk, defence, desc, errata)


def fusion(name, group, attr, level, atk, defence, desc, errata=""):
    return monster(name, group, attr, level, atk, defence, desc, errata, fusion=True)


def ritual(name, group, attr, level, atk, defence, desc, errata=""):
    return monster(name, group, attr, level, atk, defence, desc, errata)


def spell(name, icon, desc, errata=""):
    group = "Ritual Magic" if icon == "Ritual" else "Magic"
    return {
        "name": name, "group": group, "type": "Magic", "icon": icon,
        "level": "", "atk": "", "def": "", "desc": desc, "errata": errata,
        "fusion": "False",
    }


def trap(name, icon, desc, errata=""):
    return {
        "name": name, "group": "Trap", "type": "Trap", "icon": icon,
        "level": "", "atk": "", "def": "", "desc": desc, "errata": errata,
        "fusion": "False",
    }


def ritual_text(spell_name, level):
    return ('Summoned only by the rite of "%s": offer monsters from your hand or '
            "your side of the field whose Levels add up to %d or more." % (spell_name, level))


def ritual_spell_text(monster_name, level):
    return ('Perform the rite that calls "%s" from your hand: offer monsters from '
            "your hand or your side of the field whose Levels add up to %d or more, "
            "then play it face-up." % (monster_name, level))


# --- Lanterns of Brightwater ------------------------------------------------

LOB = [
    normal("Pale Moth", "Insect", "Wind", 1, 300, 200,
           "A moth whose wings shed a fine silver dust. The lamplighters of "
           "Brightwater say its dust always drifts toward home."),
    normal("Mirrorfin Carp", "Fish", "Water", 1, 250, 400,
           "Its scales shine so brightly that herons mistake it for the moon "
           "on the water and leave it be."),
    normal("Lumenmote Sprite", "Fairy", "Light", 1, 400, 300,
           "A speck of captured dawn that hums a single clear note whenever "
           "danger is near."),
    normal("Gale Sparrow", "Winged Beast", "Wind", 2, 800, 600,
           "It rides the first gust of every storm and is the last bird to "
           "land when the storm is spent."),
    normal("Barrowtender Ghoul", "Zombie", "Dark", 2, 700, 900,
           "Once it swept the old barrows for coins. It still sweeps them, "
           "though it has long forgotten why."),
    normal("Brassback Beetle", "Insect", "Earth", 2, 500, 1200,
           "Its shell rings like a struck bell. Smiths in the valley collect "
           "the shed plates to make bright buttons."),
    normal("Kilnfire Acolyte", "Pyro", "Fire", 2, 900, 500,
           "A young keeper of the temple kilns who has not yet learned to "
           "stop the sparks from leaping out of her hands."),
    normal("Errant Cartographer", "Spellcaster", "Light", 2, 600, 1000,
           "He has mapped every road of the Brightwater valley twice\u2014and "
           "still gets lost on the way to breakfast."),
    normal("Gloomcarapace Crab", "Aqua", "Water", 2, 600, 1500,
           "A crab the size of a cart wheel that hides in the silt of the "
           "harbour and pinches the anchors of careless boats."),
    normal("Moss-Backed Tortoise", "Reptile", "Earth", 3, 900, 1500,
           "A little garden grows on its shell. It has carried the same "
           "patch of violets for two hundred years."),
    normal("Cinderpaw Hound", "Beast", "Fire", 3, 1200, 800,
           "Its paw prints smoulder for an hour after it passes, which makes "
           "it very easy to follow and very hard to catch."),
    normal("Vellmoor Lancer", "Warrior", "Earth", 3, 1300, 1100,
           "A pikeman of the Vellmoor levy. Her lance is ash wood cut from "
           "the tree her grandmother planted."),
    normal("Brinesong Naiad", "Aqua", "Water", 3, 1000, 1300,
           "Sailors who hear her song at dusk turn their boats for shore, "
           "for it means the tide is about to turn."),
    normal("Duskwing Imp", "Fiend", "Dark", 3, 1100, 700,
           "A small fiend that steals candles. Nobody knows what it does "
           "with them, but its lair glows all night."),
    normal("Lantern Warden #9", "Warrior", "Light", 4, 1600, 1300,
           "Ninth of the wardens who keep the great lanterns of Brightwater "
           "lit. Her watch has never once gone dark."),
    normal("Dr. Quillon", "Spellcaster", "Dark", 4, 1400, 1600,
           "A scholar of forbidden inks. Every spell he writes is signed "
           "with a drop of his own shadow."),
    normal("Brightwater Sentinel", "Warrior", "Water", 4, 1700, 1200,
           "A guardian of the harbour gate, clad in armour polished by the "
           "salt spray of a thousand tides."),
    normal("Bristleridge Boar", "Beast", "Earth", 4, 1800, 1000,
           "When it charges, the ground shakes and the hedgerows part. "
           "Farmers build their fences around its paths, not across them."),
    normal("Skyreach Kestrel", "Winged Beast", "Wind", 4, 1550, 1000,
           "It hovers so high above the valley that its shadow never reaches "
           "the ground before it strikes."),
    normal("Kilnborn Whelp", "Dragon", "Fire", 4, 1600, 1000,
           "Hatched in the embers of a temple kiln, it still curls up in "
           "the hottest coals to sleep."),
    normal("Galewhistle Adept", "Spellcaster", "Wind", 4, 1500, 1400,
           "With a single whistle she can call a breeze; with two, a gale. "
           "Nobody has ever heard her whistle three times."),
    normal("Scarlet Tassel Duelist", "Warrior", "Fire", 4, 1750, 900,
           "The red tassel on her sword hilt marks a hundred duels won. "
           "She is still looking for the hundred and first."),
    normal("Oldbark Warden", "Plant", "Earth", 5, 1900, 2100,
           "An ancient tree that wakes only when the forest is threatened. "
           "Its roots remember every axe."),
    normal("Marrowgnaw Stalker", "Zombie", "Dark", 5, 2000, 1400,
           "It hunts by the sound of a beating heart and cannot understand "
           "why its own chest is silent."),
    normal("Cragspire Wyvern", "Dragon", "Wind", 5, 2100, 1500,
           "It nests on the highest spires of the Cragspire range, where "
           "the wind is too thin for any other wing."),
    normal("Sunbraid Golem", "Machine", "Light", 6, 2200, 2400,
           "Built by the lantern guild from brass and braided sunlight to "
           "guard the valley's granaries through the winter."),
    normal("Glasswing Gargoyle", "Rock", "Dark", 6, 2300, 1800,
           "By day it is a statue on the cathedral roof. By night its "
           "wings of black glass catch the starlight as it hunts."),
    normal("Ash, the Ember Drake", "Dragon", "Fire", 7, 2500, 2000,
           "The oldest dragon of the southern kilns. Where it sleeps, "
           "the snow never settles and the rivers run warm."),
    normal("Reefback Colossus", "Aqua", "Water", 8, 2800, 3000,
           "A titan so vast that an island town was built on its shell "
           "before anyone noticed it breathing."),
    effect("Kestrith Oracle", "Spellcaster", "Light", 3, 1000, 1000,
           "FLIP: Look at the top 3 cards of your Deck, then return them to "
           "the top of your Deck in any order."),
    effect("Veilrunner Scout", "Warrior", "Wind", 2, 800, 400,
           "This card can attack your opponent's Life Points directly. When it "
           "does so, the Battle Damage inflicted by this card is halved."),
    effect("Bramble Witch", "Spellcaster", "Earth", 4, 1500, 1200,
           "When this card is destroyed as a result of battle and sent to the "
           "Graveyard, destroy the monster that destroyed this card."),
    effect("Nightglass Assassin", "Fiend", "Dark", 4, 1200, 800,
           "FLIP: Choose 1 monster on the field and destroy it.",
           errata="The chosen monster may be face-up or face-down. This effect "
                  "is not optional."),
    effect("Ember Phoenix Hatchling", "Winged Beast", "Fire", 3, 1100, 500,
           "When this card is sent from the field to the Graveyard, inflict "
           "500 points of damage to your opponent's Life Points."),
    effect("Tidewarden Priestess", "Aqua", "Water", 4, 1400, 1500,
           "Once per turn, during your Main Phase, you can increase your Life "
           "Points by 500 points."),
    effect("Gearwork Sentry", "Machine", "Earth", 4, 1300, 1800,
           "Once per turn, this card is not destroyed as a result of battle. "
           "Damage calculation is applied normally."),
    effect("Soulbound Revenant", "Zombie", "Dark", 4, 1700, 0,
           "During the End Phase, if this card is in your Graveyard because it "
           "was destroyed as a result of battle this turn, Special Summon it "
           "to your side of the field in face-up Defense Position."),
    effect("Chronicle Keeper", "Spellcaster", "Light", 4, 1200, 1600,
           "When this card is Normal Summoned, draw 1 card."),
    effect("Saltmarsh Leech", "Insect", "Water", 1, 100, 100,
           "Each time this card inflicts Battle Damage to your opponent, "
           "increase your Life Points by the same amount."),
    effect("Warbanner Captain", "Warrior", "Earth", 4, 1600, 1200,
           "All Warrior-Type monsters you control gain 300 ATK while this card "
           "remains face-up on the field."),
    effect("Quickstep Ferret", "Beast", "Earth", 2, 700, 300,
           "When your opponent Normal Summons a monster, you can Special Summon "
           "this card from your hand in face-up Defense Position."),
    effect("Voidmaw Horror", "Fiend", "Dark", 6, 2400, 1000,
           "When this card destroys a monster as a result of battle, your "
           "opponent discards 1 card at random.",
           errata="This effect activates only when the destroyed monster is "
                  "sent to the Graveyard."),
    effect("Prism Wisp", "Fairy", "Light", 2, 300, 800,
           "Once per turn, you take no Battle Damage from one battle involving "
           "this card."),
    effect("Sable Magistrate", "Fiend", "Dark", 7, 2600, 2200,
           "This card cannot be Normal Summoned or Set. This card can only be "
           "Special Summoned by removing 2 DARK monsters in your Graveyard from "
           "play. When this card is Special Summoned, destroy all Magic and Trap "
           "Cards your opponent controls.",
           errata="The DARK monsters removed from play must be in your own "
                  "Graveyard."),
    effect("3rd Watch Sentry", "Warrior", "Light", 3, 1200, 1400,
           "While this card is in face-up Defense Position, your opponent cannot "
           "select another Warrior-Type monster you control as an attack target."),
    fusion("Kaelith, Ember Sovereign", "Dragon/Fusion", "Fire", 8, 3200, 2600,
           '"Ash, the Ember Drake" + "Kilnborn Whelp"\r\n'
           "The queen of the southern kilns, crowned with living flame. "
           "Her breath once turned a winter into spring."),
    fusion("Mossgate Guardian", "Reptile/Fusion", "Earth", 6, 1900, 2700,
           '"Moss-Backed Tortoise" + "Oldbark Warden"\r\n'
           "A walking grove that guards the old gate of the valley. "
           "Nothing passes while its roots are set."),
    fusion("Twilight Lancer", "Warrior/Fusion", "Dark", 6, 2300, 1800,
           '"Vellmoor Lancer" + "Duskwing Imp"\r\n'
           "A knight who bargained with the dusk for a lance that never "
           "misses in the failing light."),
    fusion("Tempest Roc", "Winged Beast/Fusion/Effect", "Wind", 7, 2600, 2000,
           '"Gale Sparrow" + "Skyreach Kestrel"\r\n'
           "When this card destroys a monster as a result of battle, you can "
           "return 1 Magic or Trap Card on the field to its owner's hand."),
    ritual("Lady Seraphine of the Tide", "Aqua/Ritual", "Water", 7, 2700, 2300,
           ritual_text("Rite of the Drowned Bell", 7)),
    ritual("Cinderbrand Oathkeeper", "Warrior/Ritual", "Fire", 6, 2400, 2000,
           ritual_text("Oath of Cinders", 6)),
    spell("Rite of the Drowned Bell", "Ritual",
          ritual_spell_text("Lady Seraphine of the Tide", 7)),
    spell("Oath of Cinders", "Ritual",
          ritual_spell_text("Cinderbrand Oathkeeper", 6)),
    spell("Unity Loom", "",
          "Weave the monsters named as materials on a Fusion Monster into one: "
          "send them from your hand or your side of the field to the Graveyard, "
          "then play that Fusion Monster from your Fusion Deck."),
    spell("Emberbrand Blade", "Equip",
          "A FIRE monster equipped with this card increases its ATK by 500 "
          "points and decreases its DEF by 200 points."),
    spell("Brightwater Shores", "Field",
          "Increase the ATK and DEF of all WATER monsters on the field by 200 "
          "points. Decrease the ATK of all FIRE monsters on the field by 200 "
          "points."),
    spell("Lanternlight Vigil", "Continuous",
          "During each of your Standby Phases, increase your Life Points by "
          "300 points for each LIGHT monster you control."),
    spell("Swift Reprieve", "Quick-Play",
          "Activate only during your opponent's Battle Phase. Negate the attack "
          "of 1 monster and end the Battle Phase."),
    spell("Kestrel's Tailwind", "Quick-Play",
          "Select 1 face-up Winged Beast-Type monster on the field. It gains "
          "700 ATK until the End Phase of this turn."),
    spell("Quiet Harvest", "",
          "Draw 2 cards.",
          errata="You cannot activate this card if you have fewer than 2 cards "
                 "in your Deck."),
    spell("Restorative Dew", "",
          "Increase your Life Points by 1000 points."),
    spell("Cinderfall", "",
          "Destroy all monsters on the field."),
    spell("Breath of Ostrand", "",
          "Select 1 monster in either player's Graveyard and Special Summon it "
          "to your side of the field."),
    spell("Tome of Unwritten Hours", "",
          "Discard 1 card from your hand. Add 1 Magic Card from your Deck to "
          "your hand, then shuffle your Deck."),
    trap("Kaelith's Mirror", "Counter",
         "Negate the activation of a Magic Card and destroy it."),
    trap("Snare of Thorns", "",
         "Activate only when an opponent's monster declares an attack. Destroy "
         "the attacking monster."),
    trap("Sinking Bog", "",
         "Activate only when your opponent Normal Summons or Flip Summons a "
         "monster with 1000 or more ATK. Destroy that monster."),
    trap("Rust Chains", "Continuous",
         "Select 1 monster on the field. It cannot attack or change its battle "
         "position. When the selected monster is destroyed, destroy this card."),
    trap("Warden's Refusal", "Counter",
         "Pay 1000 Life Points. Negate the Normal Summon, Flip Summon or "
         "Special Summon of a monster and destroy it."),
    trap("Ebb Tide Ambush", "",
         "Activate only when an opponent's monster declares an attack. Return "
         "the attacking monster to its owner's hand."),
]

# --- Mirewood Rising --------------------------------------------------------

MRW = [
    normal("Bogwater Newt", "Reptile", "Water", 1, 150, 300,
           "It sleeps beneath the duckweed for months at a time, waking only "
           "when the first frog of spring begins to sing."),
    normal("Reedling Sprout", "Plant", "Earth", 1, 100, 600,
           "A seedling of the great marsh reeds. Step on it and it simply "
           "grows back a little taller."),
    normal("Mireglow Firefly", "Insect", "Light", 2, 700, 300,
           "Travellers follow its pale light through the fen\u2014and that is "
           "exactly what the fen wants."),
    normal("Gnarlwood Bandit", "Warrior", "Dark", 3, 1300, 700,
           "He robs only those who stray from the causeway, which is why the "
           "causeway is always so crowded."),
    normal("Peat Shambler", "Zombie", "Earth", 3, 1100, 1200,
           "Dug from the peat after a thousand years, it still clutches the "
           "bronze sickle it was buried with."),
    normal("Hollowreed Piper", "Fairy", "Wind", 3, 1000, 900,
           "Her pipes are cut from the hollow reeds of the deep marsh. "
           "Each tune summons a different mist."),
    normal("Toadstool Sage", "Spellcaster", "Earth", 3, 900, 1400,
           "He has lived under the same giant toadstool for sixty years and "
           "knows the name of every spore in Mirewood."),
    normal("Sunken Chapel Knight", "Warrior", "Water", 4, 1700, 1100,
           "The last knight of a chapel the marsh swallowed whole. He still "
           "answers the bell that rings beneath the water."),
    normal("Cypress Stag", "Beast", "Earth", 4, 1650, 1250,
           "Its antlers are hung with moss and its hoofbeats make no sound "
           "on the soft ground of the fen."),
    normal("Blackwater Eel", "Sea Serpent", "Water", 4, 1500, 900,
           "It coils in the black pools of the deep fen, where even the "
           "herons will not fish."),
    normal("Witchlight Heron", "Winged Beast", "Light", 4, 1400, 1200,
           "It stands in the shallows so still that the swamp lights gather "
           "on its feathers like dew."),
    normal("Emberbog Salamander", "Pyro", "Fire", 4, 1600, 1000,
           "It lives in the burning peat seams under the marsh and surfaces "
           "in a hiss of steam."),
    normal("Lichen-Crusted Golem", "Rock", "Earth", 5, 1800, 2200,
           "A boundary stone that grew tired of standing still. The lichen "
           "on its back is older than the kingdom."),
    normal("Fenmother Spider", "Insect", "Dark", 5, 2000, 1300,
           "Her webs stretch from tree to tree across the whole of the "
           "eastern fen, and she feels every thread."),
    normal("Drowned Bell-Ringer", "Zombie", "Water", 6, 2200, 1900,
           "He rang the chapel bell as the waters rose, and he rings it "
           "still, far beneath the surface."),
    normal("Mudjaw Crocodile", "Reptile", "Water", 6, 2350, 1700,
           "Only its eyes show above the mud. By the time you see the rest "
           "of it, it is far too late."),
    normal("Elder Mirewood Treant", "Plant", "Earth", 7, 2450, 2600,
           "The oldest tree of Mirewood walks once a century to visit the "
           "graves of the trees it has outlived."),
    normal("Quenmarr, Swamp Leviathan", "Sea Serpent", "Water", 8, 3000, 2500,
           "When Quenmarr turns in its sleep, the whole marsh rises and "
           "falls like a breathing chest."),
    effect("Mire Hag Yrrow", "Spellcaster", "Dark", 4, 1300, 1500,
           "Once per turn, you can discard 1 card to select and destroy 1 "
           "face-up monster your opponent controls whose ATK is lower than "
           "this card's ATK."),
    effect("Spore Herald", "Plant", "Earth", 2, 600, 600,
           "When this card is destroyed as a result of battle and sent to the "
           "Graveyard, you can Special Summon 1 Plant-Type monster with 1000 or "
           "less ATK from your Deck in face-up Attack Position."),
    effect("Creeping Rot Swarm", "Insect", "Dark", 3, 900, 500,
           "During each of your Standby Phases, decrease the ATK of all "
           "face-up monsters your opponent controls by 100 points."),
    effect("Bog Lantern Wisp", "Fairy", "Light", 1, 200, 200,
           "FLIP: Select 1 card in your Graveyard and place it on the top of "
           "your Deck."),
    effect("Gravemoss Reaper", "Zombie", "Dark", 4, 1600, 1100,
           "When this card destroys a monster as a result of battle, you can "
           "Special Summon 1 Zombie-Type monster with 1500 or less ATK from "
           "your Graveyard."),
    effect("Willowshade Dryad", "Plant", "Earth", 4, 1200, 1800,
           "During each of your Standby Phases, increase your Life Points by "
           "300 points for each Plant-Type monster you control."),
    effect("Croaking Oracle", "Aqua", "Water", 2, 500, 900,
           "FLIP: Look at your opponent's hand."),
    effect("Ironroot Sentinel", "Plant", "Earth", 5, 1500, 2400,
           "This card cannot be destroyed by the effect of a Magic Card."),
    effect("Mirewood Ambusher", "Beast-Warrior", "Earth", 4, 1700, 800,
           "If this card attacks a face-down Defense Position monster, destroy "
           "that monster immediately without applying damage calculation."),
    effect("Leechmaw Horror", "Fiend", "Dark", 5, 1900, 1000,
           "When this card inflicts Battle Damage to your opponent's Life "
           "Points, increase your Life Points by 500 points."),
    effect("Sister of the Silt", "Spellcaster", "Water", 3, 1100, 1100,
           "When this card is Normal Summoned, you can add 1 Ritual Magic Card "
           "from your Deck to your hand.",
           errata="This effect can only be used once per turn."),
    effect("Carrion Crow Flock", "Winged Beast", "Dark", 3, 1000, 700,
           "Each time a monster your opponent controls is destroyed and sent "
           "to the Graveyard, this card gains 300 ATK."),
    effect("Thornhide Brute", "Beast-Warrior", "Earth", 6, 2300, 1500,
           "You can Normal Summon this card without offering a Tribute. If you "
           "do, its original ATK becomes 1500."),
    effect("Mosswitch Familiar", "Beast", "Dark", 1, 300, 200,
           "When this card is sent from the field to the Graveyard, draw 1 "
           "card."),
    fusion("Fenmother Matriarch", "Insect/Fusion", "Dark", 7, 2600, 1900,
           '"Fenmother Spider" + "Creeping Rot Swarm"\r\n'
           "Mother of every spider in the fen. Her brood darkens the sky "
           "when she stirs."),
    fusion("3-Headed Mire Hydra", "Reptile/Fusion/Effect", "Water", 8, 2900, 2400,
           '"Mudjaw Crocodile" + "Blackwater Eel" + "Bogwater Newt"\r\n'
           "This card can attack up to three times during each Battle "
           "Phase. It cannot attack your opponent directly."),
    fusion("Treefather Ossveld", "Plant/Fusion", "Earth", 8, 2800, 3100,
           '"Elder Mirewood Treant" + "Willowshade Dryad"\r\n'
           "The heart of Mirewood given form. The marsh grows greener "
           "wherever it rests its roots."),
    ritual("Silt Queen Imarra", "Spellcaster/Ritual", "Water", 8, 2900, 2600,
           ritual_text("Rite of Still Waters", 8)),
    spell("Rite of Still Waters", "Ritual",
          ritual_spell_text("Silt Queen Imarra", 8)),
    spell("Mirewood Canopy", "Field",
          "Increase the ATK of all Plant-Type and Insect-Type monsters on the "
          "field by 300 points."),
    spell("Bogroot Shackle", "Equip",
          "Equip only to a monster your opponent controls. The equipped monster "
          "loses 700 ATK and cannot change its battle position."),
    spell("Swampkin Heirloom", "Equip",
          "A Reptile-Type or Aqua-Type monster equipped with this card "
          "increases its ATK and DEF by 400 points."),
    spell("Pact of Grave-Moss", "",
          "Pay 800 Life Points. Select 1 monster in your Graveyard and Special "
          "Summon it in face-up Attack Position."),
    spell("Sporecloud", "Continuous",
          "During each of your opponent's Standby Phases, inflict 200 points of "
          "damage to your opponent's Life Points for each Plant-Type monster "
          "you control."),
    spell("Ferryman's Toll", "",
          "Return 2 cards from your Graveyard to your Deck and shuffle it. Then "
          "draw 1 card."),
    spell("Wisp-Lure", "Quick-Play",
          "Select 1 face-up monster your opponent controls and change its "
          "battle position."),
    spell("Rising Marshwater", "",
          "Destroy all monsters on the field with 1500 or less ATK."),
    trap("Sucking Quagmire", "",
         "Activate only when your opponent declares an attack. Change all "
         "Attack Position monsters your opponent controls to Defense Position."),
    trap("Drowning Grasp", "Continuous",
         "Select 1 monster your opponent controls. During each of your Standby "
         "Phases, it loses 500 ATK. When it is destroyed, destroy this card."),
    trap("Hex of the Fen", "Counter",
         "Discard 1 card. Negate the activation of a Trap Card and destroy it."),
    trap("Lurking Roots", "",
         "Activate only when your opponent Normal Summons a monster. That "
         "monster loses 1000 ATK until the End Phase of this turn."),
    trap("Bog Spirit's Bargain", "Continuous",
         "Once per turn, during your Main Phase, you can pay 500 Life Points "
         "to draw 1 card.",
         errata="You cannot use this effect during the turn this card was "
                "activated."),
]

# --- Skyforge Ascent --------------------------------------------------------

SKF = [
    normal("Sparkwright Apprentice", "Spellcaster", "Light", 1, 350, 450,
           "She swept the floors of the sky foundry for a year before she was "
           "allowed to touch a single spark."),
    normal("Gauge-Gnawing Gremlin", "Fiend", "Dark", 1, 200, 150,
           "It chews the needles off pressure gauges, which is why no skyship "
           "captain trusts a reading of zero."),
    normal("Copper Kite Drone", "Machine", "Wind", 2, 650, 800,
           "A scout built of copper foil and whalebone. It reports to the "
           "foundry by ringing tiny bells."),
    normal("Tinder Imp", "Fiend", "Fire", 2, 850, 400,
           "It lives in the forge bellows and giggles every time a smith "
           "burns a finger."),
    normal("Skyship Deckhand", "Warrior", "Water", 2, 800, 700,
           "She has never set foot on land, and says the clouds are far "
           "softer than any sea."),
    normal("Unit 7 Gearhound", "Machine", "Earth", 3, 1250, 1000,
           "Seventh of the foundry's guard hounds, and the only one that "
           "never needed rewinding."),
    normal("Cloudshear Falcon", "Winged Beast", "Wind", 3, 1200, 600,
           "Its wings cut the cloud banks into ribbons. Skyship pilots steer "
           "by the trails it leaves."),
    normal("Skyforge Smith Orren", "Warrior", "Fire", 3, 1300, 1000,
           "A master smith who forges blades in the heat of lightning caught "
           "in copper jars."),
    normal("Stormrider Vendrel", "Warrior", "Wind", 4, 1700, 1200,
           "She rides the leading edge of every storm on a saddle of "
           "riveted steel and laughs at the thunder."),
    normal("Voltaic Ram", "Thunder", "Light", 4, 1650, 1200,
           "Its horns crackle with stored lightning. Butting heads with it is "
           "a mistake made only once."),
    normal("Aurora Sylph", "Fairy", "Light", 4, 1450, 1500,
           "She paints the northern sky on the longest nights of winter, "
           "using colours no mortal eye can name."),
    normal("Anvil-Back Drudge", "Machine", "Fire", 5, 1950, 1600,
           "An iron labourer that carries the foundry's great anvil on its "
           "back from furnace to furnace."),
    normal("Halo Sentinel Mk. II", "Machine", "Light", 5, 1850, 2050,
           "The second model of the foundry's sky guard. The first model is "
           "still looking for the way down."),
    normal("Bellows Drake", "Dragon", "Fire", 6, 2250, 1600,
           "Its lungs are as large as the foundry bellows, and the smiths "
           "pay it in coal to breathe on their forges."),
    normal("Cirrus Serpent", "Dragon", "Wind", 7, 2550, 2100,
           "A dragon of the high air that never lands. Its scales are as "
           "thin and bright as frost on glass."),
    normal("Forge Titan Haldrum", "Machine", "Earth", 8, 2900, 2700,
           "The greatest work of the Skyforge, built to lift the foundry "
           "itself into the clouds."),
    normal("Smoulderscale Wyrm", "Dragon", "Dark", 8, 2850, 2350,
           "It sleeps in the cooling slag beneath the foundry and dreams of "
           "the day the fires go out."),
    effect("Overclock Engineer", "Machine", "Fire", 4, 1500, 1000,
           "Once per turn, you can select 1 face-up Machine-Type monster you "
           "control. It gains 500 ATK. Destroy it during the End Phase of this "
           "turn."),
    effect("Stormbell Chaplain", "Fairy", "Light", 4, 1300, 1700,
           "FLIP: Increase your Life Points by 1000 points for each face-up "
           "Fairy-Type monster you control."),
    effect("Arclight Lancer", "Thunder", "Light", 4, 1800, 600,
           "This card cannot attack during the turn it is Normal Summoned."),
    effect("Gyro Scout Pelta", "Machine", "Wind", 2, 600, 600,
           "When this card is Normal Summoned, look at the top card of your "
           "opponent's Deck and return it to the top."),
    effect("Crucible Golem", "Machine", "Fire", 6, 2100, 2300,
           "You can Tribute Summon this card by offering 1 Machine-Type monster "
           "as a Tribute."),
    effect("Windcutter Duelist", "Warrior", "Wind", 4, 1650, 800,
           "This card can attack twice during the same Battle Phase.",
           errata="This card cannot attack your opponent directly during the "
                  "turn it attacks twice."),
    effect("Emberwing Herald", "Winged Beast", "Fire", 4, 1400, 1000,
           "When this card is destroyed as a result of battle and sent to the "
           "Graveyard, you can add 1 FIRE monster with 1500 or less ATK from "
           "your Deck to your hand."),
    effect("Static Wisp", "Thunder", "Light", 1, 0, 0,
           "Discard this card from your hand to negate the attack of 1 "
           "opponent's monster."),
    effect("Anchorbreaker Automaton", "Machine", "Earth", 5, 1900, 1400,
           "When this card is Normal Summoned, destroy all Equip Magic Cards "
           "on the field."),
    effect("Sky Oracle Thennet", "Spellcaster", "Wind", 3, 1000, 1200,
           "Once per turn, you can look at the top card of your Deck. You can "
           "then place it on the bottom of your Deck."),
    effect("Thunderhead Wraith", "Thunder", "Dark", 6, 2300, 1200,
           "When this card is Normal Summoned, inflict 600 points of damage to "
           "your opponent's Life Points."),
    effect("Bellowsmith Twins", "Warrior", "Fire", 3, 1100, 1100,
           "When this card is Normal Summoned, you can Special Summon 1 "
           "Warrior-Type monster with 1000 or less ATK from your hand."),
    effect("Clockwork Magpie", "Machine", "Wind", 2, 500, 500,
           "When this card inflicts Battle Damage to your opponent's Life "
           "Points, your opponent discards 1 card at random.",
           errata="This effect is applied only once per Battle Phase."),
    effect("Lodestar Paladin", "Warrior", "Light", 5, 2000, 1500,
           "While this card is face-up on the field, your opponent cannot "
           "activate Equip Magic Cards."),
    effect("Hailglass Sprite", "Fairy", "Water", 3, 900, 1300,
           "FLIP: Return 1 monster on the field to its owner's hand."),
    fusion("Skyforge Dreadnought", "Machine/Fusion", "Fire", 8, 3100, 2900,
           '"Forge Titan Haldrum" + "Anvil-Back Drudge"\r\n'
           "A flying fortress of iron and fire. Its shadow alone has ended "
           "sieges before a single shot was fired."),
    fusion("Tempestlord Arvane", "Thunder/Fusion/Effect", "Wind", 7, 2700, 2100,
           '"Voltaic Ram" + "Stormrider Vendrel"\r\n'
           "When this card is Special Summoned, inflict 800 points of damage "
           "to your opponent's Life Points."),
    fusion("Twinwing Cirrus Dragon", "Dragon/Fusion", "Wind", 8, 3000, 2400,
           '"Cirrus Serpent" + "Cloudshear Falcon"\r\n'
           "Two voices of the high wind joined in one body. Its cry "
           "carries from one horizon to the other."),
    ritual("Forge-Saint Aumeryl", "Warrior/Ritual", "Light", 7, 2750, 2350,
           ritual_text("Litany of the Anvil", 7)),
    spell("Litany of the Anvil", "Ritual",
          ritual_spell_text("Forge-Saint Aumeryl", 7)),
    spell("Skyforge Foundry", "Field",
          "Increase the ATK of all Machine-Type monsters on the field by 300 "
          "points."),
    spell("Stormglass Pike", "Equip",
          "A Warrior-Type monster equipped with this card increases its ATK by "
          "600 points."),
    spell("Coil Overcharge", "Quick-Play",
          "Select 1 face-up Machine-Type or Thunder-Type monster you control. "
          "It gains 1000 ATK. Destroy it during the End Phase of this turn."),
    spell("Cogwheel Ascension", "Continuous",
          "Once per turn, you can offer 1 Machine-Type monster you control as a "
          "Tribute to draw 1 card."),
    spell("Gale-Torn Banner", "Continuous",
          "All WIND monsters you control gain 200 ATK and 200 DEF."),
    spell("Updraft Gambit", "",
          "Destroy all Magic and Trap Cards on the field."),
    spell("Kindled Reawakening", "",
          "Select 1 monster in your Graveyard and Special Summon it to your "
          "side of the field."),
    spell("Tinker's Windfall", "",
          "Draw 1 card for each face-up Machine-Type monster you control, up "
          "to a maximum of 2 cards."),
    trap("Lightning Rod Ward", "Counter",
         "Pay 1500 Life Points. Negate the activation of a Magic or Trap Card "
         "and destroy it."),
    trap("Stormfront Barrier", "",
         "Activate only when an opponent's monster declares an attack. Destroy "
         "all Attack Position monsters your opponent controls."),
    trap("Gearjam", "Continuous",
         "Machine-Type monsters cannot declare an attack."),
    trap("Recoil Spring", "",
         "Activate only when an opponent's monster declares an attack. Inflict "
         "damage to your opponent equal to half of the attacking monster's "
         "ATK."),
    trap("Skyforge Lockdown", "Continuous",
         "Each player can Normal Summon or Set only 1 monster per turn and "
         "cannot Special Summon monsters from the Fusion Deck."),
]

SETS = {"lob": LOB, "mrw": MRW, "skf": SKF}


def is_plain_text(text):
    """The program's plain-text rule for card and user names."""
    stripped = "".join(ch for ch in text if ch not in "#.- ',")
    return all(("A" <= ch <= "Z") or ("a" <= ch <= "z") or ("0" <= ch <= "9")
               for ch in stripped)


def check(sets):
    """Stop with a message when a card breaks a rule of the set format."""
    problems = []
    names = {}
    for code, cards in sets.items():
        art_names = set()
        for card in cards:
            name = card["name"]
            where = "%s/%s" % (code, name)
            if not is_plain_text(name) or name != name.strip():
                problems.append(where + ": name is not plain text")
            if name.lower() in names:
                problems.append(where + ": name also in " + names[name.lower()])
            names[name.lower()] = code
            art = name.lower().replace(" ", "")
            if art in art_names:
                problems.append(where + ": art file name clashes")
            art_names.add(art)
            if not card["group"]:
                problems.append(where + ": empty group")
            if len(card["desc"]) > MAX_DESC:
                problems.append(where + ": desc too long")
            if card["desc"].startswith('"') and card["desc"].endswith('"'):
                problems.append(where + ": desc wholly quoted")
            for key in KEY_ORDER:
                value = card[key]
                if "\n" in value.replace("\r\n", "") or value != value.strip():
                    problems.append(where + ": bad value for " + key)
            if card["type"] in ATTRIBUTES:
                level, atk, dfn = (int(card[k]) for k in ("level", "atk", "def"))
                if not 1 <= level <= 8 or not (0 <= atk <= 4000 and 0 <= dfn <= 4000) \
                        or atk % 50 or dfn % 50:
                    problems.append(where + ": bad monster numbers")
            elif card["type"] == "Magic":
                if card["icon"] not in MAGIC_ICONS:
                    problems.append(where + ": bad magic icon")
            elif card["type"] == "Trap":
                if card["icon"] not in TRAP_ICONS:
                    problems.append(where + ": bad trap icon")
            else:
                problems.append(where + ": bad type")
    if problems:
        sys.exit("\n".join(problems))


def render(cards):
    """One set file's text. A desc never holds a line break in the file:
    the fusion materials line is joined to the text with a blank."""
    lines = []
    for card in cards:
        lines.append("[%s]" % card["name"])
        for key in KEY_ORDER:
            value = card[key].replace("\r\n", " ")
            lines.append("%s=%s" % (key, value))
        lines.append("")
    return "\r\n".join(lines)


def main():
    check(SETS)
    os.makedirs(SETS_DIR, exist_ok=True)
    for code, cards in SETS.items():
        path = os.path.join(SETS_DIR, code + ".ptcg")
        with open(path, "wb") as out:
            out.write(render(cards).encode("cp1252"))
        print("%s: %d cards" % (path, len(cards)))


if __name__ == "__main__":
    main()
