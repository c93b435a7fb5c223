#pragma once

#include "base/services.h"

namespace tavlora::bench {

// Answers every question without showing anything: a benchmark has nobody to ask.
class SilentPrompt : public UserPrompt {
public:
    void showMessage(const QString &, const QString &) override {}
    bool askYesNo(const QString &, const QString &) override { return true; }
    std::optional<QString> askText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace tavlora::bench
