/*
 * Checks which table cards previewOfTableCard gives a preview for. Own cards get one either way
 * up, while others' cards get one only face up. Face-down cards never get one while watching, and
 * the empty, DRAWN, back and bad card names never do.
 */
#include "support/test_support.h"
#include "table/card_preview.h"

#include <gtest/gtest.h>

using namespace tavlora;

// Which table cards the hover preview may show, and that it shows them face up.
TEST(PreviewOfTableCard, ShowsOnlyWhatThisPlayerMaySeeFaceUp)
{
    struct Case {
        const char *what;
        const char *name;
        bool faceDown;
        bool controlled;
        bool watching;
        bool shown;
    };
    const Case cases[] = {
        {"own face up", "Pale Moth", false, true, false, true},
        {"own face down", "Pale Moth", true, true, false, true},
        {"opponent's face up", "Pale Moth", false, false, false, true},
        {"opponent's face down", "Face Down Card", true, false, false, false},
        // Turned over after it was seen: the record keeps the name, the table shows the back.
        {"opponent's, turned face down", "Pale Moth", true, false, false, false},
        {"face up while watching", "Pale Moth", false, false, true, true},
        {"face down while watching", "Pale Moth", true, false, true, false},
        {"controlled face down while watching", "Pale Moth", true, true, true, false},
        {"empty entry", "", false, true, false, false},
        {"drawn", "DRAWN", false, true, false, false},
        {"back", "back", false, false, false, false},
        {"bad card", "bad card", false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every card gets table number 7, so the preview can be checked to keep it.
        CardRecord card = test::cardNamed(QString::fromLatin1(c.name), 7);
        card.faceDown = c.faceDown;
        card.controlled = c.controlled;
        const std::optional<CardRecord> preview = previewOfTableCard(card, c.watching);
        EXPECT_EQ(preview.has_value(), c.shown);
        if (!preview)
            continue;
        // A preview is always face up, even for the player's own face-down card, and carries the
        // name and table number of the card it shows.
        EXPECT_FALSE(preview->faceDown);
        EXPECT_EQ(preview->name, card.name);
        EXPECT_EQ(preview->tableNo, 7);
    }
}
