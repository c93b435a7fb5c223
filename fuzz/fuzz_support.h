#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share. A target is a function of one input; it must not keep state that
// grows from run to run, since libFuzzer calls it millions of times in one process.
namespace tavlora::fuzz {

// Starts Qt once (offscreen): the parsers use Qt's text classes, the log a text document.
void startQt();

inline QByteArrayView bytesOf(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as text the way a hostile peer or file can make it: UTF-8 (invalid sequences
// replaced), or raw UTF-16 code units when the first byte is odd, so lone surrogates and
// characters no decoder yields are reached as well.
QString hostileText(QByteArrayView bytes);

} // namespace tavlora::fuzz

// libFuzzer's entry point; the corpus driver calls it the same way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
