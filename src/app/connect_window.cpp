/*
 * Builds small tool windows that start a duel and the client's Connect window on top of them. The
 * shared base refreshes every caption each time the program shows the window: first the port
 * captions, then the language file's section, then the window's own overrides, and finally this
 * machine's address. The Connect button hands the typed address to the connection, and the address
 * is saved only when the connection accepts it. The status line follows the connection's status
 * signal. Closing a visible window runs the window's close step.
 */
#include "connect_window.h"

#include "app/app_context.h"
#include "base/language_file.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlora {

namespace {

// The captions the language file's section "connect3" replaces.
constexpr LanguageCaption ConnectCaptions[] = {
    {"title", nullptr},   {"label1", "Label1"}, {"label2", "Label2"},
    {"label4", "Label4"}, {"check2", "Check2"}, {"Command1", "Command1"},
};

// The last address typed, offered again next time.
const QString LastAddressKey = QStringLiteral("lastaddress");

} // namespace

// The bottom flag alone picks between the two built-in texts; the language file can replace either
// one later.
QString cardsNote(bool bottom)
{
    return bottom ? QStringLiteral("Note: Your cards will appear in the bottom playing field")
                  : QStringLiteral("Note: Your cards will appear in the top playing field");
}

// The span keeps no copy of the captions, so the caption array must outlive the window;
// ConnectWindow passes a namespace-scope array. With delete-on-close off, closing only hides the
// window, so the same object opens again with its widgets and typed text.
DuelStartWindow::DuelStartWindow(AppContext &ctx, const char *name, const QString &title,
                                 std::span<const LanguageCaption> captions, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool)
    , m_ctx(ctx)
    , m_section(QString::fromLatin1(name))
    , m_captions(captions)
{
    setObjectName(m_section);
    setWindowTitle(title);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QLabel *DuelStartWindow::addLabel(const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit *DuelStartWindow::addAddressBox()
{
    // A subclass must call this before the window is first shown, because showEvent writes through
    // m_address, which starts as nullptr.
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("Text1"));
    m_address->setReadOnly(true);
    // It can be selected and copied, but typing starts in the window's own boxes.
    m_address->setFocusPolicy(Qt::ClickFocus);
    return m_address;
}

// A subclass calls this after it installs its layout, because layout() is dereferenced. At an
// average character width of 7 px, each wrapping label gets at least 392 px.
void DuelStartWindow::fitSize()
{
    // Long captions wrap at a width that suits the font rather than stretching the window.
    const int width = fontMetrics().averageCharWidth() * 56;
    for (QLabel *label : findChildren<QLabel *>())
        if (label->wordWrap())
            label->setMinimumWidth(width);
    // The window takes the layout's size hint and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void DuelStartWindow::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as un-minimizing, and leave the captions
    // alone. The order lets the language file override showPorts, and lets afterCaptions override
    // the language file.
    if (!event->spontaneous()) {
        showPorts();
        applyLanguageCaptions(*this, m_ctx.preferences.LanguageName, m_section, m_captions);
        afterCaptions();
        m_address->setText(m_ctx.session.localAddress());
    }
    QWidget::showEvent(event);
}

void DuelStartWindow::closeEvent(QCloseEvent *event)
{
    // A window closed while hidden skips its close step.
    if (isVisible())
        closeStep();
    QWidget::closeEvent(event);
}

ConnectWindow::ConnectWindow(AppContext &ctx, QWidget *mainWindow)
    : DuelStartWindow(ctx, "connect3", QStringLiteral("Connect"), ConnectCaptions, mainWindow)
{
    auto *addresses = new QGridLayout;
    addresses->addWidget(addLabel("Label4", QStringLiteral("Your IP:")), 0, 0);
    addresses->addWidget(addAddressBox(), 0, 1);
    addresses->addWidget(addLabel("Label2", QStringLiteral("Opponent`s IP:")), 1, 0);
    // The box starts with the address saved by the last accepted connect.
    m_oct1 = new QLineEdit(ctx.settings.ReadSetting(LastAddressKey), this);
    m_oct1->setObjectName(QStringLiteral("oct1"));
    addresses->addWidget(m_oct1, 1, 1);

    m_check1 = new QCheckBox(QStringLiteral("Log Duel"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    // The port a watcher calls is the one this program's duellists listen on.
    m_check2 = new QCheckBox(this);
    m_check2->setObjectName(QStringLiteral("Check2"));
    auto *connectButton = new QPushButton(QStringLiteral("Connect"), this);
    connectButton->setObjectName(QStringLiteral("Command1"));
    connectButton->setDefault(true);
    m_status = addLabel("status", QStringLiteral("Status..."));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check1);
    buttons->addStretch();
    buttons->addWidget(connectButton);

    auto *column = new QVBoxLayout(this);
    column->addLayout(addresses);
    // Starts with the top-field note; afterCaptions swaps in the bottom one when the player's
    // cards sit there.
    m_note = addLabel("Label1", cardsNote(false));
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    column->addWidget(m_check2);
    column->addLayout(buttons);
    column->addWidget(m_status);
    // Runs before fitSize so that the port number in the check box counts toward the fixed width.
    showPorts();
    fitSize();

    connect(connectButton, &QPushButton::clicked, this, &ConnectWindow::connectToHost);
    // Enter in the address box goes through the button's click, so both paths run connectToHost.
    connect(m_oct1, &QLineEdit::returnPressed, connectButton, &QPushButton::click);
    // Every status the connection reports, including failures and timeouts, replaces the label
    // text directly.
    connect(&ctx.connection, &DuelConnection::connectStatusChanged, m_status, &QLabel::setText);
}

void ConnectWindow::afterCaptions()
{
    // The language file's note here tells of the table as it is; a player who keeps their cards
    // at the bottom is told so in the words the listen window uses for the host.
    if (!m_ctx.sides.mineAtBottom())
        return;
    // The listen window's "label4" caption is borrowed; when nothing is read, the built-in bottom
    // note is used.
    const std::optional<QStringList> listenNote = readLanguageCaptions(
        m_ctx.preferences.LanguageName, QStringLiteral("listenwindow"), {QStringLiteral("label4")});
    m_note->setText(listenNote ? listenNote->first() : cardsNote(true));
}

void ConnectWindow::showPorts()
{
    m_check2->setText(
        QStringLiteral("Im Just Watching this Duel. (Port %1)").arg(m_ctx.session.ports.watcher));
}

void ConnectWindow::connectToHost()
{
    // Connect returns false for a duellist without a loaded deck or for an address it cannot
    // parse, so such an address is never saved. A watch request with a good address is saved.
    const QString address = m_oct1->text().trimmed();
    if (m_ctx.connection.Connect(address, m_check1->isChecked(), m_check2->isChecked()))
        m_ctx.settings.WriteSetting(LastAddressKey, address);
}

void ConnectWindow::closeStep()
{
    // The connection stops its session here only while no opponent or watcher is connected.
    m_ctx.connection.connectWindowClosed();
}

} // namespace tavlora
