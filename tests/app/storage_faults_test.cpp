// Faults of the machine under a running program: the program folder turning read-only and the
// disk filling up while the duel log, a deck or a setting is written, and settings.ini replaced
// by something else. Nothing already stored may be lost, the user is told what failed, and the
// program goes on working.

#include "base/settings.h"
#include "decks/deck_list.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tavlora;
using namespace tavlora::test;

namespace {

const QString LogFailed =
    QStringLiteral("There has been an error adding to the Logfile, Logging will now stop");
const QString DeckNotSaved = QStringLiteral("Your deck was not saved.");

// Makes a folder, and everything in it, unwritable until destroyed. Permissions bind every user
// but the superuser, so for it the entries are marked immutable as well. ok() says whether the
// folder really refuses a new file here.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &dir)
    {
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            m_paths.prepend(it.next());
        m_paths.append(dir); // the folder itself last, after what it holds
        for (const QString &path : std::as_const(m_paths)) {
            m_permissions.append(QFile::permissions(path));
            QFile::setPermissions(path,
                                  m_permissions.back() & ~(QFile::WriteOwner | QFile::WriteUser |
                                                           QFile::WriteGroup | QFile::WriteOther));
            if (geteuid() == 0)
                setImmutable(path, true);
        }
        QFile probe(dir + QStringLiteral("/probe"));
        m_ok = !probe.open(QIODevice::WriteOnly);
        if (!m_ok)
            probe.remove();
    }

    ~ReadOnlyFolder()
    {
        for (qsizetype i = m_paths.size() - 1; i >= 0; --i) {
            if (geteuid() == 0)
                setImmutable(m_paths[i], false);
            QFile::setPermissions(m_paths[i], m_permissions[i]);
        }
    }

    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ok() const { return m_ok; }

private:
    static void setImmutable(const QString &path, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    QStringList m_paths;
    QList<QFile::Permissions> m_permissions;
    bool m_ok = false;
};

// A full disk: until destroyed, no file of this process grows beyond the given size, and a write
// past it fails (as with no space left) instead of ending the process.
class FullDisk {
public:
    explicit FullDisk(qint64 bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit limit{rlim_t(bytes), m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A store the program writes while running: how to fill it first, the write that meets the
// fault, the file it keeps and what the user is told when the write fails.
struct Store {
    const char *what;
    QString file;
    std::function<void(AppContext &)> fill;
    std::function<bool(AppContext &)> write;
    QString told;
};

QList<Store> stores(const QString &settingsPath)
{
    return {
        {"the duel log", QStringLiteral("duel.tvla"),
         [](AppContext &ctx) {
             ctx.logFile.DuelLogName = QStringLiteral("duel.tvla");
             ctx.logFile.DuelLogging = true;
             ctx.logFile.WriteDuelLog(QStringLiteral("Local-lc~3~Pale Moth:lob"), true);
         },
         [](AppContext &ctx) {
             ctx.logFile.WriteDuelLog(QStringLiteral("Remote-nl~7000 and a longer line"), true);
             return ctx.logFile.DuelLogging;
         },
         LogFailed},
        {"a deck", QStringLiteral("decks/mine.dek"),
         [](AppContext &ctx) {
             ctx.deckList.setEntries({QStringLiteral("1 lob Pale Moth")});
             ctx.deckEditor.saveDeckTo(QStringLiteral("decks/mine.dek"));
         },
         [](AppContext &ctx) {
             ctx.deckList.setEntries({QStringLiteral("3 lob Pale Moth"),
                                      QStringLiteral("2 lob Gale Sparrow"),
                                      DeckList::SideDeckMarker});
             return ctx.deckEditor.saveDeckTo(QStringLiteral("decks/mine.dek"));
         },
         DeckNotSaved},
        {"a setting", QStringLiteral("settings.ini"),
         [](AppContext &ctx) {
             ctx.settings.WriteSetting(QStringLiteral("slot1"), QStringLiteral("Good game"));
         },
         [](AppContext &ctx) {
             return ctx.settings.WriteSetting(QStringLiteral("slot2"),
                                              QStringLiteral("A macro longer than four bytes"));
         },
         settingNotSavedMessage(QStringLiteral("slot2"), settingsPath)},
    };
}

} // namespace

TEST(StorageFaults, AFailedWriteKeepsWhatIsStoredAndSaysWhatFailed)
{
    enum class Fault { ReadOnly, FullDisk };
    for (const Fault fault : {Fault::ReadOnly, Fault::FullDisk}) {
        TestProgram program;
        program.copyBundledData();
        AppContext &ctx = *program.ctx;
        for (const Store &store : stores(ctx.settings.path())) {
            SCOPED_TRACE(
                std::string(fault == Fault::ReadOnly ? "read-only folder: " : "full disk: ") +
                store.what);
            const QString path = program.path(store.file);
            store.fill(ctx);
            const QByteArray stored = readFile(path);
            ASSERT_FALSE(stored.isEmpty());
            program.prompt.shown.clear();
            bool written = true;
            if (fault == Fault::ReadOnly) {
                ReadOnlyFolder readOnly(program.dir.path());
                if (!readOnly.ok())
                    GTEST_SKIP() << "this machine cannot make a folder read-only";
                written = store.write(ctx);
            } else {
                // Room for a few bytes more than the file holds: an append starts and breaks
                // off, a whole new copy cannot be written.
                FullDisk full(stored.size() + 4);
                written = store.write(ctx);
            }
            EXPECT_FALSE(written);
            EXPECT_TRUE(program.prompt.messages().contains(store.told))
                << program.prompt.messages().join(u'|').toStdString();
            // What was stored before is all there: a whole file replaced only by a whole new
            // one, an appended file cut at most after its old end.
            EXPECT_TRUE(readFile(path).startsWith(stored));
            if (store.file != u"duel.tvla") {
                EXPECT_EQ(readFile(path), stored);
            }
            // No half-written copy is left beside it.
            const QStringList left =
                QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : left)
                EXPECT_FALSE(name.contains(QFileInfo(path).fileName() + u'.'))
                    << name.toStdString();
        }
        // The fault gone, the program writes again: the deck and the setting are saved; the duel
        // log stays stopped, as the user was told.
        program.prompt.shown.clear();
        const QList<Store> all = stores(ctx.settings.path());
        EXPECT_TRUE(all[1].write(ctx));
        EXPECT_TRUE(all[2].write(ctx));
        EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("slot2")),
                  QStringLiteral("A macro longer than four bytes"));
        EXPECT_FALSE(ctx.logFile.DuelLogging);
        EXPECT_TRUE(program.prompt.messages().isEmpty());
    }
}

TEST(StorageFaults, ASettingNotSavedIsToldOncePerRunOfFailures)
{
    TestProgram program;
    Settings &settings = program.ctx->settings;
    ASSERT_TRUE(settings.WriteSetting(QStringLiteral("slot1"), QStringLiteral("kept")));
    // settings.ini made a folder: nothing can be written or read there.
    QFile::remove(settings.path());
    QDir().mkpath(settings.path());
    for (const char *key : {"slot1", "slot2", "lang"})
        EXPECT_FALSE(settings.WriteSetting(QString::fromLatin1(key), QStringLiteral("x")));
    EXPECT_EQ(program.prompt.messages(),
              QStringList{settingNotSavedMessage(QStringLiteral("slot1"), settings.path())});
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("slot1")), QString());

    // Once a write succeeds, the next failure is told again.
    QDir().rmdir(settings.path());
    EXPECT_TRUE(settings.WriteSetting(QStringLiteral("slot1"), QStringLiteral("back")));
    QFile::remove(settings.path());
    QDir().mkpath(settings.path());
    EXPECT_FALSE(settings.WriteSetting(QStringLiteral("lang"), QStringLiteral("x")));
    EXPECT_EQ(program.prompt.messages().size(), 2);
}

TEST(StorageFaults, SettingsReplacedByGarbageWhileRunningReadEmptyAndAreKept)
{
    TestProgram program;
    program.copyBundledData();
    AppContext &ctx = *program.ctx;
    ASSERT_TRUE(ctx.settings.WriteSetting(QStringLiteral("username"), QStringLiteral("Ann")));

    // Another program (or a broken disk) puts bytes of every kind in its place: NULs, lone CRs,
    // brackets and equals signs among them.
    std::mt19937 rng(7);
    QByteArray garbage;
    for (int i = 0; i < 256 * 1024; ++i)
        garbage.append(char(rng() % 8 == 0 ? "[]=\r\n;\0 "[rng() % 8] : rng() % 256));
    program.writeFile(QStringLiteral("settings.ini"), garbage);

    for (const char *key : {"username", "lang", "hostport", "slot1", "chattrans", "lastdeck"})
        EXPECT_EQ(ctx.settings.ReadSetting(QString::fromLatin1(key)), QString()) << key;

    // A setting written now is saved and read back, and the file keeps every byte it held.
    EXPECT_TRUE(ctx.settings.WriteSetting(QStringLiteral("slot1"), QStringLiteral("Good game")));
    EXPECT_EQ(ctx.settings.ReadSetting(QStringLiteral("slot1")), QStringLiteral("Good game"));
    EXPECT_TRUE(readFile(ctx.settings.path()).startsWith(garbage));
    EXPECT_TRUE(program.prompt.messages().isEmpty());
}
