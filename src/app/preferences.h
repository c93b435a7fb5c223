#pragma once

#include <QString>
#include <QStringList>

namespace tavlora {

// What the player chose for this program: read from settings.ini at start-up, changed in the
// settings and macro windows, and read by the windows that follow them.
struct Preferences {
    // The language file the windows take their captions from; empty for the built-in ones.
    QString LanguageName;
    QString WallpaperPath;
    // The undocked chat window's opacity, 0 clear .. 255 solid.
    quint8 ChatAlpha = 200;
    // The texts of the chat keys F1..F9.
    QStringList Macros = QStringList(9);
};

} // namespace tavlora
