/*
 * Reads one file in chunks, passing each chunk through fromWin1252. setFileName accepts only an
 * existing file and first closes any open one. OpenFile opens it, ReadBuffer or ReadChars return
 * the next chunk, and CloseFile ends the read. pbFileOpen and pbFileAtEOF decide which calls may
 * run; each refused call emits its signal and returns false or empty text.
 */
#include "cls_text_read.h"

#include "file_util.h"
#include "text_codec.h"

namespace tavlora {

clsTextRead::clsTextRead(QObject *parent)
    : QObject(parent)
{}

clsTextRead::~clsTextRead()
{
    if (pbFileOpen)
        phFile.close();
}

void clsTextRead::setFileName(const QString &name)
{
    if (!FileExists(name)) {
        emit FileNotFound(name);
        return;
    }
    // Renaming while open needs the old file closed first; if that fails, the old name stays.
    if (pbFileOpen && !CloseFile()) {
        emit FileNameUnchangedCouldNotCloseOpenFile();
        return;
    }
    ptFileName = name;
}

void clsTextRead::setBufferSize(qint32 size)
{
    if (size < 1) {
        emit IncorrectBufferSize(size);
        return;
    }
    plBufferSize = size;
}

bool clsTextRead::OpenFile()
{
    if (pbFileOpen) {
        emit FileIsAllreadyOpen();
        return false;
    }
    phFile.setFileName(ptFileName);
    // An empty or vanished name fails here too, so setFileName's earlier check is not relied on.
    if (ptFileName.isEmpty() || !phFile.exists() || !phFile.open(QIODevice::ReadOnly)) {
        emit FileCouldNotBeOpened();
        return false;
    }
    pbFileOpen = true;
    pbFileAtEOF = false;
    return true;
}

bool clsTextRead::CloseFile()
{
    if (!pbFileOpen) {
        emit FileIsAllreadyClosed();
        return false;
    }
    phFile.close();
    // The close counts as failed only if an error is set and the file is still open.
    if (phFile.error() != QFileDevice::NoError && phFile.isOpen()) {
        emit FileCouldNotBeClosed();
        return false;
    }
    pbFileOpen = false;
    pbFileAtEOF = false;
    return true;
}

QString clsTextRead::readUpTo(qint64 count)
{
    if (!pbFileOpen) {
        emit FileIsNotOpen();
        return {};
    }
    if (pbFileAtEOF) {
        emit FileIsAtEOF();
        return {};
    }
    const QByteArray bytes = phFile.read(count);
    // Only an empty read sets end of file. A short read that returned bytes does not, so the next
    // call is the empty one.
    pbFileAtEOF = bytes.isEmpty();
    return fromWin1252(bytes);
}

QString clsTextRead::ReadBuffer()
{
    return readUpTo(plBufferSize);
}

QString clsTextRead::ReadChars(qint32 count)
{
    // A request for zero characters returns empty text and leaves the end-of-file flag as it was.
    if (count == 0)
        return {};
    if (count < 0) {
        emit IncorrectBufferSize(count);
        return {};
    }
    mlCharsToRead = count;
    return readUpTo(mlCharsToRead);
}

} // namespace tavlora
