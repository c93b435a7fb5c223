#pragma once

#include <QWidget>

namespace tavlora {

// about: the program's name and version, the Qt it runs on, and the licences of the libraries it
// ships with.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *mainWindow = nullptr);

    // The window's text, as plain text.
    static QString text();
};

} // namespace tavlora
