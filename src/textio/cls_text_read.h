#pragma once

#include <QFile>
#include <QObject>
#include <QString>

namespace tavlora {

// A block-wise reader for one file. Misuse never throws: it raises one of the notifications
// below and returns a neutral result (false or empty text). End of file is known only after a
// read that returned nothing, so a reader loop always ends with one empty read.
class clsTextRead : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 DefaultBufferSize = 1048576;

    explicit clsTextRead(QObject *parent = nullptr);
    ~clsTextRead() override;

    QString FileName() const { return ptFileName; }
    void setFileName(const QString &name);
    qint32 BufferSize() const { return plBufferSize; }
    void setBufferSize(qint32 size);
    bool FileAtEOF() const { return pbFileAtEOF; }

    bool OpenFile();
    bool CloseFile();
    QString ReadBuffer();
    QString ReadChars(qint32 count);

signals:
    void FileNotFound(const QString &fileName);
    void FileIsAllreadyOpen();
    void FileIsAllreadyClosed();
    void FileCouldNotBeOpened();
    void FileCouldNotBeClosed();
    void FileIsNotOpen();
    void FileIsAtEOF();
    void IncorrectBufferSize(qint32 size);
    void FileNameUnchangedCouldNotCloseOpenFile();

private:
    QString readUpTo(qint64 count);

    QString ptFileName;
    qint32 plBufferSize = DefaultBufferSize;
    qint32 mlCharsToRead = 0;
    bool pbFileAtEOF = false;
    bool pbFileOpen = false;
    QFile phFile;
};

} // namespace tavlora
