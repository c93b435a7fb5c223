/*
 * Tests the small text and file helpers: the 16-bit whole-number checks, the plain-text character
 * filter, file existence, CR LF text writing and reading, and clsTextRead. clsTextRead reads a
 * file in buffer-sized chunks, reports misuse through signals and returns neutral values. Its
 * order of calls is setFileName, then OpenFile, then reading until FileAtEOF is true, then
 * CloseFile.
 */
#include "cards/cls_text_read.h"
#include "cards/file_util.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlora;
using tavlora::test::readFile;

TEST(IsWholeNumber, AcceptsSixteenBitDecimalsOnly)
{
    // Text is trimmed and may carry a sign and a fraction, but it must fall within -32768..32767.
    // Exponents, hex, inner spaces and trailing letters are refused, so "32767.4" passes while
    // 40000 fails.
    const std::pair<const char *, bool> cases[] = {
        {"12", true},     {" 12 ", true},    {"-32768", true}, {"32767", true}, {"32767.4", true},
        {"40000", false}, {"-32769", false}, {"", false},      {"   ", false},  {"abc", false},
        {"-", false},     {"1e3", false},    {"0x10", false},  {"12a", false},  {"+7", true},
        {"1.5", true},    {"1 2", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IsWholeNumber(QString::fromLatin1(text)), expected) << text;
    EXPECT_EQ(toWholeNumber(QStringLiteral("2.5")), 2); // halves to even
    // Surrounding spaces are trimmed before conversion.
    EXPECT_EQ(toWholeNumber(QStringLiteral(" -40 ")), -40);
}

TEST(IsPlainText, AllowsLettersDigitsAndFewMarks)
{
    EXPECT_TRUE(IsPlainText(QString()));
    EXPECT_TRUE(IsPlainText(QStringLiteral("Dr. Quill's Lamp #2, Mk-II")));
    // An underscore, slash, backslash, non-ASCII letter, tab or asterisk each makes the text not
    // plain.
    for (const char *bad : {"a_b", "a/b", "..\\x", "na\xefve", "tab\there", "x*"})
        EXPECT_FALSE(IsPlainText(QString::fromLatin1(bad))) << bad;
}

TEST(FileExists, IsFalseForEmptyPathsAndFolders)
{
    QTemporaryDir dir;
    EXPECT_FALSE(FileExists(QString()));
    // A folder counts as absent even though the path exists.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing.txt"))));
    ASSERT_TRUE(WriteTextFile(QStringLiteral("x"), dir.filePath(QStringLiteral("f.txt"))));
    EXPECT_TRUE(FileExists(dir.filePath(QStringLiteral("f.txt"))));
}

TEST(TextFiles, WriteAddsCrLfAndReadReturnsEverything)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(WriteTextFile(QStringLiteral("caf\u00e9\r\nline"), path));
    // The bytes show é stored as the single byte E9 and a CR LF appended after the last line.
    // Reading returns that trailing break as well.
    EXPECT_EQ(readFile(path), QByteArray("caf\xe9\r\nline\r\n"));
    EXPECT_EQ(ReadTextFile(path), QStringLiteral("caf\u00e9\r\nline\r\n"));
    EXPECT_EQ(ReadTextFile(dir.filePath(QStringLiteral("missing"))), QString());
}

TEST(ClsTextRead, ReadsInBlocksAndEndsWithOneEmptyRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(WriteTextFile(QStringLiteral("abcdefg"), path)); // 9 bytes with CR LF
    clsTextRead reader;
    reader.setFileName(path);
    reader.setBufferSize(4);
    ASSERT_TRUE(reader.OpenFile());
    QStringList chunks;
    // FileAtEOF becomes true only after a read returns nothing, so the loop collects 4, 4 and 1
    // bytes and then one empty string.
    while (!reader.FileAtEOF())
        chunks.append(reader.ReadBuffer());
    EXPECT_EQ(chunks, QStringList({QStringLiteral("abcd"), QStringLiteral("efg\r"),
                                   QStringLiteral("\n"), QString()}));
    EXPECT_TRUE(reader.CloseFile());
}

TEST(ClsTextRead, MisuseRaisesNotificationsAndReturnsNeutralResults)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    QFile(empty).open(QIODevice::WriteOnly);
    clsTextRead reader;
    QSignalSpy notFound(&reader, &clsTextRead::FileNotFound);
    QSignalSpy badSize(&reader, &clsTextRead::IncorrectBufferSize);
    QSignalSpy notOpen(&reader, &clsTextRead::FileIsNotOpen);
    QSignalSpy atEof(&reader, &clsTextRead::FileIsAtEOF);
    QSignalSpy alreadyOpen(&reader, &clsTextRead::FileIsAllreadyOpen);
    QSignalSpy alreadyClosed(&reader, &clsTextRead::FileIsAllreadyClosed);
    QSignalSpy couldNotOpen(&reader, &clsTextRead::FileCouldNotBeOpened);

    EXPECT_FALSE(reader.OpenFile()); // no file name yet
    EXPECT_EQ(couldNotOpen.count(), 1);
    // A missing file is refused at setFileName: the signal carries the path and the stored name
    // stays empty.
    reader.setFileName(dir.filePath(QStringLiteral("missing.txt")));
    ASSERT_EQ(notFound.count(), 1);
    EXPECT_EQ(notFound.at(0).at(0).toString(), dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(reader.FileName(), QString());

    // A zero size is refused and the buffer size stays at 1048576.
    reader.setBufferSize(0);
    ASSERT_EQ(badSize.count(), 1);
    EXPECT_EQ(badSize.at(0).at(0).toInt(), 0);
    EXPECT_EQ(reader.BufferSize(), 1048576);

    EXPECT_EQ(reader.ReadBuffer(), QString());
    EXPECT_EQ(notOpen.count(), 1);
    EXPECT_FALSE(reader.CloseFile());
    EXPECT_EQ(alreadyClosed.count(), 1);

    reader.setFileName(empty);
    ASSERT_TRUE(reader.OpenFile());
    EXPECT_FALSE(reader.OpenFile());
    EXPECT_EQ(alreadyOpen.count(), 1);
    // Reading zero characters returns nothing and does not set end of file. Only the ReadBuffer on
    // the empty file does that.
    EXPECT_EQ(reader.ReadChars(0), QString());
    EXPECT_FALSE(reader.FileAtEOF());
    EXPECT_EQ(reader.ReadBuffer(), QString());
    EXPECT_TRUE(reader.FileAtEOF());
    EXPECT_EQ(reader.ReadBuffer(), QString());
    // Across the two empty reads, one FileIsAtEOF is counted.
    EXPECT_EQ(atEof.count(), 1);
    EXPECT_TRUE(reader.CloseFile());
    // Closing the file clears the end-of-file flag.
    EXPECT_FALSE(reader.FileAtEOF());
}
