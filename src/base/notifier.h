#pragma once

#include "base/services.h"

#include <QString>

namespace tavlora {

// The program's message boxes and Yes/No questions, captioned with the program's name and
// version, on top of the user-prompt interface.
class Notifier {
public:
    explicit Notifier(UserPrompt &prompt)
        : m_prompt(prompt)
    {}

    UserPrompt &prompt() const { return m_prompt; }

    // An information box captioned "Tavlora" + AppVersion.
    void ShowMessage(const QString &text) const;
    // A Yes/No question captioned "Tavlora " + AppVersion.
    bool askYesNo(const QString &text) const;

    static QString messageCaption();
    static QString questionCaption();

private:
    UserPrompt &m_prompt;
};

} // namespace tavlora
