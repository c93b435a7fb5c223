/*
 * Builds the main table window from controls placed at fixed design positions in twips, and keeps
 * them in step with the duel state. Life-point, phase, seat, opponent-name and turn signals all
 * lead to showBoard, which repaints the phase labels, the phase owner caption and both life-point
 * boxes. Controls placed through placeSide and placeBar are remembered with their design
 * rectangles, so FormAResize can place them again on every resize: side-panel controls scale with
 * the panel width, and bar controls shift by it. closeEvent and ExitProgram share m_shuttingDown,
 * so the quit question and shutDown run at most once.
 */
#include "main_window.h"

#include "app/app_context.h"
#include "app/chat_dock_view.h"
#include "app/chat_window.h"
#include "app/duel_commands_view.h"
#include "app/hand_list_view.h"
#include "app/menu_commands_view.h"
#include "app/online_view.h"
#include "app/place_twips.h"
#include "app/program_steps.h"
#include "app/startup.h"
#include "app/tool_windows_view.h"
#include "base/command_names.h"
#include "base/version.h"
#include "cards/card_panel_view.h"
#include "cards/card_picture.h"
#include "chat/log_colors.h"
#include "table/duel_actions.h"
#include "table/pile_stacks_view.h"
#include "table/table_view.h"
#include "textio/file_util.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTextEdit>

namespace tavlora {

namespace {

// Where the phase labels (the table's Phases, in order) sit.
struct PhasePlace {
    // Offset of the label in design twips, before FormAResize shifts the whole bar by the panel's
    // growth.
    int left;
    int width;
};
// One entry per phase label, in the order of Phases; buildControls puts label i at PhasePlaces[i]
// on the bar's top row, 255 twips high.
constexpr PhasePlace PhasePlaces[PhaseCount] = {{2640, 495}, {3240, 735}, {4080, 615}, {4800, 615},
                                                {5520, 615}, {6240, 375}, {6720, 855}};
// What a click on a phase label does: the jump to that phase, or for the opponent's turn the end
// of this player's.
QString phaseCommand(int index)
{
    // An empty item string falls back to EndYourTurn, so every label still maps to a menu action
    // that eventFilter can look up.
    const char *item = Phases[size_t(index)].item;
    return *item ? QString::fromLatin1(item) : QString(cmd::EndYourTurn);
}
// Settings key for View > Wide Side Panel, written as "1" or "0".
const QString WidePanelKey = QStringLiteral("widepanel");
// The caption beside the phase labels that names whose phase is lit.
constexpr int PhaseOwnerLeft = 7680;

// Labels never wrap, so a long caption stays on one line; showBoard elides duellist names instead.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(false);
    return label;
}

} // namespace

// Order matters: the menus must exist before buildControls and ToolWindowsView ask for actions,
// and m_chatDock is created inside buildControls, so bindChatKeys has to follow it.
MainWindow::MainWindow(AppContext &ctx, PageLoader &browser, QWidget *parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormA"));
    m_menus = new MenuCommandsView(*this, m_ctx.commands);
    buildControls();
    m_tools = new ToolWindowsView(m_ctx, *this, *m_menus);
    connect(action(cmd::Quit), &QAction::triggered, this, &QWidget::close);
    m_chatDock->bindChatKeys(*m_menus);
    new DuelCommandsView(m_ctx, *this, *m_menus, *m_tools);
    m_online = new OnlineView(m_ctx, *this, *m_menus, *m_tools, browser);
    // Each of these signals redraws the whole strip through showBoard, whatever part changed.
    connect(&m_ctx.duel, &DuelState::lifePointsChanged, this, &MainWindow::showLifePoints);
    connect(&m_ctx.duel, &DuelState::phaseLightsChanged, this, &MainWindow::ShowPhase);
    connect(&m_ctx.duel, &DuelState::seatsChanged, this, &MainWindow::showBoard);
    connect(&m_ctx.duel, &DuelState::opponentNameChanged, this, &MainWindow::showBoard);
    connect(&m_ctx.sides, &TableSides::turnedChanged, this, &MainWindow::showBoard);
    // View: whose cards lie at the bottom of this screen.
    for (const cmd::Name name : {cmd::MineAtBottom, cmd::WatchClientAtBottom})
        action(name)->setCheckable(true);
    connect(action(cmd::MineAtBottom), &QAction::triggered, &m_ctx.sides,
            &TableSides::setMineAtBottom);
    connect(action(cmd::WatchClientAtBottom), &QAction::triggered, &m_ctx.sides,
            &TableSides::setWatcherClientAtBottom);
    // View: a side panel twice as wide, kept in settings.ini.
    QAction *wide = action(cmd::WidePanel);
    wide->setCheckable(true);
    // Only the exact text "1" counts as checked; a missing or other value starts the panel narrow.
    wide->setChecked(m_ctx.settings.ReadSetting(WidePanelKey) == u"1");
    connect(wide, &QAction::triggered, this, [this](bool on) {
        m_ctx.settings.WriteSetting(WidePanelKey, on ? QStringLiteral("1") : QStringLiteral("0"));
        // Resizing at once makes the panel change width without waiting for a window resize.
        FormAResize();
    });
    // The host sits at the bottom of the pile stacks exactly when the table is not turned.
    const auto turn = [this](bool turned) {
        m_table->setTurned(turned);
        m_piles->setHostAtBottom(!turned);
    };
    connect(&m_ctx.sides, &TableSides::turnedChanged, this, turn);
    // Called once directly so the first orientation is right before any turnedChanged arrives.
    turn(m_ctx.sides.turned());
    // Emitted by both ExitProgram and closeEvent, so the tool windows and the chat window close on
    // either path.
    connect(this, &MainWindow::closeOtherWindows, this, [this] {
        m_tools->closeAll();
        chatWindow()->closeQuietly();
    });
    fitToScreen();
}

void MainWindow::fitToScreen()
{
    // The frame is not known before the window is shown: leave room for a usual title bar.
    constexpr QSize FrameRoom(16, 48);
    // The available area excludes reserved screen parts such as task bars.
    const QRect room = screen()->availableGeometry();
    // fittedWindow gets the room less the frame allowance and returns both the size to use and the
    // minimum size.
    const FittedWindow fitted = fittedWindow(room.size() - FrameRoom);
    setMinimumSize(fitted.minimum);
    resize(fitted.size);
    // Where it does not fit, the window starts at the top left of the room, not off it.
    if (!room.contains(frameGeometry()))
        move(room.topLeft());
}

MainWindow::~MainWindow() = default;

// The design rectangle is kept so FormAResize works from the design numbers, not from geometry
// that was already scaled.
void MainWindow::placeSide(QWidget *widget, int left, int top, int width, int height)
{
    m_sidePlaces.append({widget, QRect(left, top, width, height)});
    placeTwips(widget, left, top, width, height);
}

// Same as placeSide, but FormAResize shifts these controls instead of scaling them.
void MainWindow::placeBar(QWidget *widget, int left, int top, int width, int height)
{
    m_barPlaces.append({widget, QRect(left, top, width, height)});
    placeTwips(widget, left, top, width, height);
}

void MainWindow::buildControls()
{
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(m_central);

    // Placed here at its design size; FormAResize later replaces this with the layout's shown
    // size.
    m_table = new TableView(m_ctx.tablePlay, m_central);
    placeTwips(m_table, 1920, 360, 7815, 5175);
    // The pile stacks are a child of the table, so their geometry is in table pixels.
    m_piles = new PileStacksView(m_ctx.piles, m_table);

    // Index 0 captions m_text1 and index 1 captions m_text2; showBoard right-aligns each against
    // its box.
    m_lpLabels = {makeLabel(m_central, QStringLiteral("Label6"), QStringLiteral("Your LP:")),
                  makeLabel(m_central, QStringLiteral("Label7"), QStringLiteral("Opp.`s LP:"))};
    placeSide(m_lpLabels[0], 240, 0, 735, 255);
    placeSide(m_lpLabels[1], 120, 300, 975, 255);
    // A zero minimum lets showBoard shrink a caption below its text width when it elides it.
    for (QLabel *label : m_lpLabels)
        label->setMinimumWidth(0);
    placeSide(makeLabel(m_central, QStringLiteral("Label1"), QStringLiteral("Last Card Played:")),
              240, 600, 1575, 255);
    placeSide(makeLabel(m_central, QStringLiteral("Label2"), QStringLiteral("Selected Card:")), 315,
              3240, 1215, 255);
    m_handLabel = makeLabel(m_central, QStringLiteral("Label3"), QStringLiteral("Your Hand (0)"));
    placeSide(m_handLabel, 360, 5880, 1335, 255);
    placeBar(makeLabel(m_central, QStringLiteral("Label8"), QStringLiteral("Phase:")), 1920, 0, 615,
             255);
    // A label's position in m_phaseLabels is the phase index that eventFilter and showBoard use.
    for (int i = 0; i < PhaseCount; ++i) {
        const PhaseText &p = Phases[size_t(i)];
        QLabel *label =
            makeLabel(m_central, QString::fromLatin1(p.label), QString::fromLatin1(p.caption));
        placeBar(label, PhasePlaces[i].left, 0, PhasePlaces[i].width, 255);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(QStringLiteral("Go to this phase"));
        label->installEventFilter(this);
        m_phaseLabels.append(label);
    }
    // Only the last label gets this tooltip; every other label keeps "Go to this phase".
    m_phaseLabels.last()->setToolTip(QStringLiteral("End your turn"));
    m_phaseOwner = makeLabel(m_central, QStringLiteral("phaseowner"), QString());
    QFont ownerFont = m_phaseOwner->font();
    ownerFont.setBold(true);
    m_phaseOwner->setFont(ownerFont);
    // This caption sits to the right of the phase labels; showBoard's adjustSize replaces the
    // 2000-twip width with its text width.
    placeBar(m_phaseOwner, PhaseOwnerLeft, 0, 2000, 255);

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
        // This value shows until showBoard writes the duel's value.
        box->setPlainText(QStringLiteral("8000"));
        // The viewport receives the mouse presses, so the filter goes there; eventFilter acts only
        // on m_text1's viewport.
        box->viewport()->installEventFilter(this);
        // A click on a life-point box opens the LP menu alone, never the text box's own.
        for (QWidget *w : {static_cast<QWidget *>(box), box->viewport()})
            w->setContextMenuPolicy(Qt::PreventContextMenu);
        return box;
    };
    m_text1 = makeLpBox(QStringLiteral("text1"));
    placeSide(m_text1, 1000, 0, 860, 285);
    m_text2 = makeLpBox(QStringLiteral("text2"));
    placeSide(m_text2, 1110, 300, 750, 285);

    m_lastCardPlayed =
        makeCardPanelView(m_central, QStringLiteral("lastcardplayed"), m_ctx.lastCardPlayed);
    placeSide(m_lastCardPlayed, 45, 870, 1815, 2340);
    m_selectedCard =
        makeCardPanelView(m_central, QStringLiteral("selectedcard"), m_ctx.selectedCard);
    // A card the log asks to show goes into the Selected Card panel.
    connect(&m_ctx.log, &DuelLog::showCard, this,
            [this](const CardRecord &card) { ShowCardInfo(card, m_ctx.selectedCard); });
    placeSide(m_selectedCard, 45, 3510, 1815, 2340);

    m_hand = new HandListView(m_ctx.table, m_ctx.tableRequests, m_central);
    placeTwips(m_hand, 45, 6120, 1815, 480);
    // The hand caption, such as "Your Hand (0)", is rewritten on every hand change.
    connect(&m_ctx.table, &TableState::handChanged, this,
            [this] { m_handLabel->setText(m_ctx.table.handCaption()); });

    // The callback lets the dock run FormAResize when its own state changes the layout.
    m_chatDock = new ChatDockView(m_ctx, m_central, this, [this] { FormAResize(); });
}

DeckMakerWindow &MainWindow::deckMaker()
{
    return m_tools->deckMaker();
}

bool MainWindow::chatDocked() const
{
    return m_chatDock->docked();
}

ChatWindow *MainWindow::chatWindow() const
{
    return m_chatDock->chatWindow();
}

void MainWindow::startUp(bool quickStart)
{
    // The first-run marker returned here is only used at the end, by firstRunNotices.
    const QString firsttime = startUpState(m_ctx, quickStart);
    m_online->startReporting();
    setWindowTitle(QStringLiteral("Tavlora ") + appVersion());
    const QString &wallpaper = m_ctx.preferences.WallpaperPath;
    // The wallpaper is only set for a path that exists; otherwise the table keeps its own.
    if (FileExists(wallpaper))
        SetWallpaper(wallpaper);

    // The window is shown before FormAResize so the central widget has its real size to lay out.
    show();
    FormAResize();
    ShowPhase();
    showLifePoints();
    writeWelcomeLines(m_ctx);

    // Only the exact setting "1" asks for verification at start.
    if (m_ctx.settings.ReadSetting(QStringLiteral("autoverify")) == u"1")
        emit verifyRequested();
    // At most one follow-up window is requested, chosen by the daily update check.
    switch (dailyUpdateCheck(m_ctx, quickStart)) {
    case AfterStart::UpdateWindow:
        emit updateWindowRequested();
        break;
    case AfterStart::DeckEditor:
        emit deckEditorRequested();
        break;
    case AfterStart::Nothing:
        break;
    }
    firstRunNotices(m_ctx, firsttime, quickStart);
}

// Redraws the full board, phase strip and life points together.
void MainWindow::ShowPhase()
{
    showBoard();
}

// Redraws the full board, not only the life-point boxes.
void MainWindow::showLifePoints()
{
    showBoard();
}

void MainWindow::showBoard()
{
    // duelBoard derives every shown value from the duel, the user name and the turned flag.
    const DuelBoard board = duelBoard(m_ctx.duel, m_ctx.user.UserName, m_ctx.sides.turned());
    const auto paint = [](QWidget *w, const QColor &color) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, color);
        w->setPalette(palette);
    };
    // board.lit is 1-based: with lit 3, label index 2 takes litColor and the rest turn black; lit
    // 0 lights none.
    for (int i = 0; i < m_phaseLabels.size(); ++i)
        paint(m_phaseLabels[i], i + 1 == board.lit ? board.litColor : QColor(Qt::black));
    // Whose phase is lit, in its colour.
    m_phaseOwner->setText(board.owner);
    // The owner label is resized to fit its text.
    m_phaseOwner->adjustSize();
    paint(m_phaseOwner, board.ownerColor);

    // A caption that names a duellist is cut to the room left of its box; the whole name is its
    // tooltip.
    const auto caption = [](QLabel *label, const QString &text, int right) {
        constexpr int Margin = 3;
        const int room = std::max(0, right - Margin);
        const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, room);
        label->setText(shown);
        // The tooltip is empty when nothing was cut.
        label->setToolTip(shown == text ? QString() : text);
        label->resize(std::min(room, label->sizeHint().width()), label->height());
        label->move(right - label->width(), label->y());
    };
    caption(m_lpLabels[0], board.firstCaption, m_text1->x() - 4);
    caption(m_lpLabels[1], board.secondCaption, m_text2->x() - 4);
    // The colour is merged over the whole document after the text is set, so every digit gets it.
    const auto show = [](QTextEdit *box, qint16 value) {
        box->setPlainText(QString::number(value));
        QTextCursor all(box->document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(LifePointColor(value));
        all.mergeCharFormat(format);
    };
    show(m_text1, board.firstLP);
    show(m_text2, board.secondLP);
}

void MainWindow::SetWallpaper(const QString &path)
{
    // A null image, from a file that cannot be read, leaves the table's current wallpaper.
    const QImage picture = readPictureFile(path);
    if (!picture.isNull())
        m_table->setWallpaper(picture);
}

void MainWindow::FormAResize()
{
    // While minimized, the central widget's size is no guide to the layout, so nothing moves.
    if (isMinimized())
        return;
    constexpr int k = FormDesign::TwipsPerPixel;
    // The pixel size is turned into twips, the unit of every design number.
    const QSize twips(m_central->width() * k, m_central->height() * k);
    // The layout depends on the docked chat, the minimum size and the wide-panel choice; it is
    // kept for layoutTwips.
    m_layout = tavlora::FormAResize(twips, m_chatDock->docked(), minimumSize() * k,
                                    action(cmd::WidePanel)->isChecked());

    // The surface is as large as it shows: the table scales to fill it.
    // A wider side panel widens its controls and moves the phase bar along with the surface.
    const int panel = m_layout.panelWidth;
    // Side controls scale by panel / SurfaceLeft: with a panel twice SurfaceLeft, a control at
    // left 240 and width 735 goes to 480 and 1470, while tops and heights stay.
    for (const auto &[widget, design] : m_sidePlaces)
        placeTwips(widget, design.left() * panel / FormDesign::SurfaceLeft, design.top(),
                   design.width() * panel / FormDesign::SurfaceLeft, design.height());
    // Bar controls keep their size and move right by panel − SurfaceLeft, following the surface.
    for (const auto &[widget, design] : m_barPlaces)
        placeTwips(widget, design.left() + panel - FormDesign::SurfaceLeft, design.top(),
                   design.width(), design.height());
    placeTwips(m_table, panel, FormDesign::SurfaceTop, m_layout.surfaceShownWidth,
               m_layout.surfaceShownHeight);
    // The piles follow the table's new scale through its FreeArea mapped to pixels.
    m_piles->setGeometry(m_table->toPixels(PileStacksView::FreeArea));
    // The hand is not in m_sidePlaces because its height comes from the layout; its left and width
    // scale like the side controls.
    placeTwips(m_hand, 45 * panel / FormDesign::SurfaceLeft, 6120,
               1815 * panel / FormDesign::SurfaceLeft, m_layout.handHeight);
    if (m_layout.docked)
        m_chatDock->place(m_layout);
    // The captions beside the life points follow their boxes.
    showBoard();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormAResize();
}

void MainWindow::DockChat()
{
    m_chatDock->DockChat();
}

void MainWindow::setChatAlpha(quint8 alpha)
{
    m_chatDock->setChatAlpha(alpha);
}

// Phase labels act on a left-button release and the LP box on any press; both events are consumed,
// so the widget itself never sees them.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // indexOf gives -1 for anything that is not a phase label, including the LP box's
        // viewport.
        const qsizetype phase = m_phaseLabels.indexOf(qobject_cast<QLabel *>(watched));
        if (phase >= 0) {
            // A click on a phase goes there, as the surface menu's Phases do.
            QAction *jump = action(phaseCommand(int(phase)));
            // A disabled action is not triggered, but the click is still consumed.
            if (jump->isEnabled())
                jump->trigger();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && m_text1 && watched == m_text1->viewport()) {
        // The HP menu opens at the pointer only while it is enabled; presses on m_text2 fall
        // through to the base filter.
        QMenu *hp = menu(cmd::HP);
        if (hp->isEnabled())
            hp->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ExitProgram()
{
    // Set first so the close() below is accepted without the quit question and without a second
    // shutDown.
    m_shuttingDown = true;
    m_chatDock->shuttingDown();
    emit closeOtherWindows();
    close();
    // Ends the event loop even if other top-level windows are still open.
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_shuttingDown) {
        event->accept();
        return;
    }
    // A "no" answer keeps the window open and changes no state.
    if (!m_ctx.notifier.askYesNo(StartupText::QuitQuestion)) {
        event->ignore();
        return;
    }
    // Set before the other windows are told to close, so a close that comes back during shutdown
    // is accepted at once.
    m_shuttingDown = true;
    m_chatDock->shuttingDown();
    m_online->stopReporting();
    emit closeOtherWindows();
    shutDown(m_ctx);
    event->accept();
}

} // namespace tavlora
