/*
 * Checks that each viewer mode and its short name map both ways: text() gives the name, and
 * fromText() parses it back to an equal mode.
 */
#include "table/view_mode.h"

#include <gtest/gtest.h>

using namespace tavlora;

TEST(ViewMode, EachModeKeepsItsShortName)
{
    const struct {
        ViewMode mode;
        const char *text;
    } cases[] = {
        {{}, ""},
        {ViewMode::Zone::Deck, "deck"},
        {ViewMode::topOfDeck(3), "ViewTop 3"},
        {ViewMode::topOfDeck(12), "ViewTop 12"},
        {ViewMode::Zone::Graveyard, "trash"},
        {ViewMode::Zone::Fusion, "fusion"},
        {ViewMode::Zone::OpponentGraveyard, "OppTrash"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.mode.text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(ViewMode::fromText(QString::fromLatin1(c.text)) == c.mode);
    }
    // Only the short names parse, so the full word for a zone gives no mode.
    EXPECT_TRUE(ViewMode::fromText(QStringLiteral("graveyard")).isNone());
}
