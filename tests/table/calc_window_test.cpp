/*
 * Tests the LP calculator window through its widgets. CalcFixture builds a CalcWindow on the table
 * fixture's play state and language preference, finds buttons and labels by object name, and
 * clicks them by name. The cases check the default captions, arithmetic driven by clicks, keys
 * typed on digit buttons, and which characters the display keeps. They also check the three
 * buttons that apply the answer to the player's life points and the messages those buttons send.
 * The last case checks that captions come from the language file read when the window opens. The
 * window is held through a QPointer, so one deleted after closing reads as null.
 */
#include "base/duel_state.h"
#include "support/test_support.h"
#include "table/calc_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TableFixture;

namespace {

// The window is built on f.play, so f is declared first and outlives it: the destructor body
// deletes the window before any member is destroyed.
struct CalcFixture {
    TableFixture f;
    QPointer<CalcWindow> window;

    CalcFixture() { open(); }
    // A window already deleted after closing leaves the QPointer null, and deleting null does
    // nothing.
    ~CalcFixture() { delete window.data(); }

    void open()
    {
        // Any earlier window goes first, so each opening gets a fresh window that reads the
        // language file named at that moment and starts with nothing stored.
        delete window.data();
        window = new CalcWindow(f.play, f.ctx.preferences.LanguageName);
        window->show();
    }
    template <typename T> T *child(const QString &name) const
    {
        // A missing child fails the test with its name in the message, but null is still returned
        // to the caller.
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit *display() const { return child<QLineEdit>(QStringLiteral("Text1")); }
    QString sign() const { return child<QLabel>(QStringLiteral("Label1"))->text(); }
    // Digit keys share one name with the digit in brackets: digit 7 is "Command1(7)".
    QPushButton *digit(int digit) const
    {
        return child<QPushButton>(QStringLiteral("Command1(%1)").arg(digit));
    }
    // Clicks the buttons named, separated by blanks; a lone digit stands for its digit key.
    void click(const QString &names) const
    {
        for (const QString &name : names.split(u' ', Qt::SkipEmptyParts)) {
            // "5" stands for a digit key, while "Command00" or "Command2" are looked up by name.
            const bool isDigit = name.size() == 1 && name[0].isDigit();
            (isDigit ? digit(name.toInt()) : child<QPushButton>(name))->click();
        }
    }
};

} // namespace

TEST(CalcWindow, ShowsEveryControlWithItsCaption)
{
    CalcFixture c;
    EXPECT_EQ(c.window->objectName(), QStringLiteral("calc"));
    EXPECT_EQ(c.window->windowTitle(), QStringLiteral("LP Calculator"));
    EXPECT_TRUE(c.window->isWindow());
    EXPECT_EQ(c.window->windowModality(), Qt::NonModal);
    // The object name of each button and the caption it shows when no language file has been read.
    const std::pair<QString, const char *> captions[] = {
        {"Command00", "00"},
        {"Command2", "+"},
        {"Command3", "-"},
        {"Command4", "="},
        {"Command5", "C"},
        {"Command12", "Add the answer to my LP"},
        {"Command11", "Make the answer my LP"},
        {"Command10", "Subtract answer from my LP"},
    };
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(c.child<QPushButton>(name)->text(), QString::fromLatin1(caption)) << caption;
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_EQ(c.digit(digit)->text(), QString::number(digit));
    EXPECT_EQ(c.child<QLabel>(QStringLiteral("Label2"))->text(),
              QStringLiteral("Beware of the math rules reguarding addtion and subtraction of "
                             "negitive numbers. When using the buttons above"));
    // A new window starts with an empty display and no operator in the sign label.
    EXPECT_EQ(c.display()->text(), QString());
    EXPECT_EQ(c.sign(), QString());
}

TEST(CalcWindow, ButtonsDriveTheMachine)
{
    struct Case {
        const char *clicks;
        const char *display;
        const char *sign;
    };
    // Each case lists clicks, then the display and sign label after them. Pressing "=" twice
    // repeats the last step: 5+3 gives 8, then 8+3 gives 13. "3 - 10 =" gives -7, so the stored
    // value is the left operand. "Command00" appends two zeros, and "C" clears display and sign.
    const Case cases[] = {
        {"5 Command2 3 Command4", "8", "+"},   {"5 Command2 3 Command4 Command4", "13", "+"},
        {"1 0 Command3 3 Command4", "7", "-"}, {"3 Command3 1 0 Command4", "-7", "-"},
        {"7 Command00 9", "7009", ""},         {"4 Command2 2 Command4 Command5", "", ""},
    };
    for (const Case &k : cases) {
        // A fresh fixture per case, so no stored value or sign carries into the next case.
        CalcFixture c;
        c.click(QString::fromLatin1(k.clicks));
        EXPECT_EQ(c.display()->text(), QString::fromLatin1(k.display)) << k.clicks;
        EXPECT_EQ(c.sign(), QString::fromLatin1(k.sign)) << k.clicks;
    }

    CalcFixture c;
    // PressKey feeds the same digit input as the buttons: 4 then 2 gives "42".
    c.window->PressKey(4);
    c.window->PressKey(2);
    EXPECT_EQ(c.display()->text(), QStringLiteral("42"));
}

TEST(CalcWindow, KeysTypedOnADigitKeyActAsItsNeighbours)
{
    CalcFixture c;
    QPushButton *three = c.digit(3);
    // Typed while the digit-3 key has focus, "1" and "2" go into the display as themselves, not as
    // the key's own 3.
    QTest::keyClicks(three, QStringLiteral("12"));
    EXPECT_EQ(c.display()->text(), QStringLiteral("12"));
    QTest::keyClick(three, Qt::Key_Backspace);
    EXPECT_EQ(c.display()->text(), QStringLiteral("1"));
    // "+" stores the display (15) and clears it, and the sign label shows the operator.
    QTest::keyClicks(three, QStringLiteral("5+"));
    EXPECT_EQ(c.display()->text(), QString());
    EXPECT_EQ(c.sign(), QStringLiteral("+"));
    EXPECT_EQ(c.window->calculator().Storage(), 15);
    QTest::keyClicks(three, QStringLiteral("3x*="));
    EXPECT_EQ(c.display()->text(), QStringLiteral("3")); // other keys, "=" too, do nothing
    QTest::keyClick(three, Qt::Key_Backspace);
    QTest::keyClick(three, Qt::Key_Backspace); // on an empty display
    EXPECT_EQ(c.display()->text(), QString());
    // With the display emptied, "9" then "-" leaves 9 stored rather than combining it with the 15
    // stored before.
    QTest::keyClicks(three, QStringLiteral("9-"));
    EXPECT_EQ(c.sign(), QStringLiteral("-"));
    EXPECT_EQ(c.window->calculator().Storage(), 9);
}

TEST(CalcWindow, TheDisplayKeepsOnlyDigitsAndMinusWithTheCursorAtTheEnd)
{
    CalcFixture c;
    QLineEdit *display = c.display();
    // Letters typed into the display are dropped: "1a2" becomes "12".
    QTest::keyClicks(display, QStringLiteral("1a2"));
    EXPECT_EQ(display->text(), QStringLiteral("12"));
    // A character typed mid-text, even one that is dropped, leaves the cursor at the end: position
    // 2 of "12".
    display->setCursorPosition(1);
    QTest::keyClicks(display, QStringLiteral("x"));
    EXPECT_EQ(display->text(), QStringLiteral("12"));
    EXPECT_EQ(display->cursorPosition(), 2);
    display->setCursorPosition(0);
    QTest::keyClicks(display, QStringLiteral("-"));
    EXPECT_EQ(display->text(), QStringLiteral("-12")); // typed in the display, "-" is a character
    EXPECT_EQ(display->cursorPosition(), 3);
    EXPECT_EQ(c.sign(), QString());
    // The "+" button reads the typed "-12" as a negative number and stores it.
    c.click(QStringLiteral("Command2"));
    EXPECT_EQ(c.window->calculator().Storage(), -12);
}

TEST(CalcWindow, ApplyButtonsChangeTheLifePointsAndLeaveTheDisplay)
{
    struct Case {
        const char *display;
        const char *button;
        int total;
        const char *line; // null: nothing changes
    };
    // Command10 subtracts, Command12 adds and Command11 sets. From 8000, subtracting 500 gives
    // 7500, and adding -500 gives 7500 too. "5-3" is not a number and an empty display holds none,
    // so the LP and messages stay as they were.
    const Case cases[] = {
        {"500", "Command10", 7500, "Ann loses 500 LP (7500 LP)"},
        {"-500", "Command12", 7500, "Ann gains -500 LP (7500 LP)"},
        {"2000", "Command11", 2000, "Ann LP is now 2000 LP"},
        {"5-3", "Command10", 8000, nullptr},
        {"", "Command11", 8000, nullptr},
    };
    CalcFixture c;
    for (const Case &k : cases) {
        // Each case starts at 8000 LP with no sent records, because all cases share the one
        // window.
        c.f.ctx.duel.setMyLP(8000);
        c.f.clearRecords();
        c.display()->setText(QString::fromLatin1(k.display));
        c.click(QString::fromLatin1(k.button));
        EXPECT_EQ(c.f.ctx.duel.MyLP(), k.total) << k.button;
        // A change sends two messages: the new total, then the chat line announcing it.
        const QStringList sent =
            k.line ? QStringList({QStringLiteral("nl~%1").arg(k.total),
                                  QStringLiteral("ch~<Game> ") + QString::fromLatin1(k.line)})
                   : QStringList();
        EXPECT_EQ(c.f.sent.toOpponent(), sent) << k.button;
        EXPECT_EQ(c.display()->text(), QString::fromLatin1(k.display));
        EXPECT_TRUE(c.window->isVisible());
    }
}

TEST(CalcWindow, TakesItsCaptionsFromTheLanguageFileAndStartsClearEachOpening)
{
    CalcFixture c;
    // Leaves 5 stored with "+" shown, so the reopened window can be checked to start clear.
    c.click(QStringLiteral("5 Command2"));
    // command11 appears only under [view], so the [calc] section lacks it.
    c.f.program.writeFile(QStringLiteral("languages/mine.txt"),
                          "[calc]\r\ntitle=Rechner\r\ncommand10=Abziehen\r\ncommand12=Dazu\r\n"
                          "label2=Achtung\r\n[view]\r\ncommand11=Falsch\r\n");
    c.f.ctx.preferences.LanguageName = c.f.program.path(QStringLiteral("languages/mine.txt"));
    EXPECT_EQ(c.window->windowTitle(), QStringLiteral("LP Calculator")); // read on opening only

    // Closing schedules the window's deletion; delivering the deferred delete events carries it
    // out now, which the null QPointer then shows.
    c.window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.window.isNull());
    // The new window reads the file the preference now names.
    c.open();
    EXPECT_EQ(c.window->windowTitle(), QStringLiteral("Rechner"));
    EXPECT_EQ(c.child<QPushButton>(QStringLiteral("Command10"))->text(),
              QStringLiteral("Abziehen"));
    EXPECT_EQ(c.child<QPushButton>(QStringLiteral("Command12"))->text(), QStringLiteral("Dazu"));
    EXPECT_EQ(c.child<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("Achtung"));
    // A key the section lacks blanks its caption; the keys keep theirs.
    EXPECT_EQ(c.child<QPushButton>(QStringLiteral("Command11"))->text(), QString());
    EXPECT_EQ(c.child<QPushButton>(QStringLiteral("Command4"))->text(), QStringLiteral("="));
    EXPECT_EQ(c.sign(), QString());
    EXPECT_EQ(c.window->calculator().Storage(), 0);
}
