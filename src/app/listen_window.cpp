#include "listen_window.h"

#include "app/app_context.h"

#include <QCheckBox>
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
    address->addWidget(addAddressBox(), 1);

    // Advice to open the two ports, never to turn a firewall off.
    QLabel *howTo = addLabel(
        "Label2", QStringLiteral("Just give the person who wants to connect to you your ip. Then "
                                 "press listen. Once they connect the game will start. You must "
                                 "be listening BEFORE they try to connect. Your firewall and "
                                 "router must let them in: allow TCP ports %1 and %2, or forward "
                                 "them to this machine.")
                      .arg(ctx.session.ports.host)
                      .arg(ctx.session.ports.watcher));
    howTo->setWordWrap(true);
    QLabel *note = addLabel(
        "Label4", QStringLiteral("Note: Your cards will appear in the bottom playing field"));
    note->setWordWrap(true);

    // The box has no caption of its own: its label beside it toggles it.
    m_check1 = new QCheckBox(this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_label5 = addLabel("Label5", QStringLiteral("Log Duel"));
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

    m_status = addLabel("Label3", QString());
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMinimumHeight(m_status->fontMetrics().height() + 6);

    m_label6 = addLabel("Label6", QStringLiteral("If you have people trouble connecting to you. "
                                                 "The Game may be giving you the wrong IP. Click "
                                                 "Here to open up a web browser and see if you "
                                                 "have another address to use."));
    m_label6->setWordWrap(true);
    m_label6->setCursor(Qt::PointingHandCursor);
    QPalette linkColour = m_label6->palette();
    linkColour.setColor(QPalette::WindowText, linkColour.color(QPalette::Link));
    m_label6->setPalette(linkColour);
    m_label6->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->addLayout(address);
    column->addWidget(howTo);
    column->addWidget(note);
    column->addLayout(buttons);
    column->addWidget(m_status);
    column->addWidget(m_label6);
    fitSize();

    connect(listenButton, &QPushButton::clicked, this,
            [this] { m_ctx.connection.Listen(m_check1->isChecked()); });
    connect(stopButton, &QPushButton::clicked, this,
            [this] { m_ctx.connection.stopListening(false); });
    connect(&ctx.connection, &DuelConnection::listenStatusChanged, m_status, &QLabel::setText);
}

void ListenWindow::closeStep()
{
    m_ctx.connection.stopListening(true);
}

bool ListenWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_label5)
            m_check1->toggle();
        else if (watched == m_label6)
            openWebAddress(m_ctx.services.urls, m_ctx.web.page(QStringLiteral("ip.php")));
    }
    return DuelStartWindow::eventFilter(watched, event);
}

} // namespace tavlora
