/*
 * Checks readLanguageCaptions, which looks up each key in one section of a language file and
 * returns the captions in key order. It returns nullopt when there is no readable file, so callers
 * keep their built-in captions. Section and key names match in any case, and only the first
 * matching section is read.
 */
#include "base/language_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::TestProgram;

TEST(LanguageFile, ReadsTheSectionKeyByKey)
{
    TestProgram program;
    program.writeFile(QStringLiteral("languages/mine.txt"),
                      "[other]\r\ntitle=Not this one\r\n"
                      "[Deckmaker]\r\nTITLE=Kartenladen\r\nlabel2=\r\nlabel3=  \"Name:\"  \r\n"
                      "title=Second\r\ncommand1=Laden\r\n"
                      "[deckmaker]\r\ncommand2=A second section is never read\r\n");
    const QString file = program.path(QStringLiteral("languages/mine.txt"));
    // Against the file above, label3 loses its spaces and quotes, the first of the two title lines
    // wins with Kartenladen, and command2 is empty because it sits in the second section.
    const QStringList keys{"title", "label2", "label3", "command2", "command1"};

    struct Case {
        const char *what;
        QString file;
        QString section;
        std::optional<QStringList> captions;
    };
    const Case cases[] = {
        {"every key in order; empty, missing and repeated keys as INI lookups read them", file,
         QStringLiteral("deckmaker"), QStringList{"Kartenladen", "", "Name:", "", "Laden"}},
        {"a missing section blanks every caption", file, QStringLiteral("calc"),
         QStringList{"", "", "", "", ""}},
        {"no file: the built-in captions stay", program.path(QStringLiteral("languages/no.txt")),
         QStringLiteral("deckmaker"), std::nullopt},
        {"no language chosen", QString(), QStringLiteral("deckmaker"), std::nullopt},
        {"a folder is no language file", program.path(QStringLiteral("languages")),
         QStringLiteral("deckmaker"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readLanguageCaptions(c.file, c.section, keys), c.captions) << c.what;

    // An empty file still exists: every caption is empty.
    program.writeFile(QStringLiteral("languages/empty.txt"), "");
    EXPECT_EQ(readLanguageCaptions(program.path(QStringLiteral("languages/empty.txt")),
                                   QStringLiteral("view"), {"title"}),
              QStringList{QString()});
}
