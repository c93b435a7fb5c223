/*
 * Tests for the card search and its results model. CardSearch.run reads the card names of each
 * chosen set from a .cnl index, which it builds from the .ptcg set file when missing, and filters
 * them by stats it reads from the set file and holds between searches. The tests change those
 * files on disk and check that each later search notices the change by file time, size, index
 * rewrite or the folder watch. The search helper wraps each run in one beginFill and finishFill on
 * a SearchResultsModel and reads rows back as "SET|Name", with the set code upper-cased by the
 * model.
 */
#include "cards/card_database.h"
#include "decks/card_search.h"
#include "decks/search_results_model.h"
#include "support/test_support.h"
#include "textio/folder_watch.h"
#include "textio/ini_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

namespace {

// The two sets of the "small" fixture, in the order they are searched.
const QStringList SmallSets = {QStringLiteral("Def"), QStringLiteral("Tst")};

class CardSearchTest : public ::testing::Test {
protected:
    void SetUp() override { program.copyFixture(QStringLiteral("small")); }

    struct Outcome {
        SearchEnd end;
        QStringList rows; // "SET|Name"
        SearchFilters filters;
    };
    // choice picks one set by its code, or every set in `sets` when it is SearchText::All.
    Outcome search(SearchFilters filters, const QString &choice = SearchText::All,
                   const QStringList &sets = SmallSets)
    {
        model.beginFill();
        const SearchEnd end = engine.run(choice, sets, filters, model);
        // Only a search that ran to the end passes true; the header's count is left unchanged
        // otherwise.
        model.finishFill(end == SearchEnd::Done);
        QStringList rows;
        for (int row = 0; row < model.resultCount(); ++row)
            rows.append(model.setAt(row) + u'|' + model.nameAt(row));
        // filters is returned as run left it, because a Magic or Trap choice empties the number
        // boxes.
        return {end, rows, filters};
    }

    // Searches until the search learns of changes from its watch on the sets folder, which it
    // sets up in the search after one that read nothing, so that a change is found that way.
    void watchFolder(const SearchFilters &filters, const QString &choice)
    {
        // Three searches are enough for the watch to be set up and then used by a search.
        for (int i = 0; i < 3; ++i)
            search(filters, choice);
    }

    TestProgram program;
    CardSearch engine{program.ctx->cards};
    SearchResultsModel model;
};

// Empty boxes and the "<=" operators are the defaults, so a case names only the filters it sets.
SearchFilters filters(const char *name, const char *typeIcon, const char *level = "",
                      const char *atk = "", const char *def = "", const char *levelOp = "<=",
                      const char *atkOp = "<=", const char *defOp = "<=")
{
    SearchFilters f;
    f.nameContains = QString::fromLatin1(name);
    f.typeIcon = QString::fromLatin1(typeIcon);
    f.level = QString::fromLatin1(level);
    f.atk = QString::fromLatin1(atk);
    f.def = QString::fromLatin1(def);
    f.levelOp = QString::fromLatin1(levelOp);
    f.atkOp = QString::fromLatin1(atkOp);
    f.defOp = QString::fromLatin1(defOp);
    return f;
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

// Rows come set by set in the order given, and within a set in index order.
const QStringList Monsters =
    names({"DEF|Red Storm Wolf", "TST|Storm Wolf", "TST|Ember Drake", "TST|Twin Fang Chimera"});
const QStringList Everything =
    names({"DEF|Red Storm Wolf", "TST|Storm Wolf", "TST|Ember Drake", "TST|Twin Fang Chimera",
           "TST|Quiet Rite", "TST|Mirror Snare", "TST|Hollow Name", "TST|Dr. Quill's Lamp #2"});

} // namespace

TEST_F(CardSearchTest, FilterTable)
{
    struct Case {
        const char *label;
        SearchFilters filters;
        QStringList expected;
        const char *choice = "All";
    };
    // The name filter is a substring test in any case, and a name matching several times is listed
    // once. A number box must hold a whole number in range to apply; a blank, a lone minus, text
    // or a value too large is ignored. An empty operator keeps no card. The type-icon choice
    // matches a monster word, an attribute or a spell or trap icon.
    const Case cases[] = {
        {"every filter empty", filters("", ""), Everything},
        {"one set", filters("", ""), Everything.mid(1), "Tst"},
        {"name in any case, blanks trimmed", filters("  WOLF ", ""),
         names({"DEF|Red Storm Wolf", "TST|Storm Wolf"})},
        {"name with punctuation", filters("quill's", ""), names({"TST|Dr. Quill's Lamp #2"})},
        {"last name of a set", filters("#2", ""), names({"TST|Dr. Quill's Lamp #2"})},
        {"several matches in one name count once", filters("o", ""),
         names({"DEF|Red Storm Wolf", "TST|Storm Wolf", "TST|Mirror Snare", "TST|Hollow Name"})},
        {"no name matches", filters("zz", ""), {}},
        {"Monster: level is a whole number", filters("", "Monster"), Monsters},
        {"level <= 4 drops magic and trap", filters("", "", "4"),
         names({"DEF|Red Storm Wolf", "TST|Storm Wolf"})},
        {"level = 5", filters("", "", "5", "", "", "="), names({"TST|Ember Drake"})},
        {"atk >= 2000", filters("", "", "", "2000", "", "<=", ">="),
         names({"TST|Ember Drake", "TST|Twin Fang Chimera"})},
        {"def = 1200", filters("", "", "", "", "1200", "<=", "<=", "="), names({"TST|Storm Wolf"})},
        {"every box must hold", filters("", "Monster", "4", "1650", "", "<=", ">="),
         names({"DEF|Red Storm Wolf"})},
        {"no operator selected drops every card", filters("", "", "4", "", "", ""), {}},
        {"level box of text is ignored", filters("", "", "abc"), Everything},
        {"sign and fraction round to a whole number", filters("", "", " +4.4"),
         names({"DEF|Red Storm Wolf", "TST|Storm Wolf"})},
        {"huge number is ignored", filters("", "Monster", "", "99999"), Monsters},
        {"lone minus is ignored", filters("", "Monster", "", "-"), Monsters},
        {"blanks are empty", filters("", "Monster", "  ", " "), Monsters},
        {"negative number applies", filters("", "", "", "-1", "", "<=", ">="), Monsters},
        {"Effect", filters("", "Effect"), names({"TST|Ember Drake"})},
        {"attribute", filters("", "Fire"), names({"DEF|Red Storm Wolf", "TST|Ember Drake"})},
        {"attribute and name", filters("wolf", "Fire"), names({"DEF|Red Storm Wolf"})},
        {"attribute then numbers", filters("", "Fire", "", "1800", "", "<=", ">="),
         names({"TST|Ember Drake"})},
        {"Ritual is the icon", filters("", "Ritual"), names({"TST|Quiet Rite"})},
        {"Trap by type, even without group", filters("", "Trap", "4"),
         names({"TST|Mirror Snare", "TST|Hollow Name"})},
        {"Magic", filters("", "Magic"), names({"TST|Quiet Rite", "TST|Dr. Quill's Lamp #2"})},
        {"icon Equip", filters("", "Equip"), names({"TST|Dr. Quill's Lamp #2"})},
        {"icon Counter", filters("", "Counter"), names({"TST|Mirror Snare"})},
        {"icon nobody has", filters("", "Quick-Play"), {}},
        {"a value not in the list", filters("", "Spell"), {}},
    };
    for (const Case &c : cases) {
        const Outcome outcome = search(c.filters, QString::fromLatin1(c.choice));
        EXPECT_EQ(outcome.end, SearchEnd::Done) << c.label;
        EXPECT_EQ(outcome.rows, c.expected) << c.label;
        // The name column's header carries the count of rows found.
        EXPECT_EQ(model.nameHeader(), QStringLiteral("Card Name (%1)").arg(c.expected.size()))
            << c.label;
    }
}

TEST_F(CardSearchTest, CardNumbersReadAsWholeNumbers)
{
    struct Case {
        const char *atk;
        bool wholeNumber; // and so kept by "ATK >= -32768"
    };
    // Leading zeros, surrounding blanks and a fraction still read as whole numbers, within -32768
    // to 32767. Exponents, other characters, a lone minus and an empty value don't.
    const Case cases[] = {
        {"1500", true},  {"-0", true},     {"007", true},    {" 1500 ", true},  {"12.5", true},
        {"32767", true}, {"-32768", true}, {"32768", false}, {"-32769", false}, {"1e3", false},
        {"?", false},    {"-", false},     {"", false},      {"15OO", false},
    };
    QByteArray file;
    // Each case becomes its own card C<i> with level 1 and its atk value.
    for (int i = 0; i < int(std::size(cases)); ++i)
        file += "[C" + QByteArray::number(i) + "]\r\ngroup=x\r\nlevel=1\r\natk=" + cases[i].atk +
                "\r\n";
    program.writeFile(QStringLiteral("sets/num.ptcg"), file);
    // ATK >= -32768 keeps every card whose atk reads as a whole number and drops the rest.
    const Outcome kept = search(filters("", "", "", "-32768", "", "<=", ">="),
                                QStringLiteral("Num"), {QStringLiteral("Num")});
    ASSERT_EQ(kept.end, SearchEnd::Done);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(kept.rows.contains(QStringLiteral("NUM|C%1").arg(i)), cases[i].wholeNumber)
            << cases[i].atk;
}

TEST_F(CardSearchTest, TypeAndIconReadAsTheCardLookupReadsThem)
{
    // A UTF-8 set file, so that a value can hold any character.
    struct Case {
        QString type;
        bool magic; // and so kept by the "Magic" choice
    };
    // A type keeps the Magic choice in any case, with blanks trimmed or in quotes, and followed by
    // a long run of blanks and other words. A longer or shorter word, an accented letter, or an
    // empty value does not.
    const Case cases[] = {
        {QStringLiteral("Magic"), true},
        {QStringLiteral("mAGIC"), true},
        {QStringLiteral("  Magic\t"), true},
        {QStringLiteral("\"Magic\""), true},
        {QStringLiteral("Magic") + QString(744, u' ') + QStringLiteral("and more"), true},
        {QStringLiteral("Magics"), false},
        {QStringLiteral("Mag"), false},
        {QStringLiteral("M\u00E0gic"), false},
        {QString(), false},
    };
    QString file;
    for (int i = 0; i < int(std::size(cases)); ++i)
        file +=
            QStringLiteral("[C%1]\r\ngroup=x\r\ntype=%2\r\nlevel=1\r\n").arg(i).arg(cases[i].type);
    // A Kelvin sign is a "k" to a comparison without case.
    file += QStringLiteral("[K]\r\ngroup=x\r\ntype=Earth\r\nicon=Quic\u212A-Play\r\n");
    // The UTF-8 byte order mark leads the file.
    program.writeFile(QStringLiteral("sets/typ.ptcg"), QByteArray("\xEF\xBB\xBF") + file.toUtf8());
    const auto found = [this](const char *choice) {
        return search(filters("", choice), QStringLiteral("Typ"), {QStringLiteral("Typ")}).rows;
    };
    const QStringList magic = found("Magic");
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(magic.contains(QStringLiteral("TYP|C%1").arg(i)), cases[i].magic) << i;
    EXPECT_EQ(found("Quick-Play"), QStringList{QStringLiteral("TYP|K")});
}

TEST_F(CardSearchTest, MagicAndTrapChoicesEmptyTheNumberBoxes)
{
    struct Case {
        const char *typeIcon;
        bool emptied;
    };
    const Case cases[] = {
        {"Trap", true},  {"Magic", true},   {"Equip", true},   {"Monster", false},
        {"Fire", false}, {"Ritual", false}, {"Effect", false}, {"", false},
    };
    for (const Case &c : cases) {
        // The number boxes hold "4", " 1000 " and "x"; the Magic and Trap kinds empty all three,
        // whatever they hold.
        const Outcome outcome = search(filters("", c.typeIcon, "4", " 1000 ", "x"));
        EXPECT_EQ(outcome.filters.level.isEmpty(), c.emptied) << c.typeIcon;
        EXPECT_EQ(outcome.filters.atk.isEmpty(), c.emptied) << c.typeIcon;
        EXPECT_EQ(outcome.filters.def.isEmpty(), c.emptied) << c.typeIcon;
    }
    // Choosing an item: only these keep what the boxes hold.
    for (const QString &choice : typeIconChoices()) {
        const bool keeps = choice == u"Monster" || choice == u"Effect" || choice == u"Ritual" ||
                           choice == u"Wind" || choice == u"Water" || choice == u"Dark" ||
                           choice == u"Light" || choice == u"Earth" || choice == u"Fire";
        EXPECT_EQ(typeIconKeepsNumbers(choice), keeps) << choice.toStdString();
    }
}

TEST_F(CardSearchTest, AVanishedSetFileEndsTheSearchKeepingTheRowsFound)
{
    // A first full search sets the header to "Card Name (8)".
    search(filters("", "")); // header now "Card Name (8)"
    // With tst's set file gone, the search stops at tst with MissingSetFile, keeping the def row
    // found before it.
    QFile::remove(program.path(QStringLiteral("sets/tst.ptcg")));
    for (const char *typeIcon : {"", "Monster"}) {
        const Outcome outcome = search(filters("", typeIcon));
        EXPECT_EQ(outcome.end, SearchEnd::MissingSetFile);
        EXPECT_EQ(outcome.rows, names({"DEF|Red Storm Wolf"}));
        // Two rows: the one def card and the trailing empty row.
        EXPECT_EQ(model.rowCount(), 2); // the trailing empty row stays
        EXPECT_TRUE(model.nameAt(1).isEmpty());
        // The header still shows the count of the last search that finished.
        EXPECT_EQ(model.nameHeader(), QStringLiteral("Card Name (8)"));
    }
    // A search of def alone never reaches the missing file.
    EXPECT_EQ(search(filters("", ""), QStringLiteral("Def")).end, SearchEnd::Done);
}

TEST_F(CardSearchTest, NamesComeFromTheIndexBuiltOnFirstNeed)
{
    // No index exists until the first search of the set builds one from the set file.
    const QString index = program.path(QStringLiteral("sets/tst.cnl"));
    ASSERT_FALSE(QFile::exists(index));
    search(filters("", ""), QStringLiteral("Tst"));
    EXPECT_TRUE(QFile::exists(index));

    // An index that exists is used as it is, even when it no longer matches the set file.
    program.writeFile(QStringLiteral("sets/tst.cnl"), "Storm Wolf\r\n  Ghost Card  \r\n\r\n");
    program.writeFile(
        QStringLiteral("sets/tst.ptcg"),
        "[Storm Wolf]\r\ngroup=Beast\r\nlevel=4\r\n[Other]\r\ngroup=x\r\nlevel=1\r\n");
    CardSearch fresh(program.ctx->cards);
    SearchFilters byName = filters("", "");
    model.beginFill();
    // A fresh search object, so that nothing from earlier searches is held.
    EXPECT_EQ(fresh.run(QStringLiteral("Tst"), SmallSets, byName, model), SearchEnd::Done);
    model.finishFill(true);
    // Names are trimmed and blank lines are dropped: two rows, "Ghost Card" among them, although
    // the set file doesn't hold it.
    EXPECT_EQ(model.nameAt(0), QStringLiteral("Storm Wolf"));
    EXPECT_EQ(model.nameAt(1), QStringLiteral("Ghost Card"));
    EXPECT_EQ(model.resultCount(), 2);

    // An index without names ends the search quietly.
    program.writeFile(QStringLiteral("sets/def.cnl"), "\r\n\r\n");
    const Outcome empty = search(filters("", ""));
    EXPECT_EQ(empty.end, SearchEnd::EmptyIndex);
    EXPECT_EQ(program.prompt.shown.size(), 0u);
}

TEST_F(CardSearchTest, AChangedSetFileIsSearchedAgain)
{
    EXPECT_EQ(search(filters("", "Monster"), QStringLiteral("Def")).rows,
              names({"DEF|Red Storm Wolf"}));
    // A new set file with a new index: neither the old names nor the old stats may survive.
    QFile::remove(program.path(QStringLiteral("sets/def.cnl")));
    program.writeFile(QStringLiteral("sets/def.ptcg"),
                      "[Red Storm Wolf]\r\ngroup=Beast\r\ntype=Trap\r\n"
                      "[Blue Wolf]\r\ngroup=Beast\r\nlevel=3\r\n");
    // File times are coarse: make sure the change shows even on a fast machine.
    QFile file(program.path(QStringLiteral("sets/def.ptcg")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The modification time is set a minute ahead, so the change shows even within a single
    // second.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    // Red Storm Wolf is now a Trap and drops out, while Blue Wolf is a monster of level 3.
    EXPECT_EQ(search(filters("", "Monster"), QStringLiteral("Def")).rows, names({"DEF|Blue Wolf"}));
}

TEST_F(CardSearchTest, AnIndexReplacedOrRemovedIsReadAgain)
{
    const QStringList tst = Everything.mid(1);
    EXPECT_EQ(search(filters("", ""), QStringLiteral("Tst")).rows, tst);
    EXPECT_EQ(search(filters("", "Monster"), QStringLiteral("Tst")).rows, Monsters.mid(1));

    // Replaced by another file: its names, and stats for them.
    const QString index = program.path(QStringLiteral("sets/tst.cnl"));
    // The new index is written elsewhere and moved into place.
    program.writeFile(QStringLiteral("new.cnl"), "Ember Drake\r\nGhost Card\r\n");
    ASSERT_TRUE(QFile::remove(index));
    ASSERT_TRUE(QFile::rename(program.path(QStringLiteral("new.cnl")), index));
    // Ghost Card is listed by name but has no stats, so the Monster search keeps only Ember Drake.
    EXPECT_EQ(search(filters("", ""), QStringLiteral("Tst")).rows,
              names({"TST|Ember Drake", "TST|Ghost Card"}));
    EXPECT_EQ(search(filters("", "Monster"), QStringLiteral("Tst")).rows,
              names({"TST|Ember Drake"}));

    // Removed: built again from the set file.
    ASSERT_TRUE(QFile::remove(index));
    EXPECT_EQ(search(filters("", "Monster"), QStringLiteral("Tst")).rows, Monsters.mid(1));
    EXPECT_TRUE(QFile::exists(index));
    EXPECT_EQ(search(filters("", ""), QStringLiteral("Tst")).rows, tst);
}

TEST_F(CardSearchTest, AnIndexRewrittenInPlaceIsReadAgain)
{
    EXPECT_EQ(search(filters("", ""), QStringLiteral("Tst")).rows, Everything.mid(1));
    EXPECT_EQ(search(filters("", "Monster"), QStringLiteral("Tst")).rows, Monsters.mid(1));
    watchFolder(filters("", "Monster"), QStringLiteral("Tst"));
    const QString index = program.path(QStringLiteral("sets/tst.cnl"));
    // The folder's stamp before the rewrite; the assertion below shows that rewriting the file in
    // place leaves it unchanged.
    const auto folder = folderStamp(program.path(QStringLiteral("sets")));
    // The same file written anew, so the folder does not change; a name more makes sure its stamp
    // does.
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Ember Drake\r\nMirror Snare\r\nGhost Card\r\n");
    file.close();
    ASSERT_EQ(folderStamp(program.path(QStringLiteral("sets"))), folder);
    // The index is read again even so; its size changes as it gains a name.
    EXPECT_EQ(search(filters("", ""), QStringLiteral("Tst")).rows,
              names({"TST|Ember Drake", "TST|Mirror Snare", "TST|Ghost Card"}));
    EXPECT_EQ(search(filters("", "Monster"), QStringLiteral("Tst")).rows,
              names({"TST|Ember Drake"}));
}

TEST_F(CardSearchTest, ChangesTooManyToTellAreFoundByCheckingEverySet)
{
    EXPECT_EQ(search(filters("", "")).rows, Everything);
    watchFolder(filters("", ""), SearchText::All);
    // Many changes of another file, then the index rewritten in place: the search of another set
    // gives up telling the changes apart, and a later search of this set must still see its new
    // index.
    for (int i = 0; i < FolderWatch::MaxEvents; ++i) {
        QFile junk(program.path(QStringLiteral("sets/junk.txt")));
        ASSERT_TRUE(junk.open(QIODevice::Append));
        junk.write("x");
    }
    QFile index(program.path(QStringLiteral("sets/tst.cnl")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("Ember Drake\r\nGhost Card\r\n");
    index.close();
    // Searching def alone meets the overflow first, and the all-set search that follows must still
    // read tst's new index.
    EXPECT_EQ(search(filters("", ""), QStringLiteral("Def")).rows, Everything.mid(0, 1));
    EXPECT_EQ(search(filters("", "")).rows,
              names({"DEF|Red Storm Wolf", "TST|Ember Drake", "TST|Ghost Card"}));
}

TEST_F(CardSearchTest, SetFilesNamedInOtherCaseAreSearched)
{
    // Set files named "Mrw.ptcg" and "ABC.PTCG" are found by the codes "Mrw" and "Abc".
    program.writeFile(QStringLiteral("sets/Mrw.ptcg"),
                      "[Moth]\r\ngroup=Insect\r\ntype=Wind\r\nlevel=1\r\n");
    program.writeFile(QStringLiteral("sets/ABC.PTCG"),
                      "[Ant]\r\ngroup=Insect\r\ntype=Earth\r\nlevel=1\r\n");
    const QStringList sets = {QStringLiteral("Abc"), QStringLiteral("Def"), QStringLiteral("Mrw"),
                              QStringLiteral("Tst")};
    for (const char *typeIcon : {"", "Monster"}) {
        const Outcome all = search(filters("", typeIcon), SearchText::All, sets);
        EXPECT_EQ(all.end, SearchEnd::Done) << typeIcon;
        // Without a type choice every tst card is kept; with Monster only its three monsters.
        const QStringList tst = *typeIcon ? Monsters.mid(1) : Everything.mid(1);
        EXPECT_EQ(all.rows, names({"ABC|Ant", "DEF|Red Storm Wolf", "MRW|Moth"}) + tst) << typeIcon;
    }
}

TEST_F(CardSearchTest, RowsOutliveTheSearchThatFoundThem)
{
    // The model is filled by a search object that is destroyed before the rows are read.
    SearchResultsModel kept;
    {
        CardSearch once(program.ctx->cards);
        SearchFilters all;
        kept.beginFill();
        ASSERT_EQ(once.run(SearchText::All, SmallSets, all, kept), SearchEnd::Done);
        kept.finishFill(true);
    }
    QStringList rows;
    for (int row = 0; row < kept.resultCount(); ++row)
        rows.append(kept.setAt(row) + u'|' + kept.nameAt(row));
    EXPECT_EQ(rows, Everything);
    // Column NameColumn at row 1 shows the name through the model's data().
    EXPECT_EQ(kept.data(kept.index(1, SearchResultsModel::NameColumn), Qt::DisplayRole).toString(),
              QStringLiteral("Storm Wolf"));
}

TEST_F(CardSearchTest, HostileIndexAndSetFilesNeverCrash)
{
    // A binary index: its "names" are listed by a name search and match no card's stats.
    program.writeFile(QStringLiteral("sets/tst.cnl"), QByteArray("\x00\x01\xff\r\n[\x7f]\r\n", 10));
    const Outcome byName = search(filters("", ""), QStringLiteral("Tst"));
    EXPECT_EQ(byName.end, SearchEnd::Done);
    EXPECT_EQ(byName.rows.size(), 2);
    EXPECT_TRUE(search(filters("", "Monster"), QStringLiteral("Tst")).rows.isEmpty());

    // A set file that is not text at all.
    QByteArray noise(4096, '\0');
    // The noise is a fixed pattern of every byte value, not text.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 37) % 256);
    program.writeFile(QStringLiteral("sets/def.ptcg"), noise);
    // The index is removed so that the noise set file must be read to build it.
    QFile::remove(program.path(QStringLiteral("sets/def.cnl")));
    const Outcome garbage = search(filters("", "Monster", "4"), QStringLiteral("Def"));
    // The search may end in some other way, but never as a missing file, and it finds no row.
    EXPECT_NE(garbage.end, SearchEnd::MissingSetFile);
    EXPECT_TRUE(garbage.rows.isEmpty());
}

TEST(SearchResultsModel, FillsInOneResetAndShowsTheCount)
{
    SearchResultsModel model;
    // Column 2 is the card name and column 1 the set; without a search the name header has no
    // count.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Card Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Set"));
    int resets = 0;
    // Each modelReset emission is counted to show that the whole fill comes as a single reset.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    model.beginFill();
    for (int i = 0; i < 20000; ++i)
        model.appendResult(QStringLiteral("LOB"), QStringLiteral("Card %1").arg(i));
    model.appendResult(QStringLiteral("LOB"), QStringLiteral("7 Colored Fish"));
    model.finishFill(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 20001);
    EXPECT_EQ(model.nameHeader(), QStringLiteral("Card Name (20001)"));
    // Row 20000 is the last one appended, so its name is "7 Colored Fish".
    EXPECT_EQ(model.data(model.index(20000, 2), Qt::DisplayRole).toString(),
              QStringLiteral("7 Colored Fish"));
    // A name that starts with a digit is still left-aligned text.
    EXPECT_EQ(model.data(model.index(20000, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    // A name starting with a letter sets no alignment, so the role returns an invalid value.
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::TextAlignmentRole).isValid());
    // Rows out of range, below zero or past the end, give an empty name.
    EXPECT_TRUE(model.nameAt(-1).isEmpty());
    EXPECT_TRUE(model.nameAt(20001).isEmpty());
}

TEST_F(CardSearchTest, StatsAreTakenFromTheFirstSectionOfEachIndexName)
{
    // The index lists the cards out of file order and one card twice; the set file repeats a
    // section in another case, which must not count.
    program.writeFile(QStringLiteral("sets/tst.cnl"),
                      "Gamma\r\nalpha\r\nBeta\r\nALPHA\r\nGone\r\n");
    program.writeFile(QStringLiteral("sets/tst.ptcg"),
                      "[Alpha]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=4\r\natk=1800\r\n"
                      "[Beta]\r\ngroup=Spell\r\ntype=Magic\r\nicon=Field\r\n"
                      "[Gamma]\r\ngroup=Dragon/Effect\r\nTYPE=FIRE\r\nLevel=7\r\nAtk=2500\r\n"
                      "[ALPHA]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=1\r\natk=100\r\n");
    const Outcome strong =
        search(filters("", "Monster", "", "1500", "", "<=", ">="), QStringLiteral("Tst"));
    // Both "alpha" and "ALPHA" take the first "[Alpha]" section, with atk 1800, and "Gone" has no
    // stats. Gamma's keys are written in other cases and are read all the same.
    EXPECT_EQ(strong.rows, names({"TST|Gamma", "TST|alpha", "TST|ALPHA"}));
    EXPECT_EQ(search(filters("", "Fire"), QStringLiteral("Tst")).rows, names({"TST|Gamma"}));
    EXPECT_EQ(search(filters("", "Effect"), QStringLiteral("Tst")).rows, names({"TST|Gamma"}));
    EXPECT_EQ(search(filters("", "Field"), QStringLiteral("Tst")).rows, names({"TST|Beta"}));
    // The same answers once the stats are held, and a name search over the same names.
    EXPECT_EQ(
        search(filters("", "Monster", "", "1500", "", "<=", ">="), QStringLiteral("Tst")).rows,
        strong.rows);
    // "ALP" matches both spellings of alpha, in index order.
    EXPECT_EQ(search(filters("ALP", ""), QStringLiteral("Tst")).rows,
              names({"TST|alpha", "TST|ALPHA"}));

    // An index in file order, the file read from start to end, until the repeat.
    program.writeFile(QStringLiteral("sets/def.cnl"), "Alpha\r\nBeta\r\nalpha\r\n");
    program.writeFile(QStringLiteral("sets/def.ptcg"),
                      "[Alpha]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=4\r\natk=1800\r\n"
                      "[Beta]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=4\r\natk=1700\r\n"
                      "[alpha]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=1\r\natk=100\r\n");
    // "alpha" takes the atk 1800 of the first "[Alpha]" section, not the 100 of its own section.
    EXPECT_EQ(search(filters("", "Monster", "", "1800", "", "<=", "="), QStringLiteral("Def")).rows,
              names({"DEF|Alpha", "DEF|alpha"}));
}

TEST_F(CardSearchTest, ASetFileChangedInSizeAloneIsReadAgain)
{
    EXPECT_EQ(
        search(filters("", "Monster", "", "1650", "", "<=", ">="), QStringLiteral("Def")).rows,
        names({"DEF|Red Storm Wolf"}));
    watchFolder(filters("", "Monster", "", "1650", "", "<=", ">="), QStringLiteral("Def"));
    // Same second, other size: the held stats must not be used.
    const QString path = program.path(QStringLiteral("sets/def.ptcg"));
    // The old modification time is kept and then restored, so only the file's size tells of the
    // change.
    const QDateTime time = QFileInfo(path).lastModified();
    program.writeFile(QStringLiteral("sets/def.ptcg"),
                      "[Red Storm Wolf]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=4\r\natk=900\r\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    // Red Storm Wolf's atk is now 900, below the 1650 asked for, so it must be missing from the
    // rows.
    EXPECT_TRUE(search(filters("", "Monster", "", "1650", "", "<=", ">="), QStringLiteral("Def"))
                    .rows.isEmpty());
}

namespace {

// A dozen sets of one card each: card k of set Sk has ATK 1000 + 100 k.
constexpr int ManySets = 12;
// The codes are s00 to s11, and the returned list holds their upper-case forms S00 to S11.
QStringList writeManySets(const TestProgram &program)
{
    QStringList sets;
    for (int k = 0; k < ManySets; ++k) {
        const QString code = QStringLiteral("s%1").arg(k, 2, 10, QLatin1Char('0'));
        sets.append(code.toUpper());
        program.writeFile(QStringLiteral("sets/") + code + QStringLiteral(".ptcg"),
                          QStringLiteral("[Card %1]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=4\r\n"
                                         "atk=%2\r\n")
                              .arg(k)
                              .arg(1000 + 100 * k)
                              .toLatin1());
    }
    return sets;
}

// The rows of the cards from `first` on with ATK >= 1500, but for card `skip`.
QStringList strongRows(int first, int skip = -1)
{
    QStringList rows;
    for (int k = first; k < ManySets; ++k)
        if (k != skip)
            rows.append(QStringLiteral("S%1|Card %2").arg(k, 2, 10, QLatin1Char('0')).arg(k));
    return rows;
}

// A Monster choice with ATK >= 1500.
const SearchFilters Strong = filters("", "Monster", "", "1500", "", "<=", ">=");

} // namespace

TEST_F(CardSearchTest, ManySetsHaveTheirStatsReadAhead)
{
    const QStringList sets = writeManySets(program);
    // With empty filters only the names are read, so there is one row for each of the 12 sets.
    EXPECT_EQ(search({}, SearchText::All, sets).rows.size(), ManySets); // names only
    // Stats are then needed for all twelve sets, which is the case where they are read ahead.
    EXPECT_EQ(search(Strong, SearchText::All, sets).rows, strongRows(5));
}

TEST_F(CardSearchTest, ASetChangedBeforeItsStatsAreReadAheadIsReadAgain)
{
    const QStringList sets = writeManySets(program);
    EXPECT_EQ(search({}, SearchText::All, sets).rows.size(), ManySets);
    const QString path = program.path(QStringLiteral("sets/s07.ptcg"));
    // The stats of s07 change after its name was listed but before any of its stats were read.
    program.writeFile(QStringLiteral("sets/s07.ptcg"),
                      "[Card 7]\r\ngroup=Beast\r\ntype=Wind\r\nlevel=4\r\natk=900\r\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    file.close();
    // Card 7 now has ATK 900 and must be left out, since its stats were read again.
    EXPECT_EQ(search(Strong, SearchText::All, sets).rows, strongRows(5, 7));
}
