/*
 * Finds, parses and caches the set files under the sets folder, and builds card-name indexes
 * beside them. A set code is checked and lower-cased, then tried as <code>.ptcg. After that it is
 * looked up in a folder listing that maps lower-cased codes to the names on disk. That listing is
 * rebuilt only when the folder watch reports a changed .ptcg name or cannot say what changed.
 * Parsed files stay in m_cache with the path and stamp they were read from, and are reused while
 * the file's current stamp matches. Card lookups fill CardRecord fields from one section of a
 * parsed file.
 */
#include "card_database.h"

#include "textio/file_util.h"
#include "textio/text_codec.h"

#include <QDir>
#include <QFileInfo>

namespace tavlora {

CardDatabase::CardDatabase(QString programDir)
    : m_programDir(std::move(programDir))
{}

bool CardDatabase::isValidSetCode(const QString &set)
{
    // A code must have 1 to 64 characters, all ASCII letters or digits. "Set-1" fails, so a code
    // can never contain a separator or a dot.
    if (set.isEmpty() || set.size() > 64)
        return false;
    for (const QChar c : set) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

QMap<QString, QString> CardDatabase::listSetFiles() const
{
    QMap<QString, QString> files;
    // The name filter matches without regard to case, so "ABC.PTCG" is listed too.
    const QStringList names =
        QDir(setsFolder()).entryList({QStringLiteral("*.ptcg")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // Cuts the five-character extension: "Mrw.ptcg" gives code "Mrw".
        const QString code = name.left(name.size() - 5);
        // Names arrive in name order, so when two names spell one code, the first wins. Names
        // whose stem is not a valid code are skipped.
        if (isValidSetCode(code) && !files.contains(code.toLower()))
            files.insert(code.toLower(), name);
    }
    return files;
}

QString CardDatabase::otherCasePath(const QString &code) const
{
    // The watch is created with the first lookup that misses under the lower-cased name.
    if (!m_setsWatch)
        m_setsWatch = std::make_unique<FolderWatch>(setsFolder());
    // Only a set file's name changes the listing: an index written beside it does not.
    bool listingChanged = !m_setFiles;
    const bool known = m_setsWatch->takeChanges([&listingChanged](QByteArrayView name) {
        if (name.size() >= 5 && name.last(5).compare(".ptcg", Qt::CaseInsensitive) == 0)
            listingChanged = true;
    });
    if (!known || listingChanged)
        m_setFiles = listSetFiles();
    const QString name = m_setFiles->value(code);
    // The listing is keyed by lower-cased code, so code must already be lower-cased. An unknown
    // code gives an empty path.
    return name.isEmpty() ? name : setsFolder() + u'/' + name;
}

template <typename Found> bool CardDatabase::trySetFilePaths(const QString &code, Found found) const
{
    // The lower-cased name is tried first, so a file already named in lower case never needs the
    // folder listing.
    if (found(setsFolder() + u'/' + code + QStringLiteral(".ptcg")))
        return true;
    const QString other = otherCasePath(code);
    return !other.isEmpty() && found(other);
}

std::optional<CardDatabase::SetFileLocation> CardDatabase::locateSetFile(const QString &set) const
{
    if (!isValidSetCode(set))
        return std::nullopt;
    std::optional<SetFileLocation> location;
    // A candidate counts only when its stamp can be taken. Otherwise the other-case path is tried
    // next.
    trySetFilePaths(set.toLower(), [&](const QString &path) {
        if (const auto stamp = fileStamp(path))
            location = SetFileLocation{path, *stamp};
        return location.has_value();
    });
    return location;
}

QString CardDatabase::setFilePath(const QString &set) const
{
    const auto location = locateSetFile(set);
    return location ? location->path : QString();
}

QString CardDatabase::indexFilePath(const QString &set) const
{
    // The path is built without checking that the set or the index exists.
    if (!isValidSetCode(set))
        return {};
    return setsFolder() + u'/' + set.toLower() + QStringLiteral(".cnl");
}

bool CardDatabase::setExists(const QString &set) const
{
    return locateSetFile(set).has_value();
}

std::shared_ptr<const IniFile> CardDatabase::setFile(const QString &set,
                                                     SetFileLocation *where) const
{
    if (!isValidSetCode(set))
        return nullptr;
    const QString key = set.toLower();
    // A set held in memory costs one status call to confirm; a set read for the first time takes
    // its stamp from the read itself.
    const auto it = m_cache.constFind(key);
    // A cached entry is reused only while its file still has the same stamp. A removed file or any
    // stamp change leads to a fresh read.
    if (it != m_cache.constEnd() && fileStamp(it->where.path) == it->where.stamp) {
        if (where)
            *where = it->where;
        return it->ini;
    }
    SetFileLocation read;
    std::optional<QByteArray> bytes;
    const bool found = trySetFilePaths(key, [&](const QString &path) {
        read.path = path;
        // The stamp comes from the same read, so the cached stamp describes the bytes that were
        // parsed.
        bytes = readFileBytes(path, &read.stamp);
        if (bytes)
            return true;
        // A file that is there but cannot be read in one piece is read the slower way.
        const auto stamp = fileStamp(path);
        read.stamp = stamp.value_or(FileStamp{});
        // Returning true with no bytes keeps this path, and it is then parsed by IniFile::load
        // below. A path without a stamp moves on to the next candidate.
        return stamp.has_value();
    });
    if (!found) {
        // A set that has disappeared is dropped from the cache, so a stale document is not kept.
        m_cache.remove(key);
        return nullptr;
    }
    const auto ini = std::make_shared<const IniFile>(bytes ? IniFile::fromBytes(*bytes)
                                                           : IniFile::load(read.path));
    // insert replaces any older entry for the same code.
    m_cache.insert(key, Cached{ini, read});
    if (where)
        *where = read;
    return ini;
}

QString CardDatabase::cardValue(const QString &set, const QString &name, const QString &key) const
{
    const auto ini = setFile(set);
    // A missing set gives empty text.
    return ini ? iniValueResult(ini->value(name, key)) : QString();
}

bool isTrueText(const QString &text)
{
    // Blanks are trimmed first, so "TRUE" and " 1 " are true and "0" is false.
    const QString t = trimBlanks(text);
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<qint16> number = wholeNumberOf(QStringView(t));
    return number && *number != 0;
}

namespace {
QString cardKey(const IniFile &ini, int section, const char *key)
{
    return ini.value(section, QLatin1StringView(key));
}

bool isFaceDownName(const QString &name)
{
    return name == CardNames::FaceDown || name == CardNames::Back || name == CardNames::Extras;
}
} // namespace

CardRecord CardDatabase::cardInfoFrom(const IniFile &ini, const QString &set, const QString &name,
                                      bool fusionOnly)
{
    CardRecord card;
    // A name without a section reads every key as empty. Unless fusionOnly is set, the card then
    // comes back as CardNames::Bad.
    const int section = ini.sectionIndex(name);
    auto value = [&](const char *key) { return cardKey(ini, section, key); };
    card.fromFusion = isTrueText(value("fusion"));
    // With fusionOnly, only fromFusion is filled in.
    if (fusionOnly)
        return card;
    card.group = value("group");
    if (card.group.isEmpty()) {
        card.name = CardNames::Bad;
        return card;
    }
    card.name = name;
    card.set = set;
    card.def = value("def");
    card.type = value("type");
    card.atk = value("atk");
    card.icon = value("icon");
    card.desc = value("desc");
    card.level = value("level");
    card.errata = value("errata");
    return card;
}

CardRecord CardDatabase::LoadCardInfo(const QString &set, const QString &name,
                                      bool fusionOnly) const
{
    CardRecord card;
    // Face-down, back and extras names are all answered as FaceDown without touching the set file.
    if (isFaceDownName(name)) {
        card.name = CardNames::FaceDown;
        return card;
    }
    const auto ini = setFile(set);
    if (!ini) {
        card.name = CardNames::Bad;
        return card;
    }
    return cardInfoFrom(*ini, set, name, fusionOnly);
}

// Unlike cardInfoFrom, this fills in neither name nor set, and an empty group is returned as it is
// rather than marked Bad.
CardRecord CardDatabase::cardStatsFrom(const IniFile &ini, const QString &name)
{
    CardRecord card;
    const int section = ini.sectionIndex(name);
    auto value = [&](const char *key) { return cardKey(ini, section, key); };
    card.group = value("group");
    card.type = value("type");
    card.atk = value("atk");
    card.icon = value("icon");
    card.def = value("def");
    card.level = value("level");
    return card;
}

CardRecord CardDatabase::LoadCardStats(const QString &set, const QString &name) const
{
    const auto ini = setFile(set);
    if (!ini) {
        CardRecord card;
        card.name = CardNames::Bad;
        return card;
    }
    return cardStatsFrom(*ini, name);
}

QStringList CardDatabase::setCodes() const
{
    // Lists the folder afresh on each call rather than using the kept listing.
    return listSetFiles().keys();
}

QString CardDatabase::buildIndexText(const QString &setFileText)
{
    QString index;
    forEachTrimmedLine(setFileText, [&index](const QString &line) {
        // Only section header lines count: "[ Dark Magician ]" adds "Dark Magician" followed by CR
        // LF.
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            index += trimBlanks(line.mid(1, line.size() - 2));
            index += QStringLiteral("\r\n");
        }
    });
    return index;
}

bool CardDatabase::ensureIndex(const QString &set) const
{
    const QString indexPath = indexFilePath(set);
    if (indexPath.isEmpty())
        return false;
    // An existing index is used as it is, even when the set file changed after it was written.
    if (FileExists(indexPath))
        return true;
    const QString setPath = setFilePath(set);
    if (setPath.isEmpty())
        return false;
    // Writes one CR LF line per section, in set-file order. Returns false when the write fails.
    return WriteTextFile(buildIndexText(ReadTextFile(setPath)), indexPath);
}

std::optional<QString> CardDatabase::indexText(const QString &set, FileStamp *stamp) const
{
    const auto bytes = readFileBytes(indexFilePath(set), stamp);
    if (!bytes)
        return std::nullopt;
    return decodeFileText(*bytes);
}

QStringList CardDatabase::readIndex(const QString &set) const
{
    // A missing index file reads as an empty list.
    return splitIndexText(indexText(set).value_or(QString()));
}

QStringList CardDatabase::splitIndexText(const QString &text)
{
    QStringList names;
    forEachIndexLine(text, [&](qsizetype begin, qsizetype end) {
        // For "a\r\n\r\nb" the ranges are [0,1) and [5,6), which give "a" and "b". The empty line
        // between them is skipped.
        names.append(text.sliced(begin, end - begin));
    });
    return names;
}

} // namespace tavlora
