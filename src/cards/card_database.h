#pragma once

#include "cards/card_record.h"
#include "textio/file_util.h"
#include "textio/folder_watch.h"
#include "textio/ini_file.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavlora {

// The card database: the set files in <program folder>/sets. Each set file is parsed once and
// kept in memory until it changes on disk, so looking a card up reads no file. Set codes are
// validated (letters and digits only) before they become paths; anything else is a missing set.
// Codes are compared without regard to case: a set file is looked for under its lower-cased name
// first, then under the name the folder holds in other letter case ("Mrw.ptcg").
class CardDatabase {
public:
    explicit CardDatabase(QString programDir);

    const QString &programDir() const { return m_programDir; }
    QString setsFolder() const { return m_programDir + QStringLiteral("/sets"); }

    static bool isValidSetCode(const QString &set);

    // A set file as it is on disk.
    struct SetFileLocation {
        QString path;
        FileStamp stamp;
    };
    // The set's file, nothing for an invalid code or when there is none. One status call when the
    // file's name is lower-case; a listing of the folder after that when it is not.
    std::optional<SetFileLocation> locateSetFile(const QString &set) const;
    // The path of the set's file; empty for an invalid code or when there is none.
    QString setFilePath(const QString &set) const;
    // <program folder>/sets/<set lower-cased>.cnl, empty for an invalid code.
    QString indexFilePath(const QString &set) const;
    bool setExists(const QString &set) const;

    // The parsed set file, or null when the set does not exist. Re-parsed when the file changed.
    // where, when given, gets the path and stamp of the file the document was parsed from.
    std::shared_ptr<const IniFile> setFile(const QString &set,
                                           SetFileLocation *where = nullptr) const;

    // One key of one card, with the INI value rule (cut to 749 characters, trimmed).
    QString cardValue(const QString &set, const QString &name, const QString &key) const;

    CardRecord LoadCardInfo(const QString &set, const QString &name, bool fusionOnly) const;
    CardRecord LoadCardStats(const QString &set, const QString &name) const;
    // The same lookups on a set file already in hand (the search walks many cards of one set).
    static CardRecord cardInfoFrom(const IniFile &ini, const QString &set, const QString &name,
                                   bool fusionOnly);
    static CardRecord cardStatsFrom(const IniFile &ini, const QString &name);

    // Set codes of every set file in the folder, lower-cased, sorted.
    QStringList setCodes() const;

    // The card-name index (.cnl) beside the set file: built from the set file when missing, never
    // rebuilt while it exists. Returns false when the set does not exist or the index could not
    // be written.
    bool ensureIndex(const QString &set) const;
    // Card names from the index, in set-file order; empty lines skipped.
    QStringList readIndex(const QString &set) const;
    // The index's text, or nothing when there is no index file to read. stamp, when given,
    // receives the index file's stamp as read.
    std::optional<QString> indexText(const QString &set, FileStamp *stamp = nullptr) const;
    static QStringList splitIndexText(const QString &text);
    // Calls fn(begin, end) for each line of an index text that is not empty.
    template <typename Fn> static void forEachIndexLine(QStringView text, Fn fn)
    {
        // Lines end at CR LF; a CR alone is part of its line.
        const qsizetype size = text.size();
        qsizetype begin = 0;
        for (qsizetype cr = text.indexOf(u'\r'); cr >= 0 && cr + 1 < size;
             cr = text.indexOf(u'\r', cr + 1)) {
            if (text[cr + 1] != u'\n')
                continue;
            if (cr > begin)
                fn(begin, cr);
            begin = cr + 2;
        }
        if (size > begin)
            fn(begin, size);
    }
    static QString buildIndexText(const QString &setFileText);

    void clearCache() const { m_cache.clear(); }

private:
    struct Cached {
        std::shared_ptr<const IniFile> ini;
        SetFileLocation where;
    };
    // The set files in the folder: set code (lower-cased) to file name, the first name in name
    // order for a code several names spell.
    QMap<QString, QString> listSetFiles() const;
    // The path of a set file named in other letter case than its lower-cased code; empty when
    // there is none. Only a set file missing under its lower-cased name comes here, and a code
    // that names no file at all may come with every message of a peer: the folder's listing is
    // kept until a set file in it is made, removed or renamed.
    QString otherCasePath(const QString &code) const;
    // Calls found(path) with the set file's lower-cased path, then with the other-case path, until
    // it returns true; false when neither did.
    template <typename Found> bool trySetFilePaths(const QString &code, Found found) const;

    QString m_programDir;
    mutable QHash<QString, Cached> m_cache;
    // The listing otherCasePath keeps, and what tells it of changes (made with the first listing).
    mutable std::optional<QMap<QString, QString>> m_setFiles;
    mutable std::unique_ptr<FolderWatch> m_setsWatch;
};

// True for the Boolean text for true: True in any letter case, or a non-zero whole number.
bool isTrueText(const QString &text);

} // namespace tavlora
