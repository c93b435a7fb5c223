/*
 * Tests the card text panel, covering the text, background and per-character colours that
 * ShowCardInfo writes for each kind of card and the rule that leaves a card already shown
 * untouched. They also cover the panel's own position arithmetic, where CR LF counts as two
 * characters. Each test reads the panel back through colourCodes, which turns every visible
 * character into one letter, and compares the result with a string built by expectedCodes. Changed
 * signals are counted with a spy that is created after any setup writes.
 */
#include "cards/card_panel.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace tavlora;

namespace {

// The colours are compared by exact RGB equality with the panel background and with each
// fragment's foreground, so a shade that is one step off fails the test.
const QColor Black(0x00, 0x00, 0x00);
const QColor White(0xFF, 0xFF, 0xFF);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Orange(0xFF, 0x80, 0x00);
const QColor Peach(0xFF, 0xC0, 0x80);
const QColor Purple(0xC0, 0x00, 0xC0);
const QColor Teal(0x00, 0xC0, 0xC0);
const QColor Pink(0xFF, 0x80, 0xFF);

// One letter per character of the panel (line breaks left out): k black, w white, r red.
QString colourCodes(const CardPanel &panel)
{
    QString codes;
    // Fragments never hold the separator between blocks, so only visible characters get a letter.
    // Any colour other than the three named ones becomes '?'.
    for (QTextBlock block = panel.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QColor color = fragment.charFormat().foreground().color();
            const QChar code = color == Black   ? u'k'
                               : color == White ? u'w'
                               : color == Red   ? u'r'
                                                : u'?';
            codes += QString(fragment.length(), code);
        }
    }
    return codes;
}

// The expected codes: the whole text in one colour, its last redTail characters red.
QString expectedCodes(const QString &text, QChar code, int redTail = 0)
{
    // CR LF pairs are removed before counting because the codes skip line breaks. For the drake
    // text, the red tail of 21 is "Errata:" (7) plus "Once per turn." (14).
    const int length = int(QString(text).remove(QStringLiteral("\r\n")).size());
    return QString(length - redTail, code) + QString(redTail, u'r');
}

CardRecord card(const char *name, const char *group, const char *type, const char *level,
                const char *desc, const char *errata = "")
{
    CardRecord c;
    c.name = QString::fromLatin1(name);
    c.group = QString::fromLatin1(group);
    c.type = QString::fromLatin1(type);
    c.level = QString::fromLatin1(level);
    c.desc = QString::fromLatin1(desc);
    c.errata = QString::fromLatin1(errata);
    return c;
}

} // namespace

TEST(ShowCardInfo, TextAndColoursByKind)
{
    CardRecord normal = card("Storm Wolf", "Beast", "Wind", "4", "Runs ahead.");
    normal.atk = QStringLiteral("1600");
    normal.def = QStringLiteral("1200");
    CardRecord effect =
        card("Ember Drake", "Dragon/Effect", "Fire", "5", "Deal 300 damage.", "Once per turn.");
    const CardRecord fusion = card("Twin Fang", "Beast/Fusion", "Dark", "7", "Wolf + Drake");
    const CardRecord fusionErrata =
        card("Twin Fang", "Beast/FUSION", "Dark", "7", "Wolf + Drake", "Needs both.");
    CardRecord magic = card("Quiet Rite", "Ritual Magic", "Magic", "", "Summons a ritual.");
    magic.icon = QStringLiteral("Ritual");
    const CardRecord trap = card("Mirror Snare", "Trap", "TRAP", "", "Negate an attack.");
    CardRecord bad;
    bad.name = CardNames::Bad;
    CardRecord opponentFaceDown = normal;
    opponentFaceDown.faceDown = true;
    CardRecord ownFaceDown = effect;
    ownFaceDown.faceDown = true;
    ownFaceDown.controlled = true;
    CardRecord ownBack = normal; // the wire name of a face-down card is never shown
    ownBack.name = CardNames::Back;
    ownBack.controlled = true;
    const CardRecord mirrored = card("Face Down Card", "", "", "", "");
    // "Errata:" inside the errata: red starts at the last one and stops at the end of the text.
    const CardRecord errataInErrata = card("Odd", "Beast", "Wind", "", "Text", "See Errata:1");

    struct Case {
        const char *label;
        CardRecord card;
        QString text;
        QColor background;
        QString codes;
    };
    const QString wolfText = QStringLiteral(
        "Storm Wolf\r\nGroup: Beast\r\nType: Wind\r\nLevel:4\r\nAtk: 1600\r\nDef: 1200\r\n"
        "Runs ahead.");
    const QString drakeText =
        QStringLiteral("Ember Drake\r\nGroup: Dragon/Effect\r\nType: Fire\r\n"
                       "Level:5\r\nDeal 300 damage.\r\nErrata:Once per turn.");
    const QString fangText =
        QStringLiteral("Twin Fang\r\nGroup: Beast/Fusion\r\nType: Dark\r\nLevel:7\r\nWolf + Drake");
    const QString fangErrataText =
        QStringLiteral("Twin Fang\r\nGroup: Beast/FUSION\r\nType: Dark\r\n"
                       "Level:7\r\nWolf + Drake\r\nErrata:Needs both.");
    const QString riteText = QStringLiteral(
        "Quiet Rite\r\nGroup: Ritual Magic\r\nType: Magic\r\nIcon:Ritual\r\nSummons a ritual.");
    const QString snareText =
        QStringLiteral("Mirror Snare\r\nGroup: Trap\r\nType: TRAP\r\nNegate an attack.");
    const QString badText = QStringLiteral("bad card\r\nGroup: \r\nType: \r\n");
    const QString faceDown = QStringLiteral("Face Down Card");
    const QString oddText =
        QStringLiteral("Odd\r\nGroup: Beast\r\nType: Wind\r\nText\r\nErrata:See Errata:1");

    // Level, Atk, Def and Icon lines appear only when the field is filled, and Level and Icon have
    // no space after the colon. An own face-down card shows its full text, while an opponent's
    // card and a card named Back show only "Face Down Card".
    const Case cases[] = {
        {"normal", normal, wolfText, Peach, expectedCodes(wolfText, u'k')},
        {"effect with errata", effect, drakeText, Orange, expectedCodes(drakeText, u'k', 21)},
        {"fusion", fusion, fangText, Purple, expectedCodes(fangText, u'w')},
        {"fusion with errata", fusionErrata, fangErrataText, Purple,
         expectedCodes(fangErrataText, u'k', 18)},
        {"magic", magic, riteText, Teal, expectedCodes(riteText, u'k')},
        {"trap", trap, snareText, Pink, expectedCodes(snareText, u'k')},
        {"bad card", bad, badText, Peach, expectedCodes(badText, u'k')},
        {"opponent face down", opponentFaceDown, faceDown, White, expectedCodes(faceDown, u'k')},
        {"own face down", ownFaceDown, drakeText, Orange, expectedCodes(drakeText, u'k', 21)},
        {"own card named back", ownBack, faceDown, White, expectedCodes(faceDown, u'k')},
        {"mirrored face-down card", mirrored, faceDown, White, expectedCodes(faceDown, u'k')},
        {"errata inside errata", errataInErrata, oddText, Peach, expectedCodes(oddText, u'k', 8)},
    };
    const CardRecord earlier = card("Earlier", "Fusion", "Dark", "", "Shown before.");
    for (const Case &c : cases) {
        CardPanel panel;
        // Something else was shown before: a fusion card's white must not stay behind.
        ShowCardInfo(earlier, panel);
        // The spy is created after the earlier card has been shown, so the expected count of one
        // covers only the call under test.
        QSignalSpy changed(&panel, &CardPanel::changed);
        ShowCardInfo(c.card, panel);
        EXPECT_EQ(panel.plainText(), c.text) << c.label;
        EXPECT_EQ(panel.backgroundColor(), c.background) << c.label;
        EXPECT_EQ(colourCodes(panel), c.codes) << c.label;
        EXPECT_EQ(changed.count(), 1) << c.label;
    }
}

TEST(ShowCardInfo, ACardAlreadyShownIsLeftAlone)
{
    CardPanel panel;
    const CardRecord wolf = card("Storm Wolf", "Beast", "Wind", "4", "Runs ahead.");
    ShowCardInfo(wolf, panel);
    panel.setBackgroundColor(Teal); // as an "fc~" for the card would
    QSignalSpy changed(&panel, &CardPanel::changed);

    // Showing the same card again emits no signal, and the Teal that was set by hand survives.
    ShowCardInfo(wolf, panel);
    // Any card whose text the panel already holds counts as shown.
    ShowCardInfo(card("Other", "Beast/Fusion", "Dark", "", "ahead"), panel);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(panel.backgroundColor(), Teal);
    EXPECT_TRUE(panel.plainText().startsWith(QStringLiteral("Storm Wolf\r\n")));

    // Without a card text the panel is written every time.
    const CardRecord blank = card("Blank", "Beast", "Wind", "", "");
    ShowCardInfo(blank, panel);
    panel.setBackgroundColor(Teal);
    ShowCardInfo(blank, panel);
    // The count of three is one for each of the two blank writes plus one for the
    // setBackgroundColor between them, which the second write turns back to Peach.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(panel.backgroundColor(), Peach);
    EXPECT_EQ(panel.plainText(), QStringLiteral("Blank\r\nGroup: Beast\r\nType: Wind\r\n"));
}

TEST(CardPanel, PositionsCountLineBreaksAsCrLf)
{
    CardPanel panel;
    // Windows-1252 text keeps its non-breaking space.
    panel.setPlainText(QStringLiteral("ab\r\ncd\r\ne\u00A0f"));
    EXPECT_EQ(panel.plainText(), QStringLiteral("ab\r\ncd\r\ne\u00A0f"));
    // Positions count CR LF as two characters: a0 b1 CR2 LF3 c4 d5 CR6 LF7 e8. So start 4 with
    // length 5 ends at e and turns three visible characters red.
    panel.setTextColor(4, 5, Red); // "cd", the line break, "e"
    EXPECT_EQ(colourCodes(panel), QStringLiteral("kkrrrkk"));
    // A range that runs past the end stops at the last character, which turns e, the non-breaking
    // space and f red.
    panel.setTextColor(8, 1000, Red);
    EXPECT_EQ(colourCodes(panel), QStringLiteral("kkrrrrr"));
    // A negative start and a zero length change nothing: a and b stay black instead of being
    // clamped to white.
    panel.setTextColor(-1, 3, White);
    panel.setTextColor(2, 0, White);
    EXPECT_EQ(colourCodes(panel), QStringLiteral("kkrrrrr"));

    QSignalSpy changed(&panel, &CardPanel::changed);
    // Clearing emits one changed signal and also resets the background to White.
    panel.clear();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panel.plainText(), QString());
    EXPECT_EQ(panel.backgroundColor(), White);
}
