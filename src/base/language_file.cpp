/*
 * Reads one section's captions from the language file and keeps the result aligned with the
 * requested keys.
 */
#include "language_file.h"

#include "textio/file_util.h"
#include "textio/ini_file.h"

namespace tavlora {

std::optional<QStringList> readLanguageCaptions(const QString &languageFile, const QString &section,
                                                const QStringList &keys)
{
    if (!FileExists(languageFile))
        return std::nullopt;
    const IniFile language = IniFile::load(languageFile);
    const int found = language.sectionIndex(section); // -1 reads every key as empty
    QStringList captions;
    captions.reserve(keys.size());
    // There is one caption per key, so result[i] always belongs to keys[i].
    for (const QString &key : keys)
        captions.append(language.value(found, key));
    return captions;
}

} // namespace tavlora
