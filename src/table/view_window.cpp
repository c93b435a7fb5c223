/*
 * Builds the card viewer's window and keeps it in step with CardViewer. buildControls creates the
 * list, captions, shuffle box, move buttons, pop-up menu and card area once. resetToDesign
 * restores their design state each time the viewer opens. The viewer's loaded, changed,
 * selectionChanged and artChanged signals copy its state into the controls. User actions go the
 * other way: row changes, the check box, the buttons, the menu actions and list drags become calls
 * on the viewer. m_syncing keeps the copying from being echoed back as user input, and m_closing
 * stops the viewer's closed signal from hiding a window already closing.
 */
#include "view_window.h"

#include "base/language_captions_view.h"
#include "cards/card_panel_view.h"
#include "table/card_preview_view.h"
#include "table/card_viewer.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>

#include <functional>

namespace tavlora {

namespace {

// Design captions shown until the language file replaces them; resetToDesign puts them back on
// every opening.
const QString DesignTitle = QStringLiteral("Card Viewer");
const QString DesignCount = QStringLiteral("Number of Cards (0)");
const QString ShuffleCaption = QStringLiteral("Shuffle when done");
const QString MoveUpCaption = QStringLiteral("Move Up");
const QString MoveDownCaption = QStringLiteral("Move Down");
const QString ReorderNote =
    QStringLiteral("Use the Move Up/Down Buttons to reorder the selected card.");
const QString ControlNote = QStringLiteral("If you need to take control of 1 of these cards. Have "
                                           "your opponent put it into play. Then take control of "
                                           "it.");

// The captions the language file's section "view" replaces.
constexpr LanguageCaption LanguageKeys[] = {
    {"title", nullptr},       {"label4", "Label4"},     {"label2", "Label2"},
    {"command1", "Command1"}, {"command2", "Command2"}, {"label3", "Label3"},
};

// Gives the widget its object name and returns it, so creating and naming fit in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// List2: its drag carries the viewer's text, and a press is reported once the row under the
// mouse is selected.
class ViewList : public QListWidget {
public:
    // Asked for the drag's text when the drag starts; left unset, the drag carries empty text.
    std::function<QString()> dragText;
    // Called after each press with the button and the global position.
    std::function<void(Qt::MouseButton, QPoint)> pressed;

    explicit ViewList(QWidget *parent)
        : QListWidget(parent)
    {}

protected:
    // Only plain text is offered, so a drag carries nothing but the viewer's text.
    QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }
    // A drop takes the card through the viewer, which rebuilds the rows; a move would also have
    // the list remove the dragged row itself.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    // The dragged items are ignored; the text comes from dragText, not from the rows.
    QMimeData *mimeData(const QList<QListWidgetItem *> &) const override
    {
        auto *data = new QMimeData;
        data->setText(dragText ? dragText() : QString());
        return data;
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The base class runs first, so the current row has already moved (and been passed to the
        // viewer through currentRowChanged) when pressed reads the selection.
        QListWidget::mousePressEvent(event);
        if (pressed)
            pressed(event->button(), event->globalPosition().toPoint());
    }
};

// The card's art, as large as its box allows without losing its proportions.
class ArtBox : public QLabel {
public:
    // Preferred side of the square hint; the minimum is half of it, 80 by 80.
    static constexpr int DesignedSide = 160;

    explicit ArtBox(QWidget *parent)
        : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(DesignedSide / 2, DesignedSide / 2);
    }
    QSize sizeHint() const override { return {DesignedSide, DesignedSide}; }

    void setArt(const QImage &art)
    {
        // A null image clears the box, since paintEvent then draws nothing.
        m_art = art;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_art.isNull())
            return;
        // Fits and centres the art: a 200x100 image in a 160x160 box becomes 160x80, drawn from x
        // 0, y 40.
        const QSize size = m_art.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_art);
    }

private:
    QImage m_art;
};

} // namespace

// Qt::Window makes this a separate top-level window that still has the main window as its parent.
ViewWindow::ViewWindow(CardViewer &viewer, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window)
    , m_viewer(viewer)
{
    setObjectName(QStringLiteral("view"));
    setWindowModality(Qt::NonModal);
    buildControls();
    // resetToDesign needs the controls that buildControls has just created.
    resetToDesign();
    resize(640, 420);

    // Each opening restores the design state before showing, then brings the window to the front
    // and gives it focus.
    connect(&viewer, &CardViewer::opened, this, [this] {
        resetToDesign();
        show();
        raise();
        activateWindow();
    });
    // loaded applies captions and control visibility and then the rows; changed redoes only the
    // rows.
    connect(&viewer, &CardViewer::loaded, this, &ViewWindow::applyLoad);
    connect(&viewer, &CardViewer::changed, this, &ViewWindow::applyRows);
    connect(&viewer, &CardViewer::selectionChanged, this, &ViewWindow::applySelection);
    connect(&viewer, &CardViewer::artChanged, this, &ViewWindow::applyArt);
    // When this window started the close, closeEvent is already closing it. Otherwise the viewer
    // closed on its own, and the window is only hidden.
    connect(&viewer, &CardViewer::closed, this, [this] {
        if (!m_closing)
            hide();
    });
}

void ViewWindow::buildControls()
{
    auto *list = named(new ViewList(this), "List2");
    list->dragText = [this] { return m_viewer.dragText(); };
    list->pressed = [this](Qt::MouseButton button, QPoint globalPos) {
        rowPressed(button, globalPos);
    };
    // m_list keeps the ViewList as a plain QListWidget; the two functions above are set through
    // the typed pointer first.
    m_list = list;
    // The list starts drags but never takes drops. The copy action keeps the list from removing
    // the dragged row itself.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);
    // Long names end in an ellipsis and show whole in the tool tip, whatever the width.
    m_list->setUniformItemSizes(true);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideRight);
    // With no horizontal scroll bar, long names are cut at the right rather than scrolled.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only changes made by the user reach the viewer, which is told the row and shown its card.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_syncing)
            return;
        m_viewer.selectRow(row);
        m_viewer.showRowCard(row);
    });
    // The hover preview asks the viewer for the card of the row under the mouse. A position below
    // the last row gives row -1 from indexAt.
    new CardPreviewHover(
        m_list->viewport(), *new CardPreviewView(m_viewer.programDir(), this),
        [this](QPoint pos) { return m_viewer.rowCard(m_list->indexAt(pos).row()); });

    m_count = named(new QLabel(this), "Label1");
    m_shuffle = named(new QCheckBox(this), "Check1");
    m_shuffleLabel = named(new QLabel(this), "Label4");
    // As the check box's buddy, the label gets its mnemonic. The event filter also makes a click
    // on the label toggle the box.
    m_shuffleLabel->setBuddy(m_shuffle);
    m_shuffleLabel->installEventFilter(this);
    // Guarded so that resetToDesign's setChecked(false) is not sent to the viewer as the user's
    // choice.
    connect(m_shuffle, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_syncing)
            m_viewer.setShuffleWhenDone(checked);
    });
    m_moveUp = named(new QPushButton(this), "Command1");
    m_moveDown = named(new QPushButton(this), "Command2");
    // The buttons call the viewer's slots directly; the rows come back through its changed signal.
    connect(m_moveUp, &QPushButton::clicked, &m_viewer, &CardViewer::moveUp);
    connect(m_moveDown, &QPushButton::clicked, &m_viewer, &CardViewer::moveDown);
    m_reorderNote = named(new QLabel(this), "Label3");
    m_reorderNote->setWordWrap(true);
    m_controlNote = named(new QLabel(this), "Label2");
    m_controlNote->setWordWrap(true);

    // The menu is also handed out through deckHandMenu(); both actions act through the viewer.
    m_menu = named(new QMenu(this), "DeckHandMenu");
    m_putIntoPlay = named(m_menu->addAction(QStringLiteral("Put into Play")), "PutIntoPlay");
    m_putIntoHand = named(m_menu->addAction(QStringLiteral("Put into Hand")), "PutintoHand");
    connect(m_putIntoPlay, &QAction::triggered, &m_viewer, [this] { m_viewer.putIntoPlay(); });
    connect(m_putIntoHand, &QAction::triggered, &m_viewer, &CardViewer::putIntoHand);

    // Left column: count, then the list taking all spare height, the shuffle row, the move buttons
    // and the two notes.
    auto *left = new QWidget(this);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_count);
    column->addWidget(m_list, 1);
    auto *shuffleRow = new QHBoxLayout;
    shuffleRow->addWidget(m_shuffle);
    shuffleRow->addWidget(m_shuffleLabel, 1);
    column->addLayout(shuffleRow);
    auto *moveRow = new QHBoxLayout;
    moveRow->addWidget(m_moveUp);
    moveRow->addWidget(m_moveDown);
    moveRow->addStretch();
    column->addLayout(moveRow);
    column->addWidget(m_reorderNote);
    column->addWidget(m_controlNote);

    // The card panel and the art share the card area equally. The area's resize events reach
    // eventFilter, which turns the layout.
    m_cardArea = new QWidget(this);
    m_cardArea->installEventFilter(this);
    m_cardLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_cardArea);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->addWidget(
        makeCardPanelView(m_cardArea, QStringLiteral("selectedcard"), m_viewer.panel()), 1);
    m_art = named(new ArtBox(m_cardArea), "cardArt");
    m_cardLayout->addWidget(m_art, 1);

    // Both sides of the splitter grow equally, and neither can be collapsed to nothing.
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(m_cardArea);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
}

// Restores every caption, shows every control and enables both actions, so nothing hidden by the
// last load carries over. m_syncing keeps the list clearing and the unchecking from reaching the
// viewer.
void ViewWindow::resetToDesign()
{
    m_syncing = true;
    setWindowTitle(DesignTitle);
    m_list->clear();
    m_count->setText(DesignCount);
    m_shuffle->setChecked(false);
    m_shuffleLabel->setText(ShuffleCaption);
    m_moveUp->setText(MoveUpCaption);
    m_moveDown->setText(MoveDownCaption);
    m_reorderNote->setText(ReorderNote);
    m_controlNote->setText(ControlNote);
    for (QWidget *control : {static_cast<QWidget *>(m_shuffle), static_cast<QWidget *>(m_moveUp),
                             static_cast<QWidget *>(m_moveDown)})
        control->setVisible(true);
    for (QLabel *note : {m_shuffleLabel, m_reorderNote, m_controlNote})
        note->setVisible(true);
    m_putIntoPlay->setEnabled(true);
    m_putIntoHand->setEnabled(true);
    // The static_cast holds because buildControls always creates m_art as an ArtBox.
    static_cast<ArtBox *>(m_art)->setArt(QImage());
    m_syncing = false;
}

// On the viewer's loaded signal, the "view" language captions replace the design text first. The
// viewer's control flags then decide what shows and what is enabled, and the rows come last.
void ViewWindow::applyLoad()
{
    applyLanguageCaptions(*this, m_viewer.languageName(), QStringLiteral("view"), LanguageKeys);
    const CardViewer::Controls &c = m_viewer.controls();
    // Each label or note is shown or hidden together with the control it explains.
    m_shuffle->setVisible(c.shuffleShown);
    m_shuffleLabel->setVisible(c.shuffleShown);
    m_moveUp->setVisible(c.reorderShown);
    m_moveDown->setVisible(c.reorderShown);
    m_reorderNote->setVisible(c.reorderShown);
    m_controlNote->setVisible(c.controlNoteShown);
    m_putIntoHand->setEnabled(c.putIntoHandEnabled);
    m_putIntoPlay->setEnabled(c.putIntoPlayEnabled);
    applyRows();
}

// An empty caption keeps the present title, whether that is the design title or an earlier
// caption.
void ViewWindow::applyRows()
{
    if (!m_viewer.caption().isEmpty())
        setWindowTitle(m_viewer.caption());
    // Clearing and refilling move the current row and emit currentRowChanged; m_syncing keeps
    // those steps from being sent back as selections.
    m_syncing = true;
    m_list->clear();
    for (const QString &row : m_viewer.rows()) {
        auto *item = new QListWidgetItem(row, m_list);
        // The tool tip holds the whole name, which elision may cut in the row.
        item->setToolTip(row);
    }
    // A selected row of -1 leaves the list with no current row.
    m_list->setCurrentRow(m_viewer.selectedRow());
    m_syncing = false;
    m_count->setText(m_viewer.countCaption());
}

// Mirrors a selection the viewer made itself without echoing it back.
void ViewWindow::applySelection(int row)
{
    m_syncing = true;
    m_list->setCurrentRow(row);
    m_syncing = false;
}

void ViewWindow::applyArt()
{
    static_cast<ArtBox *>(m_art)->setArt(m_viewer.art());
}

void ViewWindow::rowPressed(Qt::MouseButton button, QPoint globalPos)
{
    // Uses the viewer's selected row, which the press has already updated, not the row under the
    // mouse. Nothing happens with no selection or on an empty row.
    const int row = m_viewer.selectedRow();
    if (row < 0 || m_viewer.rows()[row].isEmpty())
        return;
    m_viewer.showRowCard(row);
    // Every button shows the card; only the right button opens the menu, with both actions made
    // visible first.
    if (button == Qt::RightButton) {
        m_putIntoPlay->setVisible(true);
        m_putIntoHand->setVisible(true);
        m_menu->popup(globalPos);
    }
}

// m_closing is set around close, so a closed signal the viewer sends during the call does not hide
// this window in the middle of closing.
void ViewWindow::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    m_viewer.close();
    m_closing = false;
    event->accept();
}

bool ViewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of the card area re-chooses the layout's direction; the event still goes on to the
    // base class.
    if (watched == m_cardArea && event->type() == QEvent::Resize)
        arrangeCard();
    // The caption beside the check box toggles it, as a check box's own text would.
    if (watched == m_shuffleLabel && event->type() == QEvent::MouseButtonRelease &&
        m_shuffle->isEnabled()) {
        // Consumes the release so the label does nothing more with it. A disabled box is not
        // toggled.
        m_shuffle->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ViewWindow::arrangeCard()
{
    // The picture stands beside the text where the card's area is wide, below it where narrow.
    const QBoxLayout::Direction direction = m_cardArea->width() >= m_cardArea->height()
                                                ? QBoxLayout::LeftToRight
                                                : QBoxLayout::TopToBottom;
    // Sets the direction only when it changes. A 300x200 area is laid out left to right, a 200x300
    // one top to bottom, and a square counts as wide.
    if (m_cardLayout->direction() != direction)
        m_cardLayout->setDirection(direction);
}

} // namespace tavlora
