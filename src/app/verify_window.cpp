/*
 * VerifyWindow is a tool window that collects a user name and password and passes them to its
 * Verification object, which does the checking. The window mirrors the object's state: the button
 * is disabled and a countdown is shown while it waits, the window closes when verification
 * succeeds, and a note appears when there is no secret store. The saved password is loaded from
 * the store once, on the first showing, and may arrive later through a callback. startAutoVerify
 * therefore either verifies at once or leaves a one-shot flag that the callback acts on.
 */
#include "app/verify_window.h"

#include "app/app_context.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace tavlora {

namespace {

QLabel *linkLabel(const QString &text, const QString &name, QWidget *parent)
{
    // The text is HTML-escaped so characters like < or & appear as written. The "#" target only
    // makes the text a clickable link; the page to open is chosen in the linkActivated handlers
    // below.
    auto *label = new QLabel(
        QStringLiteral("<a href=\"#\">") + text.toHtmlEscaped() + QStringLiteral("</a>"), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace

VerifyWindow::VerifyWindow(AppContext &ctx, SecretStore &store, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool)
    , m_ctx(ctx)
    , m_store(store)
    , m_verification(ctx.user, ctx.settings, ctx.notifier, ctx.web, store)
{
    setObjectName(QStringLiteral("verifywindow"));
    setWindowTitle(QStringLiteral("Verify Username"));

    auto *about = new QLabel(QStringLiteral("Verify your username against your account. A "
                                            "verified user will have an ** Before their name"),
                             this);
    about->setWordWrap(true);
    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text2 = new QLineEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setEchoMode(QLineEdit::Password);
    m_check1 = new QCheckBox(QStringLiteral("Auto Verify everytime i start up Tavlora"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_command1 = new QPushButton(QStringLiteral("Verify me!"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    // As the default button, Verify me! is pressed when the user hits Enter in either field.
    m_command1->setDefault(true);
    m_countdown = new QLabel(this);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    m_storeNote = new QLabel(WebText::NoSecretStore, this);
    m_storeNote->setObjectName(QStringLiteral("storeNote"));
    m_storeNote->setWordWrap(true);
    // Hidden until the store turns out to be unavailable, either from the Verification signal or
    // from the password load; once shown it stays visible.
    m_storeNote->hide();
    QLabel *firstTime =
        linkLabel(QStringLiteral("First time? Read this"), QStringLiteral("Label3"), this);
    QLabel *registration =
        linkLabel(QStringLiteral("Get an account"), QStringLiteral("Label4"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Username:"), m_text1);
    form->addRow(QStringLiteral("Password:"), m_text2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_countdown);
    buttons->addStretch();
    buttons->addWidget(m_command1);
    auto *links = new QHBoxLayout;
    links->addWidget(firstTime);
    links->addStretch();
    links->addWidget(registration);
    auto *column = new QVBoxLayout(this);
    column->addWidget(about);
    column->addLayout(form);
    column->addWidget(m_check1);
    column->addWidget(m_storeNote);
    column->addLayout(buttons);
    column->addLayout(links);
    // The window's size follows its layout, so it grows when the store note appears and shrinks
    // when the countdown is cleared.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(firstTime, &QLabel::linkActivated, this, [this] {
        openWebAddress(m_ctx.services.urls,
                       m_ctx.web.page(QStringLiteral("ladder/firsttime.html")));
    });
    connect(registration, &QLabel::linkActivated, this, [this] {
        openWebAddress(m_ctx.services.urls, m_ctx.web.page(QStringLiteral("game/register.php")));
    });
    // The choice is saved as soon as the box is toggled, not on verifying. "1" means on.
    connect(m_check1, &QCheckBox::toggled, this, [this](bool on) {
        m_ctx.settings.WriteSetting(QStringLiteral("autoverify"),
                                    on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(m_command1, &QPushButton::clicked, this, &VerifyWindow::verifyNow);
    // The countdown is shown only while waiting; ticks that arrive after the wait has ended leave
    // the label empty.
    connect(&m_verification, &Verification::waitingChanged, this, [this](bool waiting) {
        m_command1->setEnabled(!waiting);
        m_countdown->setText(waiting ? QString::number(m_verification.countdown()) : QString());
    });
    connect(&m_verification, &Verification::ticked, this, [this] {
        if (m_verification.waiting())
            m_countdown->setText(QString::number(m_verification.countdown()));
    });
    connect(&m_verification, &Verification::verified, this, &QWidget::close);
    connect(&m_verification, &Verification::storeUnavailable, this, &VerifyWindow::noStore);
}

void VerifyWindow::showEvent(QShowEvent *event)
{
    // Only shows requested by the program refill the fields. A show the window system sends
    // itself, such as restoring from minimized, keeps whatever the user typed.
    if (!event->spontaneous()) {
        m_text1->setText(withoutAsterisks(m_ctx.user.UserName));
        // Setting the box from settings would otherwise fire toggled and write the same value
        // straight back.
        const QSignalBlocker quiet(m_check1);
        m_check1->setChecked(m_ctx.settings.ReadSetting(QStringLiteral("autoverify")) == u"1");
        // The load is requested only once per window, even if it is shown many times.
        if (!m_passwordLoaded) {
            m_passwordLoaded = true;
            // The answer may come after the window has been destroyed; the QPointer becomes null
            // then, and the callback does nothing.
            QPointer<VerifyWindow> self(this);
            loadVerifyPassword(m_ctx.settings, m_store,
                               [self](const QString &password, bool storeAnswers) {
                                   if (!self)
                                       return;
                                   // A password the user has already typed is not overwritten by
                                   // the stored one.
                                   if (self->m_text2->text().isEmpty())
                                       self->m_text2->setText(password);
                                   if (!storeAnswers)
                                       self->noStore();
                                   // std::exchange clears the flag as it reads it, so an
                                   // auto-verify that was waiting for the password runs exactly
                                   // once.
                                   if (std::exchange(self->m_verifyWhenLoaded, false))
                                       self->verifyNow();
                               });
        }
    }
    QWidget::showEvent(event);
}

void VerifyWindow::verifyNow()
{
    // The checkbox state is passed along with the name and password.
    m_verification.verify(m_text1->text(), m_text2->text(), m_check1->isChecked());
}

void VerifyWindow::startAutoVerify()
{
    // A user who is already verified is not verified again, and the window is not shown.
    if (m_ctx.user.UserVerified)
        return;
    // The first showing loads the saved password, perhaps later: the verification waits for it.
    const bool loaded = m_passwordLoaded;
    // The flag is set before show(), because show() on a first showing starts the password load,
    // and its callback may run straight away. Example: the first call sees loaded false, sets the
    // flag, and the callback verifies as soon as the password arrives. Later calls verify at once.
    m_verifyWhenLoaded = !loaded;
    show();
    if (loaded)
        verifyNow();
}

void VerifyWindow::noStore()
{
    m_storeNote->show();
}

} // namespace tavlora
