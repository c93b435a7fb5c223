// Runs a fuzz target over the files of the folders on the command line, without libFuzzer: the
// test suite replays each target's corpus and every crash input kept as a regression case. A
// sanitizer build turns a fault into a failure here; any build catches a crash or a hang.

#include "fuzz_support.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER [MORE_FOLDERS...]\n", argv[0]);
        return 2;
    }
    tavlora::fuzz::startQt();
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir folder(QString::fromLocal8Bit(argv[i]));
        // Only the first folder, the corpus, must exist: most targets have no crash inputs.
        if (!folder.exists()) {
            if (i == 1) {
                std::fprintf(stderr, "no corpus folder %s\n", argv[i]);
                return 1;
            }
            continue;
        }
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::printf("%s\n", qPrintable(file.fileName()));
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                   size_t(bytes.size()));
            ++runs;
        }
    }
    std::printf("%d inputs run\n", runs);
    // A corpus that yields nothing tests nothing.
    return runs > 0 ? 0 : 1;
}
