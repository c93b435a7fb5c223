#pragma once

#include "app/connect_window.h"

class QCheckBox;
class QLabel;

namespace tavlora {

// listenwindow: the host's window. Listen, Stop Listening, "Log Duel", the listening status and,
// while listening, the address to give the opponent with a button that copies it.
class ListenWindow : public DuelStartWindow {
    Q_OBJECT
public:
    explicit ListenWindow(AppContext &ctx, QWidget *mainWindow = nullptr);

protected:
    void closeStep() override;
    void showPorts() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *m_check1 = nullptr;
    QLabel *m_label5 = nullptr;
    QLabel *m_label6 = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_ports = nullptr;
    QLabel *m_reach = nullptr;
};

} // namespace tavlora
