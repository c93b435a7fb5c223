/*
 * Checks the macro editor from end to end. A test program folder is prepared with one saved macro
 * slot and a language file, and the editor is opened from the Macro10 item. Text typed into four
 * boxes and saved with Command1 must then appear in four places: the preferences, the settings
 * file, each macro item's caption, and the chat line that item sends. Reopening the editor must
 * show the saved text again.
 */
#include "app/macro_window.h"
#include "app/main_window.h"
#include "net/recording_sender.h"
#include "support/test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

TEST(MacroWindow, SavedMacrosGoToTheSettingsTheMenuAndTheKeys)
{
    RecordingSender sent;
    TestProgram program(&sent);
    program.copyBundledData();
    program.writeFile(QStringLiteral("settings.ini"),
                      "[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=33\r\n"
                      "slot9=Good game!\r\n");
    program.writeFile(QStringLiteral("languages/mine.txt"), "[macrowindow]\r\ntitle=Makros\r\n");
    AppContext &ctx = *program.ctx;
    MainWindow window(ctx, program.browser);
    window.startUp();
    // This is set after startUp but before the editor first opens, and the expected title then
    // comes from this file.
    ctx.preferences.LanguageName = program.path(QStringLiteral("languages/mine.txt"));

    window.action(QStringLiteral("Macro10"))->trigger();
    auto *editor = window.findChild<MacroWindow *>(QStringLiteral("MacroWindow"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Makros"));
    const auto box = [&](int i) {
        return editor->findChild<QLineEdit *>(QStringLiteral("Text1(%1)").arg(i));
    };
    EXPECT_EQ(box(0)->text(), QStringLiteral("Heads or Tails?"));
    // Settings keys count from 1 and boxes from 0, so the saved key slot9 fills box 8, whose menu
    // item is Macro9.
    EXPECT_EQ(box(8)->text(), QStringLiteral("Good game!"));

    // Typed text of every kind is kept as typed: the wire's separators, markup, a mnemonic sign,
    // a length far beyond a chat line's.
    struct Case {
        int slot;
        QString typed;
        // The tilde and colon are escaped as named words and angle brackets are dropped, so
        // "<b>hi</b>" goes out as "bhi/b".
        QString wire; // after "ch~<Ann> "
    };
    const Case cases[] = {
        {0, QStringLiteral("a~b:c"), QStringLiteral("a%tilde%b%clolon%c")},
        {1, QString(200, u'w'), QString(200, u'w')},
        {2, QStringLiteral("Tom & Jerry"), QStringLiteral("Tom & Jerry")},
        {3, QStringLiteral("<b>hi</b>"), QStringLiteral("bhi/b")},
    };
    for (const Case &c : cases)
        box(c.slot)->setText(c.typed);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());

    for (const Case &c : cases) {
        const QString item = QStringLiteral("Macro%1").arg(c.slot + 1);
        EXPECT_EQ(ctx.preferences.Macros[c.slot], c.typed);
        EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("slot%1").arg(c.slot + 1)), c.typed);
        QAction *macro = window.action(item);
        // The caption shows the text itself: an "&" is no keyboard mnemonic.
        EXPECT_EQ(QKeySequence::mnemonic(macro->text()), QKeySequence()) << c.typed.toStdString();
        // The caption doubles each "&" so that Qt shows it literally; undoing the doubling gives
        // back the typed text.
        EXPECT_EQ(macro->text().replace(QStringLiteral("&&"), QStringLiteral("&")), c.typed);
        // Clearing the record lets each check see only this macro's own message.
        sent.sent.clear();
        macro->trigger();
        EXPECT_EQ(sent.toOpponent(), QStringList{QStringLiteral("ch~<Ann> ") + c.wire})
            << item.toStdString();
    }
    // Neither saving nor sending, even the 200-character text, may raise a prompt.
    EXPECT_TRUE(program.prompt.messages().isEmpty());

    // Opened again, it shows what was saved.
    window.action(QStringLiteral("Macro10"))->trigger();
    EXPECT_EQ(box(0)->text(), QStringLiteral("a~b:c"));
    EXPECT_EQ(box(1)->text().size(), 200);
}
