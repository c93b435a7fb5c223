/*
 * Tests FolderWatch, which reports the names of files changed in a folder since the last call to
 * takeChanges. It also says whether that list can be trusted. A fixture makes a folder inside a
 * temporary directory and wraps takeChanges so that each result is a sorted list without repeats.
 * The first test checks that creating, rewriting, touching, renaming and removing files each name
 * the files involved, while a plain existence check names nothing. The second test checks that an
 * event overflow or a replaced folder makes takeChanges report that it cannot tell. The following
 * call then starts watching cleanly again.
 */
#include "textio/folder_watch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tavlora;

namespace {

// Members are initialised in declaration order. dir must exist before folder takes a path in it,
// and folder before watch is built on it. The watch therefore exists before SetUp creates the
// folder.
class FolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef Q_OS_LINUX
        // The skip message says the kernel reports changes only on Linux, so the tests are skipped
        // on other systems.
        GTEST_SKIP() << "changes are learnt from the kernel on Linux only";
#endif
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QString path(const char *name) const
    {
        return folder + u'/' + QLatin1StringView(name);
    }

    // The file closes when it goes out of scope, so a call produces both the write and the close.
    void write(const char *name, const QByteArray &bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(mode));
        file.write(bytes);
    }

    // Whether the watch could tell, and the names it gave, sorted and once each.
    std::pair<bool, QStringList> take()
    {
        QStringList names;
        // The bool says whether the names are complete. A single change can be reported more than
        // once, so duplicates are dropped and the names sorted before comparing.
        const bool known =
            watch.takeChanges([&](QByteArrayView name) { names.append(QString::fromUtf8(name)); });
        names.removeDuplicates();
        names.sort();
        return {known, names};
    }

    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("sets"));
    // The folder does not exist yet when the watch is built, so the first take() cannot tell what
    // happened.
    FolderWatch watch{folder};
};

// Unknown means the watch could not tell. NoChange means it could tell and nothing happened.
const std::pair<bool, QStringList> Unknown = {false, {}};
const std::pair<bool, QStringList> NoChange = {true, {}};

} // namespace

TEST_F(FolderWatchTest, NamesEveryFileChangedSinceLastAsked)
{
    // The first call starts watching and reports Unknown; from the second call on, the answer is
    // known.
    EXPECT_EQ(take(), Unknown); // nothing was watched before
    EXPECT_EQ(take(), NoChange);
    struct Case {
        const char *label;
        std::function<void()> change;
        QStringList named;
    };
    const Case cases[] = {
        {"made", [&] { write("a.cnl", "x\r\n"); }, {QStringLiteral("a.cnl")}},
        {"rewritten in place, same size",
         [&] { write("a.cnl", "y", QIODevice::ReadWrite); },
         {QStringLiteral("a.cnl")}},
        {"stamp set",
         [&] {
             // Opening without writing changes nothing; only the changed modification time is
             // reported.
             QFile file(path("a.cnl"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                          QFileDevice::FileModificationTime));
         },
         {QStringLiteral("a.cnl")}},
        {"renamed",
         [&] { ASSERT_TRUE(QFile::rename(path("a.cnl"), path("B.ptcg"))); },
         {QStringLiteral("B.ptcg"), QStringLiteral("a.cnl")}},
        {"removed",
         [&] { ASSERT_TRUE(QFile::remove(path("B.ptcg"))); },
         {QStringLiteral("B.ptcg")}},
        {"read only", [&] { QFile::exists(path("none")); }, {}},
    };
    // Each case runs after the previous one, so the changes build on each other: the file is made,
    // rewritten, touched, renamed and then removed.
    for (const Case &c : cases) {
        c.change();
        EXPECT_EQ(take(), std::make_pair(true, c.named)) << c.label;
    }
}

TEST_F(FolderWatchTest, CannotTellWhenChangesWereLostOrTheFolderIsAnotherOne)
{
    struct Case {
        const char *label;
        std::function<void()> change;
    };
    // Each case leaves the watch unable to tell what changed.
    const Case cases[] = {
        {"more changes than one call takes",
         [&] {
             // An append is a write and a close: two events that are not merged.
             for (int i = 0; i < FolderWatch::MaxEvents; ++i)
                 write("junk", "x", QIODevice::Append);
         }},
        {"folder removed",
         [&] {
             ASSERT_TRUE(QDir(folder).removeRecursively());
             ASSERT_TRUE(QDir().mkpath(folder));
         }},
        {"folder renamed, another put in its place",
         [&] {
             ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-old")));
             ASSERT_TRUE(QDir().mkpath(folder));
         }},
        {"the folder above renamed, another put in its place",
         [&] {
             ASSERT_TRUE(QDir().rename(dir.path(), dir.path() + QStringLiteral("-old")));
             ASSERT_TRUE(QDir().mkpath(folder));
             // The old watch follows the renamed folder, so this file would go unseen unless the
             // watch noticed the move.
             write("new.cnl", "x\r\n"); // the old watch sees nothing of this
         }},
    };
    for (const Case &c : cases) {
        // The first call drains anything left over, and the second confirms a clean start before
        // the change.
        take();
        ASSERT_EQ(take(), NoChange) << c.label;
        c.change();
        // Whatever names are given with false must not be trusted.
        EXPECT_FALSE(take().first) << c.label; // names given on the way count for nothing
        // Watching again, from a clean start.
        EXPECT_EQ(take(), NoChange) << c.label;
        // This proves the new watch sees changes in the folder that exists now.
        write("after", "x");
        EXPECT_EQ(take(), std::make_pair(true, QStringList{QStringLiteral("after")})) << c.label;
    }
    // Removes what the rename cases left beside the temporary directory, which the directory does
    // not clean up itself.
    QDir(dir.path() + QStringLiteral("-old")).removeRecursively();

    // A folder that is missing cannot be watched until it is there.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // While the folder is missing, every call reports Unknown.
    EXPECT_EQ(take(), Unknown);
    EXPECT_EQ(take(), Unknown);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The call that finds the folder again only starts watching it, so the known answer comes one
    // call later.
    EXPECT_EQ(take(), Unknown);
    EXPECT_EQ(take(), NoChange);
}
