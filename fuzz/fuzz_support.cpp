/*
 * Starts a single offscreen Qt application per process and turns fuzz input into text: decoded
 * UTF-8, or raw native-order UTF-16 units copied unchecked.
 */
#include "fuzz_support.h"

#include <QGuiApplication>

#include <cstring>

namespace tavlora::fuzz {

void startQt()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tavlora_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

QString hostileText(QByteArrayView bytes)
{
    if (bytes.isEmpty() || (bytes.front() & 1) == 0)
        return QString::fromUtf8(bytes);
    const QByteArrayView units = bytes.sliced(1);
    // An odd leftover byte is dropped: six bytes give five after the flag byte, so two units (four
    // bytes) are copied.
    QString text(units.size() / 2, Qt::Uninitialized);
    std::memcpy(text.data(), units.data(), size_t(text.size()) * 2);
    return text;
}

} // namespace tavlora::fuzz
