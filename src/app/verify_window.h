#pragma once

#include "app/web_service.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlora {

class AppContext;

// verifywindow, "Verify Username": checks the user name against an account on the service. The
// password comes from and goes to the secret store only.
class VerifyWindow : public QWidget {
    Q_OBJECT
public:
    VerifyWindow(AppContext &ctx, SecretStore &store, QWidget *mainWindow = nullptr);

    Verification &verification() { return m_verification; }
    // "Verify me!".
    void verifyNow();
    // Start-up with auto-verify: shows the window and verifies once the saved password is in.
    void startAutoVerify();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void noStore();

    AppContext &m_ctx;
    SecretStore &m_store;
    Verification m_verification;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QLabel *m_countdown = nullptr;
    QLabel *m_storeNote = nullptr;
    bool m_passwordLoaded = false;
    bool m_verifyWhenLoaded = false;
};

} // namespace tavlora
