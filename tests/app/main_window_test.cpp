#include "app/main_window.h"
#include "support/test_support.h"

#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

TEST(MainWindow, ClickingACardLinkShowsTheCardInTheSelectedCardPanel)
{
    TestProgram p;
    p.copyBundledData();
    p.writeFile(QStringLiteral("settings.ini"),
                "[settings]\r\nusername=Ann\r\nfirsttime=no\r\nupdateday=33\r\n");
    MainWindow window(*p.ctx, p.browser);
    window.startUp();
    DuelLog &log = p.ctx->log;
    log.AddToLog(QStringLiteral("Ann drew a {card='Nightglass Assassin' set='lob'}"),
                 QStringLiteral("Game"), false);
    const QTextBlock line = log.document()->lastBlock().previous();
    log.clickAt(line.position() + int(line.text().indexOf(u"Nightglass")) + 3);

    auto *panel = window.findChild<QTextEdit *>(QStringLiteral("selectedcard"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->toPlainText().startsWith(QStringLiteral("Nightglass Assassin\n")));
    EXPECT_TRUE(panel->toPlainText().contains(QStringLiteral("Errata:")));
    EXPECT_EQ(panel->palette().color(QPalette::Base), QColor(0xFF, 0x80, 0x00)); // effect monster
}
