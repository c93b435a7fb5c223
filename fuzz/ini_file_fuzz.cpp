// The INI reader on any bytes, as set files, settings.ini and language files reach it: the
// section and key lookups, the card readers on top,
// and the writer of one setting, whose value must read back as written whatever the file held.

#include "fuzz_support.h"

#include "cards/card_database.h"
#include "textio/ini_file.h"

#include <cstdlib>

using namespace tavlora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    const QByteArray bytes = fuzz::bytesOf(data, size).toByteArray();
    const IniFile ini = IniFile::fromBytes(bytes);

    const QStringList names = ini.sectionNames();
    // A few sections are enough to reach every path; a file of thousands would only be slow.
    for (const QString &name : names.first(std::min<qsizetype>(names.size(), 8))) {
        const int section = ini.sectionIndex(name);
        if (section < 0)
            std::abort(); // a listed section must be found by its name
        for (const char *key : {"type", "atk", "fusion", "username", "title"})
            (void)ini.value(section, QLatin1StringView(key));
        (void)ini.value(name, QStringLiteral("Desc"));
        (void)CardDatabase::cardInfoFrom(ini, QStringLiteral("lob"), name, false);
        (void)CardDatabase::cardStatsFrom(ini, name);
    }
    // Writing one setting keeps the file's other bytes; the setting then reads back as written.
    const QString written = QStringLiteral("Zed Quill");
    const QByteArray out =
        ini.withEntry(u"settings", u"username", QStringLiteral("USERNAME=") + written);
    if (iniValueResult(IniFile::fromBytes(out).value(QStringLiteral("settings"),
                                                     QStringLiteral("username"))) != written)
        std::abort();
    return 0;
}
