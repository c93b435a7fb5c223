#include "main_window.h"

#include "app/about_window.h"
#include "app/app_context.h"
#include "app/chat_window.h"
#include "app/connect_window.h"
#include "app/hand_list_view.h"
#include "app/listen_window.h"
#include "app/macro_window.h"
#include "app/menu_table.h"
#include "app/presence_report.h"
#include "app/program_steps.h"
#include "app/settings_window.h"
#include "app/startup.h"
#include "app/update_window.h"
#include "app/verify_window.h"
#include "base/command_names.h"
#include "base/version.h"
#include "cards/card_panel_view.h"
#include "cards/card_picture.h"
#include "cards/file_util.h"
#include "chat/chat_input.h"
#include "chat/log_colors.h"
#include "decks/deck_maker_window.h"
#include "table/calc_window.h"
#include "table/field_actions.h"
#include "table/hand_actions.h"
#include "table/move_actions.h"
#include "table/play_actions.h"
#include "table/table_view.h"
#include "table/view_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

namespace tavlora {

namespace {

struct PhaseLabel {
    const char *name;
    const char *caption;
    int left;
    int width;
};
constexpr PhaseLabel PhaseLabels[] = {
    {"draw", "Draw", 2640, 495},         {"standby", "Standby", 3240, 735},
    {"main1", "Main 1", 4080, 615},      {"attack", "Attack", 4800, 615},
    {"main2", "Main 2", 5520, 615},      {"endphase", "End", 6240, 375},
    {"OppTurn", "Opp. Turn", 6720, 855},
};

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(false);
    return label;
}

} // namespace

MainWindow::MainWindow(AppContext &ctx, PageLoader &browser, QWidget *parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
    , m_browser(browser)
    , m_presence(std::make_unique<PresenceReport>(ctx, browser))
{
    setObjectName(QStringLiteral("FormA"));
    buildControls();
    buildMenus();
    connectDuelCommands();
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setInterval(60000);
    connect(&m_timer2, &QTimer::timeout, this, [this] { m_presence->tick(); });
    // The deck editor opens at start-up (or after the update window) and from File > Deck.
    connect(this, &MainWindow::deckEditorRequested, this, [this] { deckMaker().showEditor(); });
    connect(action(cmd::Deck), &QAction::triggered, this, [this] { deckMaker().openFromMenu(); });
    connect(action(cmd::Settings2), &QAction::triggered, this,
            &MainWindow::settingsWindowRequested);
    connectWebWindows();
    connect(&m_ctx.duel, &DuelState::lifePointsChanged, this, &MainWindow::showLifePoints);
    connect(&m_ctx.duel, &DuelState::phaseLightsChanged, this, &MainWindow::ShowPhase);
    // The card viewer shows itself when the viewer opens.
    m_view = new ViewWindow(m_ctx.viewer, this);
    connectGameMenu();
    // The chat keys (F1..F9, F11) work while the undocked chat window is the active one too.
    for (int i = 1; i <= 10; ++i)
        m_chatWindow->addAction(action(cmd::macroItem(i)));
    connect(this, &MainWindow::closeOtherWindows, this, [this] {
        m_connectWindow->close();
        m_listenWindow->close();
        if (m_deckMaker)
            m_deckMaker->close();
        m_view->close();
        if (m_calc)
            m_calc->close();
        if (m_macroWindow)
            m_macroWindow->close();
        for (QWidget *window : std::initializer_list<QWidget *>{m_settings, m_verify, m_update})
            if (window)
                window->close();
        m_chatWindow->closeQuietly();
    });
    setMinimumSize(FormDesign::MinWidth / FormDesign::TwipsPerPixel,
                   FormDesign::MinHeight / FormDesign::TwipsPerPixel);
    resize(14400 / FormDesign::TwipsPerPixel, 10800 / FormDesign::TwipsPerPixel);
}

MainWindow::~MainWindow() = default;

namespace {
// Shows a tool window that is made once, on first use.
template <typename Window, typename Make> Window *showOnce(QPointer<Window> &window, Make make)
{
    if (!window)
        window = make();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
} // namespace

void MainWindow::connectWebWindows()
{
    connect(this, &MainWindow::settingsWindowRequested, this, [this] {
        if (!m_settings) {
            m_settings = new SettingsWindow(m_ctx, this);
            connect(m_settings, &SettingsWindow::wallpaperChanged, this, &MainWindow::SetWallpaper);
            connect(m_settings, &SettingsWindow::chatAlphaChanged, this, &MainWindow::setChatAlpha);
        }
        m_settings->open();
    });
    const auto verifyWindow = [this] {
        if (!m_verify) {
            m_verify = new VerifyWindow(m_ctx, m_secrets, this);
            // No presence report while a verification waits for its answer.
            connect(&m_verify->verification(), &Verification::waitingChanged, this,
                    [this](bool waiting) { waiting ? m_timer2.stop() : m_timer2.start(); });
        }
        return m_verify.data();
    };
    connect(action(cmd::VerifyUsername), &QAction::triggered, this,
            [this, verifyWindow] { showOnce(m_verify, verifyWindow); });
    connect(this, &MainWindow::verifyRequested, this,
            [verifyWindow] { verifyWindow()->startAutoVerify(); });
    const auto showUpdate = [this] {
        showOnce(m_update, [this] {
            auto *window = new UpdateWindow(m_ctx, this);
            connect(window, &UpdateWindow::deckEditorRequested, this,
                    &MainWindow::deckEditorRequested);
            return window;
        });
    };
    connect(this, &MainWindow::updateWindowRequested, this, showUpdate);
    connect(action(cmd::CheckForUpdates), &QAction::triggered, this, showUpdate);
    connect(action(cmd::About2), &QAction::triggered, this,
            [this] { showOnce(m_about, [this] { return new AboutWindow(this); }); });
}

void MainWindow::placeTwips(QWidget *widget, int left, int top, int width, int height)
{
    constexpr int k = FormDesign::TwipsPerPixel;
    int w = std::max(0, width / k);
    // a caption never gets cut off where the user's font is wider than the design's
    if (auto *label = qobject_cast<QLabel *>(widget))
        w = std::max(w, label->sizeHint().width());
    widget->setGeometry(left / k, top / k, w, std::max(0, height / k));
}

void MainWindow::buildControls()
{
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(m_central);

    m_table = new TableView(m_ctx.tablePlay, m_central);
    placeTwips(m_table, 1920, 360, 7815, 5175);

    placeTwips(makeLabel(m_central, QStringLiteral("Label6"), QStringLiteral("Your LP:")), 240, 0,
               735, 255);
    placeTwips(makeLabel(m_central, QStringLiteral("Label7"), QStringLiteral("Opp.`s LP:")), 120,
               300, 975, 255);
    placeTwips(makeLabel(m_central, QStringLiteral("Label1"), QStringLiteral("Last Card Played:")),
               240, 600, 1575, 255);
    placeTwips(makeLabel(m_central, QStringLiteral("Label2"), QStringLiteral("Selected Card:")),
               315, 3240, 1215, 255);
    m_handLabel = makeLabel(m_central, QStringLiteral("Label3"), QStringLiteral("Your Hand (0)"));
    placeTwips(m_handLabel, 360, 5880, 1335, 255);
    placeTwips(makeLabel(m_central, QStringLiteral("Label8"), QStringLiteral("Phase:")), 1920, 0,
               615, 255);
    for (const PhaseLabel &p : PhaseLabels) {
        QLabel *label =
            makeLabel(m_central, QString::fromLatin1(p.name), QString::fromLatin1(p.caption));
        placeTwips(label, p.left, 0, p.width, 255);
        m_phaseLabels.append(label);
    }

    auto makeLpBox = [this](const QString &name) {
        auto *box = new QTextEdit(m_central);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setFrameShape(QFrame::NoFrame);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->document()->setDocumentMargin(0);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPixelSize(15);
        box->setFont(font);
        box->setPlainText(QStringLiteral("8000"));
        box->viewport()->installEventFilter(this);
        return box;
    };
    m_text1 = makeLpBox(QStringLiteral("text1"));
    placeTwips(m_text1, 1000, 0, 860, 285);
    m_text2 = makeLpBox(QStringLiteral("text2"));
    placeTwips(m_text2, 1110, 300, 750, 285);

    m_lastCardPlayed =
        makeCardPanelView(m_central, QStringLiteral("lastcardplayed"), m_ctx.lastCardPlayed);
    placeTwips(m_lastCardPlayed, 45, 870, 1815, 2340);
    m_selectedCard =
        makeCardPanelView(m_central, QStringLiteral("selectedcard"), m_ctx.selectedCard);
    connect(&m_ctx.log, &DuelLog::showCard, this,
            [this](const CardRecord &card) { ShowCardInfo(card, m_ctx.selectedCard); });
    placeTwips(m_selectedCard, 45, 3510, 1815, 2340);

    m_hand = new HandListView(m_ctx.table, m_central);
    placeTwips(m_hand, 45, 6120, 1815, 480);
    connect(&m_ctx.table, &TableState::handChanged, this,
            [this] { m_handLabel->setText(m_ctx.table.handCaption()); });

    m_chat = new LogView(m_ctx.log, m_central);
    m_chat->showLog(true);
    connect(m_chat, &LogView::doubleClicked, this, &MainWindow::DockChat);

    m_chatText = new QLineEdit(m_central);
    m_chatText->setObjectName(QStringLiteral("chattext"));
    placeTwips(m_chatText, 1920, 6600, 7095, 285);
    m_chatSend = new QPushButton(QStringLiteral("Send"), m_central);
    m_chatSend->setObjectName(QStringLiteral("chatsend"));
    placeTwips(m_chatSend, 9000, 6600, 735, 255);
    connect(m_chatText, &QLineEdit::returnPressed, this, [this] { sendChat(m_chatText); });
    connect(m_chatSend, &QPushButton::clicked, this, [this] { sendChat(m_chatText); });

    m_chatWindow = new ChatWindow(m_ctx.log, m_ctx.LanguageName, this);
    connect(m_chatWindow, &ChatWindow::sendRequested, this,
            [this] { sendChat(m_chatWindow->chatText()); });
    connect(m_chatWindow->logView(), &LogView::doubleClicked, this, &MainWindow::DockChat);
    // Closing the undocked window brings the log back into this one rather than out of sight.
    connect(m_chatWindow, &ChatWindow::closedByUser, this, [this] {
        if (!m_ctx.ChatDocked && !m_shuttingDown)
            DockChat();
    });
}

QAction *MainWindow::addItem(QMenu *menu, const QString &name, const QString &caption,
                             const QKeySequence &shortcut)
{
    auto *item = new QAction(caption, this);
    item->setObjectName(name);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        // Shortcuts work while the menu is hidden too, but only in this window: not while the
        // deck editor or another window is the active one.
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
    menu->addAction(item);
    m_actions.insert(name, item);
    m_parentOf.insert(name, menu->objectName());
    m_childrenOf.insert(menu->objectName(), name);
    return item;
}

QMenu *MainWindow::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *menu = parent ? parent->addMenu(caption) : new QMenu(caption, this);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_menus.insert(name, menu);
    if (parent) {
        m_parentOf.insert(name, parent->objectName());
        m_childrenOf.insert(parent->objectName(), name);
    }
    return menu;
}

void MainWindow::buildMenus()
{
    for (const MenuRow &row : menuRows()) {
        switch (row.kind) {
        case MenuRow::BarMenu: {
            QMenu *bar = menuBar()->addMenu(row.caption);
            bar->setObjectName(row.name);
            m_menus.insert(row.name, bar);
            break;
        }
        case MenuRow::PopUpMenu:
            addMenu(nullptr, row.name, row.caption);
            break;
        case MenuRow::SubMenu:
            addMenu(menu(row.parent), row.name, row.caption);
            break;
        case MenuRow::Item:
            addItem(menu(row.parent), row.name, row.caption, QKeySequence(row.shortcut));
            break;
        }
    }

    connect(action(cmd::Quit), &QAction::triggered, this, &QWidget::close);
    for (int i = 1; i <= 9; ++i)
        connect(action(cmd::macroItem(i)), &QAction::triggered, this,
                [this, i] { SendMacro(m_ctx.log, m_ctx.user, m_ctx.Macros, i - 1); });
    connect(action(cmd::Macro10), &QAction::triggered, this, [this] {
        if (!m_macroWindow)
            m_macroWindow = new MacroWindow(m_ctx, this);
        m_macroWindow->show();
        m_macroWindow->raise();
        m_macroWindow->activateWindow();
    });

    // Items that carry no action yet are shown greyed.
    for (const cmd::Name name : {cmd::Lookforopp, cmd::Help, cmd::SubmitLoss})
        m_ctx.commands.setEnabled(name, false);
    bindCommands();
}

void MainWindow::bindCommands()
{
    for (const QString &name : m_actions.keys())
        applyCommand(name);
    for (const QString &name : m_menus.keys())
        applyCommand(name);
    connect(&m_ctx.commands, &Commands::changed, this, &MainWindow::applyCommand);
}

bool MainWindow::effectivelyEnabled(const QString &name) const
{
    for (QString at = name; !at.isEmpty(); at = m_parentOf.value(at)) {
        if (!m_ctx.commands.isEnabled(at))
            return false;
    }
    return true;
}

void MainWindow::applyCommand(const QString &name)
{
    const CommandState state = m_ctx.commands.state(name);
    const bool enabled = effectivelyEnabled(name);
    if (QMenu *m = menu(name)) {
        m->setEnabled(enabled);
        m->menuAction()->setEnabled(enabled);
        m->menuAction()->setVisible(state.visible);
        if (state.caption)
            m->setTitle(*state.caption);
        for (const QString &child : m_childrenOf.values(name))
            applyCommand(child);
        return;
    }
    QAction *item = action(name);
    if (!item)
        return;
    item->setEnabled(enabled);
    item->setVisible(state.visible);
    if (state.checked != item->isChecked()) {
        item->setCheckable(item->isCheckable() || state.checked);
        item->setChecked(state.checked);
    }
    if (state.caption) {
        // A macro's caption is the user's text: an "&" in it is shown, not taken as a mnemonic.
        const bool typed = cmd::isMacroItem(name);
        item->setText(typed ? QString(*state.caption).replace(u'&', QStringLiteral("&&"))
                            : *state.caption);
    }
}

void MainWindow::connectDuelCommands()
{
    TablePlay &play = m_ctx.tablePlay;
    auto on = [this](const QString &item, auto command) {
        connect(action(item), &QAction::triggered, this, command);
    };

    // The menu bar's duel commands.
    on(cmd::DrawCard, [&play] { drawCommand(play, false); });
    on(cmd::DrawAndShow, [&play] { drawCommand(play, true); });
    on(cmd::Shuffle, [&play] { shuffleCommand(play); });
    on(cmd::SearchDeck, [&play] { lookAtZone(play, ZoneToView::Deck); });
    on(cmd::ViewXCards, [&play] { viewTopCards(play); });
    on(cmd::SearchFusionDeck, [&play] { lookAtZone(play, ZoneToView::Fusion); });
    on(cmd::SearchTrash, [&play] { lookAtZone(play, ZoneToView::Graveyard); });
    on(cmd::SearchOppGraveyard, [&play] { searchOppGraveyard(play); });
    on(cmd::DiscardRandom, [&play] { discardAtRandom(play); });
    on(cmd::ShowHand2, [&play] { showHand(play); });

    // The hand's menu acts on the selected row.
    onHandRow(cmd::PutInTrash2, putHandCardInGraveyard);
    onHandRow(cmd::PutOnTopOfDeck, putHandCardOnTopOfDeck);
    onHandRow(cmd::RemoveFromGameFromHand, removeHandCardFromGame);
    const std::pair<cmd::Name, PlayMode> plays[] = {
        {cmd::PutIntoPlay, PlayMode::FaceUp},
        {cmd::PutIntoPlayFaceDown, PlayMode::FaceDown},
        {cmd::PutIntoPlayFaceDownHoriz, PlayMode::FaceDownSideways},
    };
    // Not structured bindings: clang before 16 cannot capture one.
    for (const auto &entry : plays)
        on(entry.first, [this, mode = entry.second] { playHandRow(m_hand->selectedRow(), mode); });
    on(cmd::ShowHand, [&play] { showHand(play); });

    // The table card's menu acts on the active card.
    const std::pair<cmd::Name, void (*)(TablePlay &)> cardCommands[] = {
        {cmd::PutInTrash, putTableCardInGraveyard},
        {cmd::ReturnToHand2, returnTableCardToHand},
        {cmd::RemoveFromGameFromPlay, removeTableCardFromGame},
        {cmd::AddCounter, AddCounter},
        {cmd::RemoveCounter, RemoveCounter},
        {cmd::FlipCardOver, FlipCardOver},
        {cmd::TurnCardHorizontal, TurnCardHorizontal},
        {cmd::ChangeOwnership, ChangeOwnership},
        {cmd::AttackLP, AttackLP},
    };
    for (const auto &entry : cardCommands)
        on(entry.first, [&play, command = entry.second] { command(play); });
    for (int column = 1; column <= 5; ++column)
        on(cmd::attackSlotItem(column), [&play, column] { attackSlot(play, column); });
    on(cmd::ChangePlayField, [this] { emit settingsWindowRequested(); });

    // Life points, phases, the end of the turn, the die and the coin.
    for (const LifePointItem &item : lifePointItems())
        on(item.name, [&play, amount = item.amount] { stepLifePoints(play, amount); });
    for (const cmd::Name item : {cmd::HPCustom, cmd::LPCustom})
        on(item, [&play] { customLifePoints(play); });
    // The calculator is not modal: one window, raised again when asked for again.
    for (const cmd::Name item : {cmd::ShowCalc, cmd::ShowCalc2})
        on(item, [this] {
            if (!m_calc)
                m_calc = new CalcWindow(m_ctx.tablePlay, m_ctx.LanguageName, this);
            m_calc->show();
            m_calc->raise();
            m_calc->activateWindow();
        });
    for (qint16 phase = 1; phase < PhaseCount; ++phase)
        on(QString::fromLatin1(Phases[size_t(phase - 1)].item),
           [&play, phase] { JumpPhase(play, phase); });
    on(cmd::NextPhase, [&play] { nextPhase(play); });
    for (const cmd::Name item : {cmd::EndTurn, cmd::EndYourTurn})
        on(item, [&play] { endTurn(play); });
    on(cmd::RollDice, [&play] { rollDie(play); });
    on(cmd::FlipCoin, [this] { m_ctx.coin.flipcoin(); });

    // The resets ask first; then the deck editor opens (locked after a soft reset).
    on(cmd::ResetGame, [this] {
        if (ResetGame(m_ctx))
            deckMaker().showEditor();
    });
    // The editor comes up although the opponent stays connected, also in a duel begun from the
    // command line that never showed it.
    on(cmd::SoftReset, [this] {
        if (SoftReset(m_ctx))
            deckMaker().showLocked();
    });

    // The hand list's mouse.
    connect(m_hand, &HandListView::cardClicked, this, [this](int row) {
        ShowCardInfo(m_ctx.table.HandCards()[row + 1], m_ctx.selectedCard);
    });
    connect(m_hand, &HandListView::cardDoubleClicked, this,
            [this](int row) { playHandRow(row, PlayMode::FaceUp); });
    connect(m_hand, &HandListView::menuRequested, this,
            [this](QPoint at) { popUp(cmd::CardInHand, at); });
    connect(m_hand, &HandListView::viewCardDropped, this, [this] { m_ctx.viewer.putIntoHand(); });

    // The play surface's menus and drops.
    connect(m_table, &TableView::cardMenuRequested, this,
            [this](int, QPoint at) { popUp(cmd::CardInPlay, at); });
    connect(m_table, &TableView::surfaceMenuRequested, this,
            [this](QPoint at) { popUp(cmd::PlayField, at); });
    connect(m_table, &TableView::handCardDropped, this, [this](const QString &name, bool faceDown) {
        const int row = m_hand->selectedRow();
        if (row >= 0 && m_hand->item(row)->text() == name)
            playHandRow(row, faceDown ? PlayMode::FaceDown : PlayMode::FaceUp);
    });
    connect(m_table, &TableView::viewCardDropped, this,
            [this](bool faceDown) { m_ctx.viewer.putIntoPlay(faceDown); });
}

void MainWindow::connectGameMenu()
{
    m_connectWindow = new ConnectWindow(m_ctx, this);
    m_listenWindow = new ListenWindow(m_ctx, this);
    connect(action(cmd::Connect2), &QAction::triggered, this,
            [this] { openDuelWindow(ConnectionWindow::Connect); });
    connect(action(cmd::Listenwindow2), &QAction::triggered, this,
            [this] { openDuelWindow(ConnectionWindow::Listen); });
    // A duel under way cannot be started again: the items follow the connection each time the
    // menu opens.
    connect(menu(cmd::GameMenu), &QMenu::aboutToShow, this, [this] {
        const bool free = !m_ctx.session.opponentConnected();
        for (const cmd::Name item : {cmd::Connect2, cmd::Listenwindow2})
            m_ctx.commands.setEnabled(item, free);
    });

    DuelConnection &connection = m_ctx.connection;
    connect(action(cmd::SendWatcherAway), &QAction::triggered, &connection,
            &DuelConnection::sendWatcherAway);
    // Who watches is always in sight, beside the menus, where it takes no room from the table.
    auto *watching = new QLabel(menuBar());
    watching->setObjectName(QStringLiteral("watching"));
    watching->setTextFormat(Qt::PlainText);
    menuBar()->setCornerWidget(watching);
    watching->setContentsMargins(0, 0, 8, 0);
    watching->hide();
    // The menu bar lays its corner out again only when the corner is shown or hidden.
    connect(&connection, &DuelConnection::watchingChanged, watching,
            [watching](const QString &text) {
                watching->hide();
                watching->setText(text);
                watching->setVisible(!text.isEmpty());
            });
    connect(&connection, &DuelConnection::hideWindows, this, [this] {
        m_connectWindow->hide();
        m_listenWindow->hide();
    });
    connect(&connection, &DuelConnection::pageRequested, this,
            [this](const QString &page, const QString &userName) {
                m_browser.load(page == u"whosonline.php"
                                   ? PresenceReport::whosOnlineUrl(m_ctx.web.serviceBase, userName)
                                   : QUrl(m_ctx.web.page(page)));
            });
}

void MainWindow::openDuelWindow(ConnectionWindow which)
{
    // The shortcut reaches here while the menu item still looks enabled from before the duel.
    if (m_ctx.session.opponentConnected() || !m_ctx.connection.mayOpen(which))
        return;
    const bool connecting = which == ConnectionWindow::Connect;
    QWidget *shown = connecting ? static_cast<QWidget *>(m_connectWindow) : m_listenWindow;
    QWidget *other = connecting ? static_cast<QWidget *>(m_listenWindow) : m_connectWindow;
    if (other->isVisible()) {
        other->close();
        // Its close step opened the table's menu again; it stays closed while a window is up.
        m_ctx.commands.setEnabled(cmd::GamePlay, false);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void MainWindow::onHandRow(const QString &item, void (*command)(TablePlay &, int))
{
    connect(action(item), &QAction::triggered, this, [this, command] {
        const int row = m_hand->selectedRow();
        if (row >= 0)
            command(m_ctx.tablePlay, row);
    });
}

void MainWindow::playHandRow(int row, PlayMode mode)
{
    // The double-click and the drop go where the hand's menu may go.
    if (row >= 0 && effectivelyEnabled(cmd::CardInHand))
        playFromHand(m_ctx.tablePlay, row, mode);
}

void MainWindow::popUp(const QString &name, QPoint globalPos)
{
    if (effectivelyEnabled(name))
        menu(name)->popup(globalPos);
}

DeckMakerWindow &MainWindow::deckMaker()
{
    if (!m_deckMaker) {
        m_deckMaker = new DeckMakerWindow(m_ctx.deckEditor, this);
        connect(m_deckMaker, &DeckMakerWindow::settingsWindowRequested, this,
                &MainWindow::settingsWindowRequested);
    }
    return *m_deckMaker;
}

QAction *MainWindow::action(const QString &name) const
{
    return m_actions.value(name);
}

QMenu *MainWindow::menu(const QString &name) const
{
    return m_menus.value(name);
}

void MainWindow::startUp()
{
    const QString firsttime = startUpState(m_ctx);
    m_timer2.start();
    setWindowTitle(QStringLiteral("Tavlora ") + appVersion());
    if (FileExists(m_ctx.WallpaperPath))
        SetWallpaper(m_ctx.WallpaperPath);

    show();
    FormAResize();
    ShowPhase();
    showLifePoints();
    writeWelcomeLines(m_ctx);

    if (m_ctx.settings.ReadSetting(QStringLiteral("autoverify")) == u"1")
        emit verifyRequested();
    // A quick start goes straight to its duel.
    if (!m_ctx.quickStart) {
        if (dailyUpdateCheck(m_ctx) == AfterStart::UpdateWindow)
            emit updateWindowRequested();
        else
            emit deckEditorRequested();
    }
    firstRunNotices(m_ctx, firsttime);
}

void MainWindow::ShowPhase()
{
    for (int i = 0; i < m_phaseLabels.size(); ++i) {
        QPalette palette = m_phaseLabels[i]->palette();
        palette.setColor(QPalette::WindowText, phaseLabelColor(m_ctx.duel, i + 1));
        m_phaseLabels[i]->setPalette(palette);
    }
}

void MainWindow::showLifePoints()
{
    auto show = [](QTextEdit *box, qint16 value) {
        box->setPlainText(QString::number(value));
        QTextCursor all(box->document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(LifePointColor(value));
        all.mergeCharFormat(format);
    };
    show(m_text1, m_ctx.duel.MyLP());
    show(m_text2, m_ctx.duel.OppLP());
}

void MainWindow::SetWallpaper(const QString &path)
{
    const QImage picture = readPictureFile(path);
    if (!picture.isNull())
        m_table->setWallpaper(picture);
}

void MainWindow::FormAResize()
{
    if (isMinimized())
        return;
    constexpr int k = FormDesign::TwipsPerPixel;
    const QSize twips(m_central->width() * k, m_central->height() * k);
    m_layout = tavlora::FormAResize(twips, m_ctx.ChatDocked);

    // The surface is as large as it shows: the table scales to fill it.
    placeTwips(m_table, FormDesign::SurfaceLeft, FormDesign::SurfaceTop, m_layout.surfaceShownWidth,
               m_layout.surfaceShownHeight);
    placeTwips(m_hand, 45, 6120, 1815, m_layout.handHeight);
    if (!m_layout.docked)
        return;
    placeTwips(m_chatText, FormDesign::SurfaceLeft, m_layout.chattextTop, m_layout.chattextWidth,
               285);
    placeTwips(m_chatSend, m_layout.chatsendLeft, m_layout.chatsendTop, 735, 285);
    placeTwips(m_chat, FormDesign::SurfaceLeft, m_layout.logTop, m_layout.surfaceShownWidth,
               m_layout.logHeight);
    m_chat->setVisible(m_layout.logHeight > 0);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormAResize();
}

void MainWindow::sendChat(QLineEdit *input)
{
    if (SendChat(m_ctx.log, m_ctx.notifier, m_ctx.user, input->text()))
        input->clear();
}

void MainWindow::DockChat()
{
    const bool docking = !m_ctx.ChatDocked;
    m_ctx.ChatDocked = docking;
    for (QWidget *control : std::initializer_list<QWidget *>{m_chat, m_chatSend, m_chatText})
        control->setVisible(docking);
    if (docking) {
        m_chatWindow->logView()->showLog(false);
        m_chat->showLog(true);
        FormAResize();
        m_chatWindow->closeQuietly();
        m_chat->scrollToEnd();
    } else {
        m_chat->showLog(false);
        m_chatWindow->setAlpha(m_ctx.ChatAlpha);
        m_chatWindow->show();
        m_chatWindow->logView()->showLog(true);
        FormAResize();
        m_chatWindow->logView()->scrollToEnd();
    }
}

void MainWindow::setChatAlpha(quint8 alpha)
{
    m_ctx.ChatAlpha = alpha;
    m_chatWindow->setAlpha(alpha);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text1->viewport() && event->type() == QEvent::MouseButtonPress) {
        QMenu *hp = menu(cmd::HP);
        if (hp->isEnabled())
            hp->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ExitProgram()
{
    m_shuttingDown = true;
    emit closeOtherWindows();
    close();
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_shuttingDown) {
        event->accept();
        return;
    }
    if (!m_ctx.askYesNo(StartupText::QuitQuestion)) {
        event->ignore();
        return;
    }
    m_shuttingDown = true;
    m_timer2.stop();
    emit closeOtherWindows();
    shutDown(m_ctx);
    event->accept();
}

} // namespace tavlora
