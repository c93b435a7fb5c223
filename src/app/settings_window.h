#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace tavlora {

class AppContext;

// settings: the user name, the playfield wallpaper, the undocked chat window's opacity, the
// language file, whether anyone may watch, the duel and watcher ports and whether listening asks
// the home router to forward them. Opening it fills it from the program's values; "Save
// Settings and Exit" checks, applies and writes them, and the main window applies what the two
// signals carry at once.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppContext &ctx, QWidget *mainWindow = nullptr);

    // Shows the window filled afresh: captions, the name (locked once verified), the values.
    void open();
    // The slider moved: clamped, shown in Label4 and previewed on this window's own opacity.
    void setChatAlpha(int value);
    // The two Browse buttons.
    void browseWallpaper();
    void browseLanguage();
    // Command1, "Save Settings and Exit".
    void saveAndExit();

signals:
    void wallpaperChanged(const QString &path);
    void chatAlphaChanged(quint8 alpha);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The file dialog both Browse buttons use, preset to the program's file when it is there.
    QString browse(const QString &preset);

    AppContext &m_ctx;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QLineEdit *m_text3 = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_label4 = nullptr;
    QCheckBox *m_allowWatchers = nullptr;
    QSpinBox *m_duelPort = nullptr;
    QSpinBox *m_watcherPort = nullptr;
    // What the port boxes showed on opening: a box still showing it leaves its port as it is (a
    // port of 0 cannot be shown).
    int m_shownDuelPort = 0;
    int m_shownWatcherPort = 0;
    QLabel *m_portNote = nullptr;
    QCheckBox *m_routerMap = nullptr;
};

} // namespace tavlora
