#include "card_database.h"

#include "cards/file_util.h"
#include "cards/text_codec.h"

#include <QDir>
#include <QFileInfo>

namespace tavlora {

CardDatabase::CardDatabase(QString programDir)
    : m_programDir(std::move(programDir))
{}

bool CardDatabase::isValidSetCode(const QString &set)
{
    if (set.isEmpty() || set.size() > 64)
        return false;
    for (const QChar c : set) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

QString CardDatabase::setFilePath(const QString &set) const
{
    if (!isValidSetCode(set))
        return {};
    return setsFolder() + u'/' + set.toLower() + QStringLiteral(".ptcg");
}

QString CardDatabase::indexFilePath(const QString &set) const
{
    if (!isValidSetCode(set))
        return {};
    return setsFolder() + u'/' + set.toLower() + QStringLiteral(".cnl");
}

bool CardDatabase::setExists(const QString &set) const
{
    return FileExists(setFilePath(set));
}

std::shared_ptr<const IniFile> CardDatabase::setFile(const QString &set, FileStamp *stamp,
                                                     bool keep) const
{
    const QString path = setFilePath(set);
    if (path.isEmpty())
        return nullptr;
    const QString key = set.toLower();
    // A set held in memory costs one status call to confirm; a set read for the first time takes
    // its stamp from the read itself.
    const auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd()) {
        const auto now = fileStamp(path);
        if (!now) {
            m_cache.remove(key);
            return nullptr;
        }
        if (*now == it->stamp) {
            if (stamp)
                *stamp = *now;
            return it->ini;
        }
    }
    FileStamp read;
    std::shared_ptr<const IniFile> ini;
    // A set that is not kept is read into the one buffer such reads share: the document holds it
    // only until the reader lets it go.
    QByteArray fresh;
    QByteArray &bytes = keep ? fresh : m_readBuffer;
    if (readFileInto(path, bytes, &read)) {
        ini = std::make_shared<const IniFile>(IniFile::fromBytes(bytes));
    } else {
        const auto now = fileStamp(path);
        if (!now) {
            m_cache.remove(key);
            return nullptr;
        }
        read = *now;
        ini = std::make_shared<const IniFile>(IniFile::load(path));
    }
    if (keep)
        m_cache.insert(key, Cached{ini, read});
    else
        m_cache.remove(key);
    if (stamp)
        *stamp = read;
    return ini;
}

QString CardDatabase::cardValue(const QString &set, const QString &name, const QString &key) const
{
    const auto ini = setFile(set);
    return ini ? iniValueResult(ini->value(name, key)) : QString();
}

bool isTrueText(const QString &text)
{
    const QString t = trimBlanks(text);
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    return IsWholeNumber(t) && toWholeNumber(t) != 0;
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
    const int section = ini.sectionIndex(name);
    auto value = [&](const char *key) { return cardKey(ini, section, key); };
    card.fromFusion = isTrueText(value("fusion"));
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
    QDir dir(setsFolder());
    QStringList codes;
    const QStringList files =
        dir.entryList({QStringLiteral("*.ptcg")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        const QString code = file.left(file.size() - 5);
        if (isValidSetCode(code))
            codes.append(code.toLower());
    }
    codes.removeDuplicates();
    return codes;
}

QString CardDatabase::buildIndexText(const QString &setFileText)
{
    QString index;
    forEachTrimmedLine(setFileText, [&index](const QString &line) {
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
    if (FileExists(indexPath))
        return true;
    if (!setExists(set))
        return false;
    return WriteTextFile(buildIndexText(ReadTextFile(setFilePath(set))), indexPath);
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
    return splitIndexText(indexText(set).value_or(QString()));
}

QStringList CardDatabase::splitIndexText(const QString &text)
{
    QStringList names;
    forEachIndexLine(text, [&](qsizetype begin, qsizetype end) {
        names.append(text.sliced(begin, end - begin));
    });
    return names;
}

} // namespace tavlora
