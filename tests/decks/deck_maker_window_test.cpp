/*
 * Drives the deck editor window through its own widgets, found by object name, as a user would:
 * button clicks, keys, and mouse clicks on grid rows and list entries. Each test builds a
 * TestProgram with the bundled data and a real MainWindow, whose menus show what taking a deck
 * into play enables. open() must run before any helper that looks up a child widget, because they
 * all search the current window. The program's scripted prompt records every message and dialog in
 * shown and answers questions from the queued yesNoAnswers and fileAnswers. So a test queues its
 * answers before the click that asks, then reads shown afterwards, often only the part after a
 * size taken beforehand.
 */
#include "base/error_report.h"
#include "decks/deck_maker_window.h"
#include "decks/restricted_list.h"
#include "support/test_support.h"

#include "app/main_window.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// The real main window: taking a deck into play switches its menus.
struct MainWindowUnderTest {
    // The window is built from the program's context and browser. The body then closes three
    // commands, so later checks show what the editor opened.
    explicit MainWindowUnderTest(TestProgram &program)
        : window(*program.ctx, program.browser)
    {
        // As at start-up: the table menus closed.
        program.ctx->commands.setEnabled(QStringLiteral("gameplay"), false);
        program.ctx->commands.setEnabled(QStringLiteral("HP"), false);
        program.ctx->commands.setEnabled(QStringLiteral("SearchFusionDeck"), false);
    }
    MainWindow window;
    // Members initialise in declaration order, so window exists before these look up its menus and
    // action.
    QMenu *gameplay = window.menu(QStringLiteral("gameplay"));
    QMenu *hp = window.menu(QStringLiteral("HP"));
    QAction *searchFusion = window.action(QStringLiteral("SearchFusionDeck"));
};

class DeckMakerWindowTest : public ::testing::Test {
protected:
    // Copies the bundled card and deck data, which hold the three sets and the decks the tests
    // use.
    void SetUp() override { program.copyBundledData(); }

    // Each call builds a new editor under the main window and shows it in its unlocked form.
    // Assigning to the unique_ptr destroys any earlier editor.
    DeckMakerWindow &open()
    {
        window = std::make_unique<DeckMakerWindow>(program.ctx->deckEditor, &main.window);
        window->showEditor();
        return *window;
    }
    // A missing widget is recorded as a failure under its name, and null is returned.
    template <typename W> W *child(const char *name)
    {
        W *widget = window->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // A real left click, so the button's own clicked handling runs.
    void click(const char *button)
    {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    }
    QTableView *grid() { return child<QTableView>("Grid"); }
    QListWidget *list() { return child<QListWidget>("List1"); }
    QStringList entries()
    {
        QStringList items;
        for (int i = 0; i < list()->count(); ++i)
            items.append(list()->item(i)->text());
        return items;
    }
    // Moves the grid's selection to the result row of a card, as a click on it does.
    void pickResult(const QString &name)
    {
        const SearchResultsModel &results = window->editor().results();
        for (int row = 0; row < results.resultCount(); ++row) {
            if (results.nameAt(row) == name) {
                const QModelIndex index = results.index(row, SearchResultsModel::NameColumn);
                grid()->scrollTo(index);
                QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                                  grid()->visualRect(index).center());
                ASSERT_EQ(grid()->currentIndex().row(), row);
                return;
            }
        }
        FAIL() << "no result row " << name.toStdString();
    }
    // Clicks a deck-list entry.
    void pickEntry(const QString &text)
    {
        const auto found = list()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list()->scrollToItem(found.front());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(found.front()).center());
        ASSERT_EQ(list()->currentItem(), found.front());
    }
    // The card panel's text, where card details and search reports appear.
    QString panelText() { return window->editor().panel().plainText(); }
    // Lists each prompt shown from index start on, as "kind:text". A test takes shown.size()
    // before acting and compares only what the action added.
    QStringList messagesSince(size_t start)
    {
        QStringList texts;
        for (size_t i = start; i < program.prompt.shown.size(); ++i)
            texts.append(program.prompt.shown[i].kind + u':' + program.prompt.shown[i].text);
        return texts;
    }
    // Queues a Yes for the confirmation that Clear All asks for, then clicks it.
    void clearDeck()
    {
        program.prompt.yesNoAnswers.push_back(true);
        click("Command7");
    }

    // program is declared first because main is built from it. window is declared last, so it is
    // destroyed before the main window it was given as parent.
    TestProgram program;
    MainWindowUnderTest main{program};
    std::unique_ptr<DeckMakerWindow> window;
};

// Every line, the last one included, ends with CRLF, the form in which deck files are written
// here.
QString crlfLines(std::initializer_list<const char *> lines)
{
    QString text;
    for (const char *line : lines)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return text;
}

} // namespace

TEST_F(DeckMakerWindowTest, OpensWithItsControlsTheSetListAFirstSearchAndTheLastDeck)
{
    // Points "lastdeck" at a deck with a side part, which opening is expected to load.
    program.ctx->settings.WriteSetting(QStringLiteral("lastdeck"),
                                       program.path(QStringLiteral("decks/sided.dek")));
    DeckMakerWindow &w = open();
    EXPECT_EQ(w.objectName(), QStringLiteral("DeckMaker"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Deck Shop"));
    EXPECT_TRUE(w.isVisible());

    const std::pair<const char *, const char *> captions[] = {
        {"Label2", "Show cards from:"},
        {"Label3", "Name Contains:"},
        {"Label9", "Type/Icon:"},
        {"Label10", "Level"},
        {"Label11", "ATK"},
        {"Label12", "DEF"},
        {"Label8", "Deck"},
        {"Label7", "Side Deck"},
        {"Label4", "Note: Add fusion cards to the deck as normal cards. The game will seperate "
                   "them to the fusion deck automaticly."},
    };
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(child<QLabel>(name)->text(), QString::fromLatin1(caption)) << name;
    const std::pair<const char *, const char *> buttons[] = {
        {"Command11", "Search"},        {"Command3", "<-- Add"},
        {"Command4", "Delete -->"},     {"Command6", "<-- Add"},
        {"Command8", "Delete -->"},     {"Command10", "Move to Side Deck"},
        {"Command9", "Move to Deck"},   {"Command7", "Clear All"},
        {"Command1", "Load Deck"},      {"Command2", "Save Deck"},
        {"Command5", "Use this deck."},
    };
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(child<QPushButton>(name)->text(), QString::fromLatin1(caption)) << name;
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QStringLiteral("Card Search Filter"));
    for (const char *name : {"NameContains", "LevelSearch", "AtkSearch", "DefSearch"})
        EXPECT_TRUE(child<QLineEdit>(name)->text().isEmpty()) << name;
    // Each comparison box offers "<=", ">=" and "=" and starts on "<=".
    for (const char *name : {"Combo2", "Combo4", "Combo5"}) {
        QComboBox *ops = child<QComboBox>(name);
        ASSERT_EQ(ops->count(), 3) << name;
        EXPECT_EQ(ops->itemText(1), QStringLiteral(">="));
        EXPECT_EQ(ops->itemText(2), QStringLiteral("="));
        EXPECT_EQ(ops->currentText(), QStringLiteral("<=")) << name;
    }
    QComboBox *typeIcon = child<QComboBox>("TypeIcon");
    EXPECT_EQ(typeIcon->count(), 17);
    EXPECT_EQ(typeIcon->itemText(16), QStringLiteral("Quick-Play"));
    EXPECT_EQ(typeIcon->currentText(), QString());
    // The plain-text box stores lines as blocks, so the restricted list's CRLF breaks read back as
    // LF.
    EXPECT_EQ(child<QPlainTextEdit>("Text1")->toPlainText(),
              QString(restrictedListText()).replace(QStringLiteral("\r\n"), "\n"));
    EXPECT_FALSE(child<QListWidget>("File1")->isVisible());
    EXPECT_NE(child<QTextEdit>("selectedcard"), nullptr);
    EXPECT_NE(child<QLabel>("Picture1"), nullptr);

    // The set list, and the search that choosing "All" ran: every card of the three sets.
    QComboBox *sets = child<QComboBox>("Combo1");
    // "All" plus three sets. The search run on opening fills the grid with 170 cards, and the name
    // column's header carries that count.
    ASSERT_EQ(sets->count(), 4);
    EXPECT_EQ(sets->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(sets->itemText(1), QStringLiteral("Lob"));
    EXPECT_EQ(sets->itemText(3), QStringLiteral("Skf"));
    EXPECT_EQ(grid()->model()->rowCount(), 170);
    EXPECT_EQ(grid()->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Card Name (170)"));
    EXPECT_EQ(grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Set"));
    // The first column is held at 5 pixels wide.
    EXPECT_EQ(grid()->columnWidth(0), 5);
    // The opening search's report, whose time reads 0 here.
    EXPECT_EQ(panelText(), QStringLiteral("Search Done!\r\nIt took 0 mil/sec"));
    EXPECT_TRUE(grid()->isEnabled());

    // The last deck, with its side deck after the marker.
    EXPECT_EQ(w.editor().deckList().CurrentDeckPath,
              program.path(QStringLiteral("decks/sided.dek")));
    EXPECT_TRUE(entries().contains(QStringLiteral("-SIDE DECK-")));
    // The marker is not the first entry, so the main part loaded ahead of it.
    EXPECT_GT(entries().indexOf(QStringLiteral("-SIDE DECK-")), 0);
    EXPECT_EQ(child<QLabel>("Label1")->text(), w.editor().deckList().deckLabel);
    EXPECT_NE(child<QLabel>("Label1")->text(), QStringLiteral("Deck (0)"));
    // Opening shows no dialog and no message.
    EXPECT_TRUE(program.prompt.shown.empty());
}

TEST_F(DeckMakerWindowTest, LanguageFileReplacesEveryListedCaption)
{
    // Only the [deckmaker] section is read. The command5 key under [other] is ignored, as the
    // empty Command5 caption below shows.
    program.writeFile(QStringLiteral("languages/mine.txt"),
                      "[deckmaker]\r\ntitle=Kartenladen\r\ncommand11=Suchen\r\nlabel10=Stufe\r\n"
                      "frame1=Filter\r\n[other]\r\ncommand5=Nicht hier\r\n");
    program.ctx->preferences.LanguageName = program.path(QStringLiteral("languages/mine.txt"));
    DeckMakerWindow &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kartenladen"));
    EXPECT_EQ(child<QPushButton>("Command11")->text(), QStringLiteral("Suchen"));
    EXPECT_EQ(child<QLabel>("Label10")->text(), QStringLiteral("Stufe"));
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), QStringLiteral("Filter"));
    // A listed key missing from the section gives an empty caption; unlisted controls keep theirs.
    EXPECT_EQ(child<QPushButton>("Command5")->text(), QString());
    EXPECT_EQ(child<QLabel>("Label4")->text(), QString());
    // Label1 keeps "Deck (0)" because no last deck is set in this test.
    EXPECT_EQ(child<QLabel>("Label1")->text(), QStringLiteral("Deck (0)"));

    // Without the file the built-in captions stay.
    program.ctx->preferences.LanguageName = program.path(QStringLiteral("languages/none.txt"));
    // Opening again replaces the window, so child() now searches the new one.
    DeckMakerWindow &plain = open();
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Deck Shop"));
    EXPECT_EQ(child<QPushButton>("Command5")->text(), QStringLiteral("Use this deck."));
}

TEST_F(DeckMakerWindowTest, WithoutLobThereIsNoSetListAndNoMessage)
{
    // The small fixture has no Lob set. This window has no parent and lives on the stack of this
    // test.
    TestProgram small;
    small.copyFixture(QStringLiteral("small"));
    DeckMakerWindow w(small.ctx->deckEditor);
    w.showEditor();
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("Combo1"))->count(), 0);
    EXPECT_EQ(w.editor().results().rowCount(), 0);
    EXPECT_TRUE(small.prompt.shown.empty());
    // Even an empty deck list holds the side-deck marker.
    EXPECT_EQ(w.editor().deckList().entries(), QStringList{QStringLiteral("-SIDE DECK-")});
}

TEST_F(DeckMakerWindowTest, SearchThroughTheControls)
{
    open();
    // Leading spaces and upper case still find both drakes.
    QTest::keyClicks(child<QLineEdit>("NameContains"), QStringLiteral("  DRAKE"));
    click("Command11");
    const SearchResultsModel &results = window->editor().results();
    ASSERT_EQ(results.resultCount(), 2);
    EXPECT_EQ(results.nameAt(0), QStringLiteral("Ash, the Ember Drake"));
    // The grid shows set codes in upper case, while the set list shows "Skf".
    EXPECT_EQ(results.setAt(1), QStringLiteral("SKF"));
    EXPECT_EQ(results.nameAt(1), QStringLiteral("Bellows Drake"));
    EXPECT_TRUE(panelText().startsWith(QStringLiteral("Search Done!\r\nIt took ")));
    EXPECT_TRUE(child<QPushButton>("Command11")->isEnabled());
    EXPECT_TRUE(grid()->isEnabled());

    // One set through the set list (choosing it searches at once).
    child<QLineEdit>("NameContains")->clear();
    QComboBox *sets = child<QComboBox>("Combo1");
    sets->setFocus();
    // One step down from "All" chooses Lob, and choosing runs the search at once: Lob alone has 70
    // of the 170 cards.
    QTest::keyClick(sets, Qt::Key_Down);
    ASSERT_EQ(sets->currentText(), QStringLiteral("Lob"));
    EXPECT_EQ(results.resultCount(), 70);
    EXPECT_EQ(results.setAt(69), QStringLiteral("LOB"));

    // Choosing a magic or trap kind empties the number boxes at once; a monster kind keeps them.
    QComboBox *typeIcon = child<QComboBox>("TypeIcon");
    QLineEdit *level = child<QLineEdit>("LevelSearch");
    level->setText(QStringLiteral("4"));
    // A monster kind such as "Fire" keeps the typed level, while "Trap" empties it immediately.
    typeIcon->setCurrentText(QStringLiteral("Fire"));
    EXPECT_EQ(level->text(), QStringLiteral("4"));
    typeIcon->setCurrentText(QStringLiteral("Trap"));
    EXPECT_TRUE(level->text().isEmpty());
    // ...and a "Trap" search empties what was typed after choosing it.
    level->setText(QStringLiteral("4"));
    // The search itself empties the level typed after "Trap" was chosen.
    click("Command11");
    EXPECT_TRUE(level->text().isEmpty());
    ASSERT_GT(results.resultCount(), 0);
    // The first result's card, read back from the lob set, is a Trap.
    EXPECT_EQ(window->editor()
                  .services()
                  .cards.LoadCardInfo(QStringLiteral("lob"), results.nameAt(0), false)
                  .type,
              QStringLiteral("Trap"));
}

TEST_F(DeckMakerWindowTest, AVanishedSetFileStopsTheSearchWithItsMessage)
{
    open();
    // The Mrw set file vanishes after opening, so the next "All" search fails when it reaches that
    // set.
    QFile::remove(program.path(QStringLiteral("sets/mrw.ptcg")));
    const size_t before = program.prompt.shown.size();
    click("Command11");
    EXPECT_EQ(messagesSince(before),
              QStringList{QStringLiteral(
                  "message:I cannot find the right set file, make sure im in the right spot!")});
    // Lob's 70 results were already in before the failure. The panel keeps the searching text, yet
    // the button and the grid are usable again.
    EXPECT_EQ(window->editor().results().resultCount(), 70); // Lob was searched first
    EXPECT_EQ(panelText(), QStringLiteral("Searching...Please Wait"));
    EXPECT_TRUE(child<QPushButton>("Command11")->isEnabled());
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_F(DeckMakerWindowTest, ChoosingAResultOrAnEntryShowsTheCardAndItsArt)
{
    open();
    QLabel *picture = child<QLabel>("Picture1");
    // No art is shown before a card is chosen.
    EXPECT_TRUE(picture->pixmap().isNull());
    pickResult(QStringLiteral("Bristleridge Boar"));
    EXPECT_TRUE(panelText().startsWith(QStringLiteral("Bristleridge Boar\r\nGroup: ")));
    EXPECT_FALSE(picture->pixmap().isNull());

    // A deck entry shows its card; a click on a row or entry already selected shows its card
    // again after the panel showed another.
    click("Command3");
    ASSERT_EQ(entries().first(), QStringLiteral("1 Lob Bristleridge Boar"));
    const QString boar = panelText();
    const QImage boarImage = picture->pixmap().toImage();
    // Each round shows another result first, then clicks the entry, which must show the boar
    // again. In the second round the entry is still selected from the first.
    for (int round = 0; round < 2; ++round) {
        pickResult(QStringLiteral("Pale Moth"));
        ASSERT_NE(panelText(), boar) << round;
        pickEntry(QStringLiteral("1 Lob Bristleridge Boar"));
        EXPECT_EQ(panelText(), boar) << round;
        EXPECT_EQ(picture->pixmap().toImage(), boarImage) << round;
    }
    // The search's message stands alone: no card colour behind it, no art beside it.
    ASSERT_NE(window->editor().panel().backgroundColor(), QColor(Qt::white));
    click("Command11");
    ASSERT_TRUE(panelText().startsWith(QStringLiteral("Search Done!")));
    EXPECT_TRUE(picture->pixmap().isNull());
    EXPECT_EQ(window->editor().panel().backgroundColor(), QColor(Qt::white));
    // The card box's own palette turns white as well.
    EXPECT_EQ(child<QTextEdit>("selectedcard")->palette().color(QPalette::Base), QColor(Qt::white));
    // Also after that, a deck entry shows its card again.
    pickEntry(QStringLiteral("1 Lob Bristleridge Boar"));
    EXPECT_EQ(panelText(), boar);
    // The art's cache key identifies this pixmap for the checks below.
    const qint64 shownArt = picture->pixmap().cacheKey();

    // Entries that are not deck entries leave panel and picture alone.
    click("Command3");
    // A hand-edited deck with one line not in pipe form and one card that no set holds.
    program.writeFile(QStringLiteral("decks/odd.dek"), "no form at all\r\n1|Lob|Nobody Here\r\n");
    // Loading straight into the deck list replaces the deck, giving entries for both lines and the
    // marker.
    window->editor().deckList().LoadDeck(program.ctx->deckServices,
                                         program.path(QStringLiteral("decks/odd.dek")));
    for (const char *odd : {"no form at all", "-SIDE DECK-", "1 Lob Nobody Here"}) {
        const QString before = panelText();
        pickEntry(QString::fromLatin1(odd));
        EXPECT_EQ(picture->pixmap().cacheKey(), shownArt) << odd;
        // For the unknown card only the art is checked; its panel text is left unchecked.
        if (QString::fromLatin1(odd) != u"1 Lob Nobody Here") {
            EXPECT_EQ(panelText(), before) << odd;
        }
    }
}

TEST_F(DeckMakerWindowTest, AddingAndDeletingCopiesThroughTheButtons)
{
    open();
    // Starts from an empty deck.
    clearDeck();
    const QString boar = QStringLiteral("Bristleridge Boar");
    pickResult(boar);
    // The button, Enter in the grid and a double-click on the current row each add one copy, three
    // in all.
    click("Command3");
    QTest::keyClick(grid(), Qt::Key_Return); // Enter in the grid adds to the main part
    const QModelIndex current = grid()->currentIndex();
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                       grid()->visualRect(current).center());
    EXPECT_EQ(entries(), QStringList({QStringLiteral("3 Lob Bristleridge Boar"),
                                      QStringLiteral("-SIDE DECK-")}));
    EXPECT_EQ(child<QLabel>("Label1")->text(), QStringLiteral("Deck (3)"));

    size_t before = program.prompt.shown.size();
    click("Command3");
    // Once the main entry holds three copies, both the main add and the side add are refused with
    // the same message.
    click("Command6"); // the main entry already holds the limit
    EXPECT_EQ(messagesSince(before),
              QStringList({QStringLiteral("message:You already have 3 LOB Bristleridge Boar in "
                                          "your deck AND Side Deck"),
                           QStringLiteral("message:You already have 3 LOB Bristleridge Boar in "
                                          "your deck AND Side Deck")}));

    // A limited card: the side deck's refusal has no full stop, the main part's has one.
    pickResult(QStringLiteral("Quiet Harvest"));
    // One Quiet Harvest goes into the main part, so both further adds are refused.
    click("Command3");
    before = program.prompt.shown.size();
    click("Command6");
    click("Command3");
    EXPECT_EQ(messagesSince(before),
              QStringList({QStringLiteral("message:Quiet Harvest is restricted to 1 per deck"),
                           QStringLiteral("message:Quiet Harvest is restricted to 1 per deck.")}));

    // Deleting: either button, Enter and double-click on the list; the marker stays.
    pickEntry(QStringLiteral("3 Lob Bristleridge Boar"));
    // A delete takes one copy off the selected entry and keeps it selected, so 3 becomes 2.
    click("Command4");
    EXPECT_EQ(list()->currentItem()->text(), QStringLiteral("2 Lob Bristleridge Boar"));
    // The other delete button and Enter each take off one more copy, and at zero the entry goes.
    click("Command8");
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("1 Lob Quiet Harvest"), QStringLiteral("-SIDE DECK-")}));
    pickEntry(QStringLiteral("-SIDE DECK-"));
    // Deleting the marker does nothing: there is still one card entry plus the marker.
    click("Command4");
    EXPECT_EQ(entries().size(), 2);
    pickEntry(QStringLiteral("1 Lob Quiet Harvest"));
    list()->doItemsLayout(); // the list lays its rows out lazily
    const QListWidgetItem *harvest = list()->currentItem();
    const QPoint at = list()->visualItemRect(harvest).center();
    // A single click selects the entry, then a double-click on the same spot deletes its last
    // copy.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("-SIDE DECK-")});
    EXPECT_EQ(child<QLabel>("Label1")->text(), QStringLiteral("Deck (0)"));

    // Nothing picked in the grid.
    grid()->setCurrentIndex({});
    before = program.prompt.shown.size();
    click("Command3");
    EXPECT_EQ(messagesSince(before),
              QStringList{QStringLiteral(
                  "message:Pick a card from a set before you place it in your deck")});
}

TEST_F(DeckMakerWindowTest, MovingCopiesBetweenDeckAndSideDeck)
{
    open();
    clearDeck();
    pickResult(QStringLiteral("Bristleridge Boar"));
    click("Command3");
    click("Command3");

    size_t before = program.prompt.shown.size();
    // With nothing selected, each move refuses with its own message.
    list()->setCurrentRow(-1);
    click("Command10");
    click("Command9");
    // With a main entry selected, the move to the deck asks for a side-deck card instead.
    pickEntry(QStringLiteral("2 Lob Bristleridge Boar"));
    click("Command9"); // a main entry cannot move to the deck
    EXPECT_EQ(messagesSince(before),
              QStringList({QStringLiteral("message:Pick a card from the Deck before you place "
                                          "it in your Side Deck"),
                           QStringLiteral("message:Pick a card first"),
                           QStringLiteral("message:Please Select a Card in your Side Deck")}));

    // The main entry is still selected. One copy moves, leaving 1 in the main part and a new side
    // entry holding 1.
    click("Command10");
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("1 Lob Bristleridge Boar"), QStringLiteral("-SIDE DECK-"),
                           QStringLiteral("1 Lob Bristleridge Boar")}));
    list()->setCurrentRow(0);
    click("Command10"); // the last main copy: its entry goes, the side entry grows
    EXPECT_EQ(entries(), QStringList({QStringLiteral("-SIDE DECK-"),
                                      QStringLiteral("2 Lob Bristleridge Boar")}));
    EXPECT_EQ(child<QLabel>("Label6")->text(), window->editor().deckList().sideDeckLabel);
    // A side entry cannot move to the side deck. The move to the deck then returns one copy to the
    // main part.
    pickEntry(QStringLiteral("2 Lob Bristleridge Boar"));
    before = program.prompt.shown.size();
    click("Command10");
    EXPECT_EQ(messagesSince(before),
              QStringList{QStringLiteral("message:Please Select a Card in your Deck")});
    click("Command9");
    EXPECT_EQ(entries(),
              QStringList({QStringLiteral("1 Lob Bristleridge Boar"), QStringLiteral("-SIDE DECK-"),
                           QStringLiteral("1 Lob Bristleridge Boar")}));
}

TEST_F(DeckMakerWindowTest, ClearAllAsksFirst)
{
    program.ctx->settings.WriteSetting(QStringLiteral("lastdeck"),
                                       program.path(QStringLiteral("decks/sided.dek")));
    open();
    const QStringList deck = entries();
    // Answering No to the confirmation leaves the deck as it was.
    program.prompt.yesNoAnswers.push_back(false);
    click("Command7");
    EXPECT_EQ(entries(), deck);
    EXPECT_EQ(program.prompt.shown.back().text,
              QStringLiteral("Are you sure you want to clear your deck?"));
    EXPECT_EQ(program.prompt.shown.back().caption, QStringLiteral("Tavlora V0.6.3"));
    // Yes clears every part, and the three count labels read 0.
    clearDeck();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("-SIDE DECK-")});
    EXPECT_EQ(child<QLabel>("Label1")->text(), QStringLiteral("Deck (0)"));
    EXPECT_EQ(child<QLabel>("Label5")->text(), QStringLiteral("Fusion (0)"));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("Side Deck (0)"));
}

TEST_F(DeckMakerWindowTest, LoadAndSaveGoThroughTheFileDialogs)
{
    open();
    const QString starter = program.path(QStringLiteral("decks/starter.dek"));
    // The scripted open dialog returns this path and records its start folder as its text.
    program.prompt.fileAnswers.push_back(starter);
    click("Command1");
    const auto &opened = program.prompt.shown.back();
    EXPECT_EQ(opened.kind, QStringLiteral("open"));
    EXPECT_EQ(opened.text, program.path(QStringLiteral("decks")));
    // The starter deck is shown and becomes the last deck.
    EXPECT_EQ(entries().first(), QStringLiteral("3 Lob Lantern Warden #9"));
    EXPECT_EQ(program.ctx->settings.ReadSetting(QStringLiteral("lastdeck")), starter);

    const QString copy = program.path(QStringLiteral("decks/copy.dek"));
    program.prompt.fileAnswers.push_back(copy);
    click("Command2");
    EXPECT_EQ(program.prompt.shown.back().kind, QStringLiteral("save"));
    EXPECT_EQ(program.prompt.shown.back().text, starter); // offers "lastdeck"
    // The copy is saved in the "count|set|name" form with CRLF line ends.
    EXPECT_TRUE(tavlora::test::readFile(copy).startsWith("3|Lob|Lantern Warden #9\r\n"));

    // Cancelled dialogs change nothing.
    const QStringList deck = entries();
    // No file answer is queued now, so both dialogs come back without a path. lastdeck stays at
    // the copy that the save wrote.
    click("Command1");
    click("Command2");
    EXPECT_EQ(entries(), deck);
    EXPECT_EQ(program.ctx->settings.ReadSetting(QStringLiteral("lastdeck")), copy);
}

TEST_F(DeckMakerWindowTest, UseThisDeckTakesTheDeckIntoPlay)
{
    program.ctx->settings.WriteSetting(QStringLiteral("lastdeck"),
                                       program.path(QStringLiteral("decks/starter.dek")));
    DeckMakerWindow &w = open();

    // No: nothing is loaded, but the gameplay menu opens all the same.
    program.prompt.yesNoAnswers.push_back(false);
    // Answered No, as queued above.
    click("Command5");
    EXPECT_EQ(program.prompt.shown.back().text,
              QStringLiteral("Are you sure you want to use this deck?"));
    EXPECT_FALSE(program.ctx->duel.DeckLoaded());
    EXPECT_TRUE(w.isVisible());
    // The gameplay menu opens while the life-point menu stays closed.
    EXPECT_TRUE(main.gameplay->isEnabled());
    EXPECT_FALSE(main.hp->isEnabled());

    program.ctx->duel.setDrawCount(7);
    // No answer is queued for this second question, and the test expects the deck to go into play.
    click("Command5");
    EXPECT_TRUE(program.ctx->duel.DeckLoaded());
    EXPECT_EQ(program.ctx->duel.DrawCount(), 0);
    // At least 41 slots, counting the empty slot 0.
    EXPECT_GE(program.ctx->table.DeckCards().size(), 41);
    // The window hides after a successful use.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.editor().deckList().entries().isEmpty()); // hidden, not cleared
    // The life-point box works with a deck in play, alone too.
    EXPECT_TRUE(main.hp->isEnabled());

    // An illegal deck stops at its message.
    clearDeck();
    const size_t before = program.prompt.shown.size();
    // With an empty deck the use stops at this one message, before any question.
    click("Command5");
    EXPECT_EQ(messagesSince(before),
              QStringList{QStringLiteral("message:Please load or create a deck")});
}

TEST_F(DeckMakerWindowTest, LockedModeLeavesOnlyMovesAndUseThisDeck)
{
    program.ctx->settings.WriteSetting(QStringLiteral("lastdeck"),
                                       program.path(QStringLiteral("decks/sided.dek")));
    DeckMakerWindow &w = open();
    // Hidden first, then shown again in its locked form.
    w.hide();
    w.showLocked();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isLocked());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Deck Shop (Search/Set Options Locked)"));
    const char *locked[] = {"Command1",    "Command2",  "Command3",  "Command6", "Command4",
                            "Command8",    "Command7",  "Command11", "Combo1",   "NameContains",
                            "LevelSearch", "AtkSearch", "DefSearch", "Combo2",   "Combo4",
                            "Combo5",      "TypeIcon",  "Grid"};
    // The search, set, add, delete, clear, load and save controls are all disabled. Only the two
    // moves, the list and Use this deck stay usable.
    for (const char *name : locked)
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    for (const char *name : {"Command10", "Command9", "List1", "Command5"})
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;

    // No search runs and Enter on the list deletes nothing.
    const qsizetype rows = w.editor().results().resultCount();
    // Emitting the signal bypasses the disabled box, so this shows that the window itself runs no
    // search while locked.
    emit child<QComboBox>("Combo1")->activated(1);
    EXPECT_EQ(w.editor().results().resultCount(), rows);
    const QStringList deck = entries();
    list()->setCurrentRow(0);
    // Enter on the still-enabled list deletes nothing while locked.
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(entries(), deck);

    // Side-deck swaps still work; an illegal deck keeps the lock.
    const auto marker = [this] { return int(entries().indexOf(QStringLiteral("-SIDE DECK-"))); };
    // The first side entry moves into the main part, which makes the sided deck illegal.
    list()->setCurrentRow(marker() + 1);
    click("Command9");
    EXPECT_NE(entries(), deck);
    size_t before = program.prompt.shown.size();
    click("Command5");
    // One message and no question, and the lock holds.
    EXPECT_EQ(program.prompt.shown.size(), before + 1);
    EXPECT_EQ(program.prompt.shown.back().kind, QStringLiteral("message"));
    EXPECT_TRUE(w.isLocked());

    // Swapped back, the deck is legal: no question, the lock ends and the deck is in play.
    list()->setCurrentRow(marker() - 1);
    click("Command10");
    ASSERT_EQ(entries(), deck);
    // The lock ends before the deck is loaded; the window hides before a name is asked for.
    program.ctx->user.UserName.clear();
    QSignalSpy settings(&w, &DeckMakerWindow::settingsWindowRequested);
    QStringList seen;
    // Records the title and visibility at each prompt shown during the use.
    program.prompt.onShown = [&](const test::ScriptedPrompt::Shown &shown) {
        seen.append(shown.kind + u':' + w.windowTitle() + u':' +
                    (w.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")));
    };
    before = program.prompt.shown.size();
    click("Command5");
    program.prompt.onShown = nullptr;
    // The counts message arrives with the plain title while the window is still shown, so the lock
    // ended before the load. The name message arrives after the window hid.
    EXPECT_EQ(seen, QStringList({QStringLiteral("message:Deck Shop:shown"),
                                 QStringLiteral("message:Deck Shop:hidden")}));
    EXPECT_EQ(program.prompt.shown.back().text,
              QStringLiteral("You dont have a username! Let me help you with that."));
    // The window asks once for the settings window.
    EXPECT_EQ(settings.count(), 1);
    EXPECT_TRUE(program.ctx->duel.DeckLoaded());
    EXPECT_FALSE(w.isLocked());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Deck Shop"));
    // Every control disabled by the lock is enabled again.
    for (const char *name : locked)
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
}

TEST_F(DeckMakerWindowTest, TheMenuRefusesWhileConnectedOrAfterPlayingAlone)
{
    window = std::make_unique<DeckMakerWindow>(program.ctx->deckEditor, &main.window);
    // Having played alone makes the menu refuse with a message and leaves the window hidden.
    program.ctx->duel.setPlayedAlone(true);
    window->openFromMenu();
    EXPECT_FALSE(window->isVisible());

    // A connected opponent makes the menu refuse too, and showEditor does not show the window
    // either.
    const auto opponent = tavlora::test::connectOpponent(*program.ctx);
    ASSERT_TRUE(opponent);
    window->openFromMenu();
    window->showEditor(); // never opened while connected
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(program.prompt.messages(),
              QStringList({QStringLiteral("You`ve already played some cards, to access the "
                                          "deck, Reset the game first"),
                           QStringLiteral("You cannot access this while connected to an "
                                          "opponent")}));

    // Once disconnected and with the flag reset, the menu opens the window, whose first search
    // lists all 170 cards.
    program.ctx->session.stop();
    program.ctx->duel.setPlayedAlone(false);
    window->openFromMenu();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->editor().results().resultCount(), 170);
}

TEST_F(DeckMakerWindowTest, HandEditedDeckFilesNeverBreakTheEditor)
{
    // Lines with no pipe form, an oversized count, two markers of different case and a card
    // without a name.
    program.writeFile(QStringLiteral("decks/odd.dek"),
                      crlfLines({"3|Lob|Bristleridge Boar", "just words", "x", "99999|Lob|A",
                                 "-SIDE DECK-", "-side deck-", "2|Lob"})
                          .toLatin1());
    program.ctx->settings.WriteSetting(QStringLiteral("lastdeck"),
                                       program.path(QStringLiteral("decks/odd.dek")));
    open();
    ASSERT_GE(list()->count(), 5);
    // Each row gets both moves and a delete, and count() is read again on each pass as deletes
    // shrink the list. The test passes if none of this breaks and the deck is not put into play.
    for (int row = 0; row < list()->count(); ++row) {
        list()->setCurrentRow(row);
        click("Command10");
        list()->setCurrentRow(row);
        click("Command9");
        list()->setCurrentRow(row);
        click("Command4");
    }
    click("Command5");
    EXPECT_FALSE(program.ctx->duel.DeckLoaded());
}

TEST_F(DeckMakerWindowTest, ClosesCleanlyWhileTheCardBoxHasFocus)
{
    DeckMakerWindow &w = open();
    // Made the active window so that setFocus really gives the card box focus.
    QApplication::setActiveWindow(&w);
    child<QTextEdit>("selectedcard")->setFocus();
    pickResult(QStringLiteral("Bristleridge Boar"));
    child<QTextEdit>("selectedcard")->setFocus();
    ASSERT_TRUE(child<QTextEdit>("selectedcard")->hasFocus());
    window.reset(); // destroyed while shown: the box loses its focus as the window goes
    // Reaching this line is the check.
    SUCCEED();
}

TEST_F(DeckMakerWindowTest, TheLayoutFitsItsTextAtMinimumAndGivesTheArtRoomWhenLarge)
{
    open();
    // Every set code whole in the Set column, the widest too.
    QComboBox *sets = child<QComboBox>("Combo1");
    // setCurrentText does not emit activated, so the signal is sent by hand to run the Mrw search.
    sets->setCurrentText(QStringLiteral("Mrw"));
    emit sets->activated(sets->currentIndex());
    ASSERT_EQ(window->editor().results().setAt(0), QStringLiteral("MRW"));
    const QAbstractItemView *view = grid();
    // The Set column is at least as wide as its widest code needs.
    EXPECT_GE(grid()->columnWidth(SearchResultsModel::SetColumn),
              view->sizeHintForColumn(SearchResultsModel::SetColumn));

    // At its minimum size no line of the restricted list breaks.
    window->resize(window->minimumSizeHint());
    QApplication::processEvents();
    auto *restricted = child<QPlainTextEdit>("Text1");
    ASSERT_GT(restricted->document()->blockCount(), 30);
    auto *lines =
        qobject_cast<QPlainTextDocumentLayout *>(restricted->document()->documentLayout());
    ASSERT_NE(lines, nullptr);
    for (QTextBlock block = restricted->document()->begin(); block.isValid();
         block = block.next()) {
        lines->ensureBlockLayout(block); // only what is in view is laid out otherwise
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
    QLabel *picture = child<QLabel>("Picture1");
    // 2055 / 15 is 137 in integer division. The art's shorter side must reach it at the minimum
    // size, and 274 at 1600 by 1000.
    const int designed = 2055 / 15;
    EXPECT_GE(std::min(picture->width(), picture->height()), designed);

    // Large, the art grows with the window.
    window->resize(1600, 1000);
    QApplication::processEvents();
    EXPECT_GE(std::min(picture->width(), picture->height()), 2 * designed);
}

TEST_F(DeckMakerWindowTest, SaveDeckAsANewUserMeetsIt)
{
    open();
    clearDeck();
    pickResult(QStringLiteral("Bristleridge Boar"));
    click("Command3");
    const QString decks = program.path(QStringLiteral("decks"));

    // Where the dialog starts: the last deck while it exists (a relative one in the program
    // folder), else the program's decks folder.
    const QString starter = program.path(QStringLiteral("decks/starter.dek"));
    // Pairs of stored last deck and expected start. Empty gives the decks folder, and the existing
    // starter deck, absolute or relative, is offered itself. A missing deck, in the decks folder
    // or elsewhere, falls back to the decks folder.
    const std::pair<QString, QString> starts[] = {
        {QString(), decks},
        {starter, starter},
        {QStringLiteral("decks/starter.dek"), starter},
        {program.path(QStringLiteral("decks/gone.dek")), decks},
        {QStringLiteral("elsewhere/gone.dek"), decks},
    };
    for (const auto &[lastDeck, start] : starts) {
        program.ctx->settings.WriteSetting(QStringLiteral("lastdeck"), lastDeck);
        // No file answer is queued, so each dialog is cancelled after recording its start.
        click("Command2"); // cancelled
        EXPECT_EQ(program.prompt.shown.back().kind, QStringLiteral("save"));
        EXPECT_EQ(program.prompt.shown.back().text, start) << lastDeck.toStdString();
    }

    // A bare name gets ".dek", so the load dialog lists it; a name with an extension keeps it.
    const std::pair<const char *, const char *> names[] = {
        {"decks/mine", "decks/mine.dek"},
        {"decks/other.dek", "decks/other.dek"},
        {"decks/notes.txt", "decks/notes.txt"},
    };
    for (const auto &[typed, written] : names) {
        program.prompt.fileAnswers.push_back(program.path(QString::fromLatin1(typed)));
        click("Command2");
        EXPECT_TRUE(QFile::exists(program.path(QString::fromLatin1(written)))) << typed;
        EXPECT_EQ(program.ctx->settings.ReadSetting(QStringLiteral("lastdeck")),
                  program.path(QString::fromLatin1(written)));
    }
    // No extensionless file was written.
    EXPECT_FALSE(QFile::exists(program.path(QStringLiteral("decks/mine"))));

    // A failed save: the error report, then the word that the deck was not saved.
    const size_t before = program.prompt.shown.size();
    // The folder does not exist, so the write fails.
    program.prompt.fileAnswers.push_back(program.path(QStringLiteral("no such folder/mine")));
    click("Command2");
    // Skips the save dialog itself, which sits at index before.
    const QStringList shown = messagesSince(before + 1); // after the dialog
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.front(), QStringLiteral("message:") + errorReportMessage());
    EXPECT_EQ(shown.back(), QStringLiteral("message:Your deck was not saved."));
    // The last deck stays at the previous successful save.
    EXPECT_EQ(program.ctx->settings.ReadSetting(QStringLiteral("lastdeck")),
              program.path(QStringLiteral("decks/notes.txt")));
}

TEST_F(DeckMakerWindowTest, ADeckInPlayWithoutAUserNameAsksTheMainWindowForTheSettings)
{
    program.ctx->settings.WriteSetting(QStringLiteral("lastdeck"),
                                       program.path(QStringLiteral("decks/starter.dek")));
    // The main window's own editor, so the settings request should reach the main window's signal.
    DeckMakerWindow &w = main.window.deckMaker();
    w.showEditor();
    QSignalSpy settings(&main.window, &MainWindow::settingsWindowRequested);
    auto *use = w.findChild<QPushButton *>(QStringLiteral("Command5"));
    program.ctx->user.UserName.clear();
    // No answer is queued and the name is empty: the deck goes into play and one request follows.
    QTest::mouseClick(use, Qt::LeftButton);
    ASSERT_TRUE(program.ctx->duel.DeckLoaded());
    EXPECT_EQ(settings.count(), 1);

    // With a name the settings window stays closed.
    program.ctx->user.UserName = QStringLiteral("Ann");
    // A second use with a name set adds no request.
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_EQ(settings.count(), 1);
}
