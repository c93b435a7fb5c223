#pragma once

#include "base/language_captions_view.h"

#include <QWidget>

#include <span>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlora {

class AppContext;

// The windows' note on the half of the table where the player's cards will appear.
QString cardsNote(bool bottom);

// What the connect and listen windows share: a small fixed tool window over the main window that
// shows this machine's address and takes its captions from the language file each time it opens.
class DuelStartWindow : public QWidget {
    Q_OBJECT
public:
    DuelStartWindow(AppContext &ctx, const char *name, const QString &title,
                    std::span<const LanguageCaption> captions, QWidget *mainWindow);

protected:
    QLabel *addLabel(const char *name, const QString &caption);
    QLineEdit *addAddressBox();
    // The window runs its close step only when the user closes it; hiding it once the duel
    // begins, or closing it while hidden, is no close of the window.
    virtual void closeStep() = 0;
    // Fixes the size to what the layout needs.
    void fitSize();
    // The captions that name a port, set afresh each time the window opens (the ports can be
    // changed in the settings window); a language file's own caption still wins.
    virtual void showPorts() {}
    // What the window sets after the language file's captions, each time it opens.
    virtual void afterCaptions() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    AppContext &m_ctx;

private:
    QString m_section;
    std::span<const LanguageCaption> m_captions;
    QLineEdit *m_address = nullptr;
};

// connect3: the client's window. The host's address, "Log Duel", watching instead of duelling,
// and the attempt's status.
class ConnectWindow : public DuelStartWindow {
    Q_OBJECT
public:
    explicit ConnectWindow(AppContext &ctx, QWidget *mainWindow = nullptr);

    // The Connect button.
    void connectToHost();

protected:
    void closeStep() override;
    void showPorts() override;
    // A client's cards appear at the bottom while the player keeps them there.
    void afterCaptions() override;

private:
    QLabel *m_note = nullptr;
    QLineEdit *m_oct1 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace tavlora
