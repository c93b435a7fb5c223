#include "large_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavlora::bench {

namespace {

// Everything below mirrors tools/make_large_db.py draw for draw.
constexpr int SetCount = 300;
constexpr int CardCount = 12000;
constexpr size_t MaxDesc = 749;

constexpr std::array<std::string_view, 24> Adjectives = {
    "Ancient", "Blazing", "Silent",   "Crimson",  "Hollow",  "Iron",   "Gilded",    "Frost",
    "Shadow",  "Thunder", "Verdant",  "Ashen",    "Radiant", "Sunken", "Wandering", "Grim",
    "Pale",    "Storm",   "Mirewood", "Obsidian", "Lunar",   "Twin",   "Feral",     "Cursed",
};
constexpr std::array<std::string_view, 24> Nouns = {
    "Drake",   "Knight",  "Wolf",   "Sorcerer", "Golem",  "Serpent", "Warden",  "Moth",
    "Titan",   "Hound",   "Oracle", "Spider",   "Treant", "Reaper",  "Falcon",  "Squire",
    "Lantern", "Chimera", "Wraith", "Beetle",   "Archer", "Kraken",  "Phoenix", "Sentinel",
};
constexpr std::array<std::string_view, 8> Places = {
    "the Deep",       "the Vale",         "Brightwater", "the Ember Gate",
    "the North Wind", "the Last Harbour", "Stonehall",   "the Hollow Moon",
};
constexpr std::array<std::string_view, 12> MagicWords = {
    "Ritual", "Tome", "Blessing", "Barrier", "Storm", "Pact",
    "Mirror", "Gate", "Rebirth",  "Sword",   "Field", "Harvest",
};
constexpr std::array<std::string_view, 16> Races = {
    "Dragon", "Spellcaster", "Warrior", "Beast", "Insect", "Fiend", "Zombie",  "Fish",
    "Fairy",  "Machine",     "Rock",    "Plant", "Aqua",   "Pyro",  "Thunder", "Winged Beast",
};
constexpr std::array<std::string_view, 6> Attributes = {"Wind",  "Water", "Dark",
                                                        "Light", "Earth", "Fire"};
constexpr std::array<std::string_view, 6> MagicIcons = {"",           "Equip", "Ritual",
                                                        "Continuous", "Field", "Quick-Play"};
constexpr std::array<std::string_view, 3> TrapIcons = {"", "Continuous", "Counter"};
constexpr std::array<std::string_view, 65> TextWords = {
    "when",     "this",     "card",     "is",      "summoned", "destroy",   "one",     "monster",
    "your",     "opponent", "controls", "draw",    "two",      "cards",     "from",    "deck",
    "during",   "each",     "end",      "phase",   "pay",      "500",       "life",    "points",
    "or",       "send",     "it",       "to",      "the",      "graveyard", "all",     "face-up",
    "monsters", "gain",     "300",      "attack",  "until",    "turn",      "select",  "target",
    "spell",    "trap",     "on",       "field",   "return",   "hand",      "special", "summon",
    "level",    "4",        "lower",    "cannot",  "be",       "negated",   "once",    "per",
    "if",       "would",    "instead",  "discard", "a",        "random",    "shuffle", "its",
    "owner's",
};

class Generator {
public:
    explicit Generator(uint32_t seed)
        : m_state(seed)
    {}
    uint32_t next(uint32_t bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % bound;
    }
    template <size_t N> std::string pick(const std::array<std::string_view, N> &items)
    {
        return std::string(items[next(uint32_t(N))]);
    }

private:
    uint32_t m_state;
};

std::vector<std::string> setCodes()
{
    std::vector<std::string> codes;
    for (int i = 0; i < SetCount; ++i) {
        const int v = (i * 7919 + 1234) % (26 * 26 * 26);
        codes.push_back({char('a' + v / 676), char('a' + v / 26 % 26), char('a' + v % 26)});
    }
    bool hasLob = false;
    for (const std::string &code : codes)
        hasLob = hasLob || code == "lob";
    if (!hasLob)
        codes[0] = "lob";
    return codes;
}

std::vector<int> setSizes(Generator &gen)
{
    std::vector<int> sizes;
    const int perSet = CardCount / SetCount;
    for (int i = 0; i < SetCount / 2; ++i) {
        const int d = int(gen.next(16));
        sizes.push_back(perSet + d);
        sizes.push_back(perSet - d);
    }
    return sizes;
}

std::string join(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string cardName(Generator &gen, bool magicOrTrap)
{
    std::vector<std::string> words;
    if (magicOrTrap) {
        words.push_back(gen.pick(Adjectives));
        words.push_back(gen.pick(MagicWords));
    } else {
        words.push_back(gen.pick(Adjectives));
        words.push_back(gen.pick(Nouns));
        if (gen.next(3) == 0)
            words.insert(words.begin(), gen.pick(Adjectives));
    }
    if (gen.next(4) == 0) {
        words.push_back("of");
        words.push_back(gen.pick(Places));
    }
    if (gen.next(40) == 0)
        words.insert(words.begin(), std::to_string(2 + gen.next(7)) + "-Headed");
    return join(words);
}

std::string cardText(Generator &gen, size_t length)
{
    std::string text;
    bool sentenceStart = true;
    while (text.size() < length) {
        std::string word = gen.pick(TextWords);
        if (sentenceStart)
            word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
        text += (text.empty() ? "" : " ") + word;
        sentenceStart = gen.next(9) == 0;
        if (sentenceStart)
            text += ".";
    }
    return text.substr(0, MaxDesc);
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string setFileText(Generator &gen, int size)
{
    std::set<std::string> seen;
    std::string out;
    for (int i = 0; i < size; ++i) {
        const uint32_t roll = gen.next(100);
        const char *kind = roll < 45   ? "normal"
                           : roll < 65 ? "effect"
                           : roll < 70 ? "fusion"
                           : roll < 73 ? "ritual"
                           : roll < 87 ? "magic"
                                       : "trap";
        const std::string_view k = kind;
        const std::string baseName = cardName(gen, k == "magic" || k == "trap");
        std::string icon, level, atk, def, group, type;
        if (k == "magic") {
            icon = gen.pick(MagicIcons);
            group = icon == "Ritual" ? "Ritual Magic" : "Magic";
            type = "Magic";
        } else if (k == "trap") {
            icon = gen.pick(TrapIcons);
            group = "Trap";
            type = "Trap";
        } else {
            const std::string race = gen.pick(Races);
            group = k == "normal"   ? race
                    : k == "effect" ? race + "/Effect"
                    : k == "fusion" ? race + "/Fusion"
                                    : race + "/Ritual";
            type = gen.pick(Attributes);
            const bool low = gen.next(3) != 0;
            level = std::to_string(low ? 1 + gen.next(4) : 5 + gen.next(8));
            atk = std::to_string(gen.next(61) * 50);
            def = std::to_string(gen.next(61) * 50);
        }
        const std::string desc = cardText(gen, 60 + gen.next(690));
        std::string errata;
        if (gen.next(15) == 0)
            errata = cardText(gen, 40 + gen.next(120));

        std::string name = baseName;
        for (int n = 2; seen.count(lower(name)); ++n)
            name = baseName + " " + std::to_string(n);
        seen.insert(lower(name));

        out += "[" + name + "]\r\n";
        out += "group=" + group + "\r\ntype=" + type + "\r\nicon=" + icon + "\r\nlevel=" + level +
               "\r\natk=" + atk + "\r\ndef=" + def + "\r\ndesc=" + desc + "\r\nerrata=" + errata +
               "\r\nfusion=" + (k == "fusion" ? "True" : "False") + "\r\n\r\n";
    }
    return out;
}

} // namespace

bool writeLargeDatabase(const QString &folder)
{
    const QString setsDir = folder + QStringLiteral("/sets");
    if (!QDir().mkpath(setsDir))
        return false;
    Generator gen(20021202u);
    const std::vector<int> sizes = setSizes(gen);
    const std::vector<std::string> codes = setCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string text = setFileText(gen, sizes[i]);
        QSaveFile file(setsDir + u'/' + QString::fromStdString(codes[i]) + QStringLiteral(".ptcg"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(text.data(), qint64(text.size()));
        if (!file.commit())
            return false;
    }
    return true;
}

QString largeDatabaseFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/tavlora-large-db-1");
    const QString stamp = folder + QStringLiteral("/complete");
    if (!QFileInfo::exists(stamp)) {
        // Index files of an interrupted run may not match; start from scratch.
        QDir(folder).removeRecursively();
        if (writeLargeDatabase(folder)) {
            QFile done(stamp);
            if (done.open(QIODevice::WriteOnly))
                done.write("300 set files, 12000 cards\n");
        }
    }
    return folder;
}

} // namespace tavlora::bench
