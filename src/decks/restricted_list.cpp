/*
 * Holds the fixed restricted list as a table of names with their per-entry limits and answers two
 * lookups from it: the limit of one name, and the names of one limit class. restrictedListText
 * builds the editor's display text by combining fixed heading lines with those per-class name
 * lists. The names it shows therefore come from the same table RestrictedLimit checks.
 */
#include "restricted_list.h"

namespace tavlora {

namespace {

// One row of the table: a Latin-1 name and its limit. Only 1 and 2 occur here; 3 is
// RestrictedLimit's answer for names not in the table.
struct RestrictedCard {
    const char *name;
    qint16 limit;
};

// The restricted list of 12/2/02, in the order the deck editor shows it. No card is forbidden.
constexpr RestrictedCard Restricted[] = {
    {"Nightglass Assassin", 1},
    {"Chronicle Keeper", 1},
    {"Sable Magistrate", 1},
    {"Quiet Harvest", 1},
    {"Cinderfall", 1},
    {"Breath of Ostrand", 1},
    {"Tome of Unwritten Hours", 1},
    {"Kaelith's Mirror", 1},
    {"Snare of Thorns", 1},
    {"Warden's Refusal", 1},
    {"Kaelith, Ember Sovereign", 1},
    {"Sister of the Silt", 1},
    {"Mosswitch Familiar", 1},
    {"Mire Hag Yrrow", 1},
    {"Bog Lantern Wisp", 1},
    {"Pact of Grave-Moss", 1},
    {"Rising Marshwater", 1},
    {"Hex of the Fen", 1},
    {"Windcutter Duelist", 1},
    {"Clockwork Magpie", 1},
    {"Thunderhead Wraith", 1},
    {"Emberwing Herald", 1},
    {"Skyforge Dreadnought", 1},
    {"Updraft Gambit", 1},
    {"Kindled Reawakening", 1},
    {"Tinker's Windfall", 1},
    {"Lightning Rod Ward", 1},
    {"Stormfront Barrier", 1},
    {"Unity Loom", 2},
    {"Voidmaw Horror", 2},
    {"Hailglass Sprite", 2},
    {"Cogwheel Ascension", 2},
    {"Bog Spirit's Bargain", 2},
};

} // namespace

qint16 RestrictedLimit(const QString &name)
{
    const QString lower = name.toLower();
    // Linear scan that converts each table name to lower case on every call; the first matching
    // row decides the limit.
    for (const RestrictedCard &card : Restricted) {
        if (QString::fromLatin1(card.name).toLower() == lower)
            return card.limit;
    }
    return 3;
}

QStringList restrictedNames(qint16 limit)
{
    QStringList names;
    for (const RestrictedCard &card : Restricted) {
        // Rows are kept in table order, so the text lists names as the table does.
        if (card.limit == limit)
            names.append(QString::fromLatin1(card.name));
    }
    return names;
}

QString restrictedListText()
{
    QStringList lines{QStringLiteral("Restricted List"),
                      QStringLiteral("Valid as of 12/2/02"),
                      QStringLiteral("Forbidden Cards:"),
                      QStringLiteral("(Zero Per Deck)"),
                      QString(),
                      QStringLiteral("None at this time"),
                      QStringLiteral("Limited Cards:"),
                      QStringLiteral("(One Per Deck)")};
    // Example: with 28 limited and 5 semi-limited names, the text has 8 + 28 + 3 + 5 = 44 lines.
    lines += restrictedNames(1);
    lines += {QString(), QStringLiteral("Semi-Limited Cards:"), QStringLiteral("(Two Per Deck)")};
    lines += restrictedNames(2);
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace tavlora
