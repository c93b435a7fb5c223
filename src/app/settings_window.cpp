/*
 * The settings window, built once and reused. Each open resets captions to their built-in text,
 * overlays the current language file, and loads the fields from the app context. It also records
 * the ports the boxes show, so that saving writes only the ports the player actually moved. The
 * opacity slider previews its value on this window itself. saveAndExit gathers a SettingsChoice
 * and hands it to saveSettings, whose references write straight into the context. Refusals are
 * shown through the notifier and keep the window open; a full save emits the changes, updates the
 * session's watcher choice and hides the window.
 */
#include "settings_window.h"

#include "app/app_context.h"
#include "app/settings_rules.h"
#include "base/language_captions_view.h"
#include "textio/file_util.h"
#include "textio/ini_file.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <array>
#include <iterator>

namespace tavlora {

namespace {

// Each caption the language file's section "settings" replaces, with the built-in one it falls
// back to when the file goes away between two openings.
struct Caption {
    LanguageCaption language;
    const char *builtIn;
};
// In each pair, the second name is the widget's object name that open looks up. The title's is
// null, which marks the window title instead of a widget.
constexpr Caption Captions[] = {
    {{"Label1", "Label1"}, "Username:"},
    {{"Label2", "Label2"}, "Wallpaper:"},
    {{"Label6", "Label6"}, "Language:"},
    {{"Label3", "Label3"}, "Chat Transparency:"},
    {{"Label5", "Label5"}, "Windows 2000/XP Only"},
    {{"browse", "Browse"}, "Browse"},
    {{"command1", "Command1"}, "Save Settings and Exit"},
    {{"command2", "Command2"}, "Browse"},
    {{"title", nullptr}, "Settings"},
};

// Copies the language parts at compile time, so applyLanguageCaptions receives exactly the same
// entries, in the same order, as Captions.
constexpr auto languageKeys()
{
    std::array<LanguageCaption, std::size(Captions)> keys{};
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = Captions[i].language;
    return keys;
}
constexpr auto LanguageKeys = languageKeys();

template <typename W> W *named(W *widget, const char *name)
{
    // These object names are what open's findChild lookups and the language captions match
    // against.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QSpinBox *portBox(QWidget *parent, const char *name)
{
    auto *box = named(new QSpinBox(parent), name);
    // Port 0 cannot be shown: setValue clamps it to 1. See how open records the shown value.
    box->setRange(1, 65535);
    return box;
}

// A port box the player left as it opened keeps the port as it is.
std::optional<quint16> changedPort(const QSpinBox &box, int shown)
{
    // An unchanged box yields nullopt, so saveSettings keeps the current port and writes nothing
    // for it.
    if (box.value() == shown)
        return std::nullopt;
    return quint16(box.value());
}

} // namespace

SettingsWindow::SettingsWindow(AppContext &ctx, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("settings"));
    // Closing only hides the window, so open can fill and show the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto label = [this](const char *name) {
        auto *control = named(new QLabel(this), name);
        // A language file's caption is shown as written, never as markup.
        control->setTextFormat(Qt::PlainText);
        return control;
    };
    m_text1 = named(new QLineEdit(this), "Text1");
    m_text2 = named(new QLineEdit(this), "Text2");
    m_text3 = named(new QLineEdit(this), "Text3");
    // No more than settings.ini reads back, so what is saved survives a restart unchanged.
    for (QLineEdit *box : {m_text1, m_text2, m_text3})
        box->setMaxLength(IniFile::MaxValueLength);
    // Lets eventFilter turn a left click on the wallpaper box into browsing.
    m_text2->installEventFilter(this);
    // Wide enough for a path to read.
    m_text2->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    auto *browseButton = named(new QPushButton(this), "Browse");
    auto *command2 = named(new QPushButton(this), "Command2");
    auto *command1 = named(new QPushButton(this), "Command1");
    // Makes Enter save and close.
    command1->setDefault(true);
    m_slider = named(new QSlider(Qt::Horizontal, this), "HScroll1");
    // The whole byte range, so a move past either end visibly snaps back.
    m_slider->setRange(0, 255);
    m_label4 = label("Label4");
    m_allowWatchers = named(new QCheckBox(QStringLiteral("Allow watchers"), this), "allowwatchers");

    auto *network = new QGroupBox(QStringLiteral("Network"), this);
    m_duelPort = portBox(network, "duelport");
    m_watcherPort = portBox(network, "watcherport");
    m_portNote = named(
        new QLabel(QStringLiteral("New ports apply from the next Listen or Connect."), network),
        "portnote");
    m_routerMap = named(new QCheckBox(QStringLiteral("Ask the router to open the port"), network),
                        "routermap");
    m_routerMap->setToolTip(
        QStringLiteral("When you listen, Tavlora asks your home router (UPnP or NAT-PMP) to "
                       "forward the two ports to this machine, and removes the forwarding when "
                       "you stop."));
    auto *networkGrid = new QGridLayout(network);
    networkGrid->addWidget(new QLabel(QStringLiteral("Duel port:"), network), 0, 0);
    networkGrid->addWidget(m_duelPort, 0, 1);
    networkGrid->addWidget(new QLabel(QStringLiteral("Watcher port:"), network), 1, 0);
    networkGrid->addWidget(m_watcherPort, 1, 1);
    networkGrid->addWidget(m_portNote, 2, 0, 1, 2);
    networkGrid->addWidget(m_routerMap, 3, 0, 1, 2);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label("Label1"), 0, 0);
    grid->addWidget(m_text1, 0, 1, 1, 2);
    grid->addWidget(label("Label2"), 1, 0);
    grid->addWidget(m_text2, 1, 1);
    grid->addWidget(browseButton, 1, 2);
    grid->addWidget(label("Label3"), 2, 0);
    grid->addWidget(m_slider, 2, 1);
    grid->addWidget(m_label4, 2, 2);
    grid->addWidget(label("Label5"), 3, 1);
    grid->addWidget(label("Label6"), 4, 0);
    grid->addWidget(m_text3, 4, 1);
    grid->addWidget(command2, 4, 2);
    grid->addWidget(m_allowWatchers, 5, 1);
    grid->addWidget(network, 6, 0, 1, 3);
    grid->addWidget(command1, 7, 0, 1, 3);
    // The window takes its layout's size and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Moving the slider past the allowed range snaps it back. For example, 20 becomes 40 and 255
    // becomes 254.
    connect(m_slider, &QSlider::valueChanged, this, &SettingsWindow::setChatAlpha);
    connect(browseButton, &QPushButton::clicked, this, &SettingsWindow::browseWallpaper);
    connect(command2, &QPushButton::clicked, this, &SettingsWindow::browseLanguage);
    connect(command1, &QPushButton::clicked, this, &SettingsWindow::saveAndExit);
}

void SettingsWindow::open()
{
    // Each caption is reset first, so a key missing from the current language file does not keep
    // an earlier file's text. Labels are looked up before buttons, and the null control sets the
    // title.
    for (const Caption &caption : Captions) {
        const QString text = QString::fromLatin1(caption.builtIn);
        if (!caption.language.control)
            setWindowTitle(text);
        else if (auto *label = findChild<QLabel *>(QString::fromLatin1(caption.language.control)))
            label->setText(text);
        else if (auto *button =
                     findChild<QAbstractButton *>(QString::fromLatin1(caption.language.control)))
            button->setText(text);
    }
    // The language file named in the preferences then replaces whichever of these captions it
    // holds.
    applyLanguageCaptions(*this, m_ctx.preferences.LanguageName, QStringLiteral("settings"),
                          LanguageKeys);

    const bool verified = m_ctx.user.UserVerified;
    // A verified name is shown but cannot be edited. saveSettings keeps it in any case.
    m_text1->setEnabled(!verified);
    m_text1->setReadOnly(verified);
    m_text1->setText(m_ctx.user.UserName);
    m_text2->setText(m_ctx.preferences.WallpaperPath);
    m_text3->setText(m_ctx.preferences.LanguageName);
    const Session &session = m_ctx.session;
    m_allowWatchers->setChecked(session.watchersAllowed());
    m_duelPort->setValue(session.ports.host);
    m_watcherPort->setValue(session.ports.watcher);
    // These are read back from the boxes, not from the session. A stored 0 is shown as 1 and
    // counts as unchanged unless the player moves it, so 0 stays stored.
    m_shownDuelPort = m_duelPort->value();
    m_shownWatcherPort = m_watcherPort->value();
    // A running server keeps its port, so say when new ones would wait.
    m_portNote->setVisible(session.isListening() || session.opponentConnected() ||
                           session.connectPending());
    // A missing setting means the router is asked.
    m_routerMap->setChecked(routerMapSetting(m_ctx.settings));
    // Set even when unchanged, so the preview shows the value the window opens with.
    const QSignalBlocker quiet(m_slider);
    // The slider's signal is blocked, so setChatAlpha is called directly just once. The blocker
    // lasts until open returns.
    m_slider->setValue(m_ctx.preferences.ChatAlpha);
    setChatAlpha(m_ctx.preferences.ChatAlpha);

    show();
    raise();
    activateWindow();
}

void SettingsWindow::setChatAlpha(int value)
{
    // Bounds any value to MinChatAlpha..MaxChatAlpha. The slider is reset with its signal blocked,
    // so this does not call itself again.
    const int alpha = clampChatAlpha(value);
    if (alpha != m_slider->value()) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(alpha);
    }
    m_label4->setNum(alpha);
    // For example, an alpha of 200 gives an opacity of about 0.78.
    setWindowOpacity(alpha / 255.0);
}

QString SettingsWindow::browse(const QString &preset)
{
    // The preset is used as the starting file only when it exists; otherwise the dialog starts
    // empty.
    const QString start = FileExists(preset) ? preset : QString();
    const QString chosen =
        m_ctx.notifier.prompt().openFileName(QStringLiteral("Browse"), start, QString());
    // A cancelled dialog still hands back the name it was preset to.
    return chosen.isEmpty() ? start : chosen;
}

void SettingsWindow::browseWallpaper()
{
    m_text2->setText(browse(m_ctx.programDir + QStringLiteral("/playfields/default.gif")));
}

void SettingsWindow::browseLanguage()
{
    m_text3->setText(browse(m_ctx.programDir + QStringLiteral("/languages/english.txt")));
}

void SettingsWindow::saveAndExit()
{
    SettingsChoice choice;
    choice.name = m_text1->text();
    choice.wallpaper = m_text2->text();
    // The slider already holds a clamped value, because setChatAlpha pulls it back into range.
    choice.chatAlpha = m_slider->value();
    choice.language = m_text3->text();
    choice.allowWatchers = m_allowWatchers->isChecked();
    choice.duelPort = changedPort(*m_duelPort, m_shownDuelPort);
    choice.watcherPort = changedPort(*m_watcherPort, m_shownWatcherPort);
    choice.askRouter = m_routerMap->isChecked();
    // The target holds references into the context, so saveSettings updates the preferences, the
    // user and the session's ports directly.
    const SettingsSaveResult result = saveSettings(
        choice, {m_ctx.user, m_ctx.preferences.WallpaperPath, m_ctx.preferences.ChatAlpha,
                 m_ctx.preferences.LanguageName, m_ctx.session.ports, m_ctx.settings,
                 m_ctx.session.opponentConnected()});
    // PortsEqual and InvalidName change nothing, and the window stays open for correction.
    if (result.outcome == SettingsOutcome::PortsEqual) {
        m_ctx.notifier.ShowMessage(SettingsText::PortsEqual);
        return;
    }
    if (result.outcome == SettingsOutcome::InvalidName) {
        m_ctx.notifier.ShowMessage(SettingsText::InvalidName);
        return;
    }
    // This is sent before the NotRealName check, because that outcome has already taken the new
    // opacity.
    emit chatAlphaChanged(m_ctx.preferences.ChatAlpha);
    if (result.outcome == SettingsOutcome::NotRealName) {
        m_ctx.notifier.ShowMessage(SettingsText::NotRealName);
        return;
    }
    // The path is saved either way; only an existing file is signalled for display.
    if (result.wallpaperExists)
        emit wallpaperChanged(m_ctx.preferences.WallpaperPath);
    // The session follows the new choice only after a full save. On NotRealName, neither the
    // session nor the settings file is changed.
    m_ctx.session.setWatchersAllowed(choice.allowWatchers);
    hide();
}

bool SettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the wallpaper box browses as the button does.
    if (watched == m_text2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        browseWallpaper();
        // Returning true consumes the release, so the line edit does not also handle it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavlora
