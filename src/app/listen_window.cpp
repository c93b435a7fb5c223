/*
 * Builds the host's listening window on DuelStartWindow, taking captions from the "listenwindow"
 * language section. The constructor stacks the address line, advice, port line, a note, the Log
 * Duel box with Listen and Stop buttons, a status panel, the reach line with its Copy button and a
 * clickable help label. Buttons call into m_ctx.connection, and its listenStatusChanged and
 * addressChanged signals write back into the status panel and reach line. Label5 and Label6 act on
 * left-button release through eventFilter, and closing stops listening through closeStep.
 */
#include "listen_window.h"

#include "app/app_context.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlora {

namespace {

// The captions the language file's section "listenwindow" replaces.
constexpr LanguageCaption ListenCaptions[] = {
    {"title", nullptr},   {"label1", "Label1"}, {"label2", "Label2"},     {"label4", "Label4"},
    {"label5", "Label5"}, {"label6", "Label6"}, {"Command1", "Command1"}, {"Command2", "Command2"},
};

} // namespace

ListenWindow::ListenWindow(AppContext &ctx, QWidget *mainWindow)
    : DuelStartWindow(ctx, "listenwindow", QStringLiteral("Listen"), ListenCaptions, mainWindow)
{
    auto *address = new QHBoxLayout;
    address->addWidget(addLabel("Label1", QStringLiteral("Your IP:")));
    // Stretch factor 1 gives the address box all the width the label leaves.
    address->addWidget(addAddressBox(), 1);

    // Advice to open the two ports, never to turn a firewall off.
    QLabel *howTo = addLabel(
        "Label2", QStringLiteral("Just give the person who wants to connect to you your ip. Then "
                                 "press listen. Once they connect the game will start. You must "
                                 "be listening BEFORE they try to connect. Your firewall and "
                                 "router must let them in: allow the two TCP ports below, or "
                                 "forward them to this machine."));
    howTo->setWordWrap(true);
    // Empty until showPorts, called below and through the override, writes the two port numbers.
    m_ports = addLabel("ports", QString());
    QLabel *note = addLabel("Label4", cardsNote(true));
    note->setWordWrap(true);

    // The box has no caption of its own: its label beside it toggles it.
    m_check1 = new QCheckBox(this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_label5 = addLabel("Label5", QStringLiteral("Log Duel"));
    // The box has no text, so a click on its label toggles it through eventFilter.
    m_label5->installEventFilter(this);
    auto *listenButton = new QPushButton(QStringLiteral("Listen"), this);
    listenButton->setObjectName(QStringLiteral("Command1"));
    auto *stopButton = new QPushButton(QStringLiteral("Stop Listening"), this);
    stopButton->setObjectName(QStringLiteral("Command2"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(m_check1);
    buttons->addWidget(m_label5);
    buttons->addStretch();
    buttons->addWidget(listenButton);
    buttons->addWidget(stopButton);

    // Filled only by listenStatusChanged; the minimum height is one text line plus 6, so the empty
    // panel does not collapse and the layout does not jump when the first status arrives.
    m_status = addLabel("Label3", QString());
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMinimumHeight(m_status->fontMetrics().height() + 6);

    // How the internet reaches this machine: the router's answer, and the address to give.
    m_reach = new QLabel(this);
    m_reach->setObjectName(QStringLiteral("reach"));
    m_reach->setWordWrap(true);
    m_reach->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setObjectName(QStringLiteral("copyaddress"));
    copyButton->setToolTip(QStringLiteral("Copy the address to give your opponent"));
    // Stays disabled until addressChanged finds a non-empty addressToGive.
    copyButton->setEnabled(false);
    auto *reach = new QHBoxLayout;
    reach->addWidget(m_reach, 1);
    reach->addWidget(copyButton, 0, Qt::AlignTop);

    m_label6 = addLabel("Label6", QStringLiteral("If you have people trouble connecting to you. "
                                                 "The Game may be giving you the wrong IP. Click "
                                                 "Here to open up a web browser and see if you "
                                                 "have another address to use."));
    m_label6->setWordWrap(true);
    m_label6->setCursor(Qt::PointingHandCursor);
    QPalette linkColour = m_label6->palette();
    // Painted in the palette's link colour; the click itself is handled in eventFilter.
    linkColour.setColor(QPalette::WindowText, linkColour.color(QPalette::Link));
    m_label6->setPalette(linkColour);
    m_label6->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->addLayout(address);
    column->addWidget(howTo);
    column->addWidget(m_ports);
    column->addWidget(note);
    column->addLayout(buttons);
    column->addWidget(m_status);
    column->addLayout(reach);
    column->addWidget(m_label6);
    // Ports are written before fitSize so their label holds its text when the window is sized.
    showPorts();
    fitSize();
    // The line and its button together are as wide as the other captions.
    m_reach->setMinimumWidth(m_reach->minimumWidth() - copyButton->sizeHint().width() -
                             reach->spacing());

    connect(listenButton, &QPushButton::clicked, this,
            [this] { m_ctx.connection.Listen(m_check1->isChecked()); });
    connect(stopButton, &QPushButton::clicked, this,
            [this] { m_ctx.connection.stopListening(false); });
    connect(&ctx.connection, &DuelConnection::listenStatusChanged, m_status, &QLabel::setText);
    connect(&ctx.connection, &DuelConnection::addressChanged, this,
            [this, copyButton](const QString &text) {
                m_reach->setText(text);
                // Enabled from addressToGive, not from the shown text, so a message without an
                // address leaves Copy off.
                copyButton->setEnabled(!m_ctx.connection.addressToGive().isEmpty());
            });
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_ctx.connection.addressToGive()); });
}

void ListenWindow::closeStep()
{
    // Runs as DuelStartWindow's close step; unlike the Stop button it passes true.
    m_ctx.connection.stopListening(true);
}

void ListenWindow::showPorts()
{
    // Host and watcher ports both come from the session's port settings.
    m_ports->setText(QStringLiteral("Duel port: %1    Watcher port: %2")
                         .arg(m_ctx.session.ports.host)
                         .arg(m_ctx.session.ports.watcher));
}

bool ListenWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on left-button release only; presses and other buttons pass through untouched.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_label5)
            m_check1->toggle();
        else if (watched == m_label6)
            openWebAddress(m_ctx.services.urls, m_ctx.web.page(QStringLiteral("ip.php")));
    }
    // Never consumes the event: the base filter always sees it too.
    return DuelStartWindow::eventFilter(watched, event);
}

} // namespace tavlora
