/*
 * Builds and drives the deck maker window: a search filter, a result grid, the chosen card with
 * its art, the deck list with its counts, and the restricted list. The widgets hold no deck state
 * of their own; the grid shows the DeckEditor's results model, the list box mirrors
 * DeckList::entries() through entriesChanged, and the count labels copy the DeckList label texts
 * through countsChanged. Buttons, double clicks and Enter keys call into the editor, DeckList or
 * the legality functions, which change the list and so refresh the window through those signals.
 * load must run once before the window is shown; applyLock keeps the controls' enabled state in
 * step with the editor's lock and search-busy flags.
 */
#include "deck_maker_window.h"

#include "base/language_captions_view.h"
#include "base/notifier.h"
#include "base/settings.h"
#include "cards/card_panel_view.h"
#include "decks/legality.h"
#include "decks/restricted_list.h"
#include "table/table_geometry.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlora {

namespace {

// Design sizes below are written in twips and divided by this to get pixels.
constexpr int TwipsPerPixel = Twips::PerDesignPixel;

// The captions the language file's section "deckmaker" replaces.
constexpr LanguageCaption LanguageKeys[] = {
    {"label10", "Label10"},     {"label11", "Label11"},     {"label12", "Label12"},
    {"frame1", "Frame1"},       {"label2", "Label2"},       {"label3", "Label3"},
    {"label9", "Label9"},       {"title", nullptr},         {"label4", "Label4"},
    {"command9", "Command9"},   {"command1", "Command1"},   {"command2", "Command2"},
    {"command11", "Command11"}, {"command10", "Command10"}, {"command7", "Command7"},
    {"command5", "Command5"},   {"command6", "Command6"},   {"command8", "Command8"},
    {"label7", "Label7"},       {"command4", "Command4"},   {"command3", "Command3"},
    {"label8", "Label8"},
};

// The object name is what LanguageKeys pairs with a language-file key, so each widget with a
// caption gets the name listed there.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QLabel(caption, parent), name);
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), name);
}

// A comparison choice box for a number filter, starting on its first choice.
QComboBox *operatorList(QWidget *parent, const char *name)
{
    auto *list = named(new QComboBox(parent), name);
    list->addItems(comparisonChoices());
    list->setCurrentIndex(0);
    return list;
}

// The card's art: square as designed, and as large as the space the window gives it, so the art
// grows with the window instead of leaving the panels around it to stretch empty.
class ArtBox : public QLabel {
public:
    // The designed art size in pixels, used as both the preferred and the smallest size of the
    // box.
    static constexpr int DesignedSide = 2055 / TwipsPerPixel;

    explicit ArtBox(QWidget *parent)
        : QLabel(parent)
    {
        // Expanding lets the layout hand the box any spare room, which paintEvent fills with a
        // larger square.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {DesignedSide, DesignedSide}; }
    // The layout never squeezes the art below its designed square.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The largest centred square that fits: in a 300 by 200 box the side is 200 and the square
        // starts at (50, 0).
        const int side = std::min(width(), height());
        const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
        QPainter painter(this);
        // A null pixmap draws only the frame, so an empty square shows where the art goes.
        if (!pixmap().isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(square, pixmap());
        }
        painter.setPen(palette().color(QPalette::WindowText));
        // adjusted(0, 0, -1, -1) keeps the frame's right and bottom edges inside the square.
        painter.drawRect(square.adjusted(0, 0, -1, -1));
    }
};

// Wide enough for the longest line of the text, so that no name breaks at its narrowest.
int widthForLines(const QPlainTextEdit &box)
{
    // Splits on bare line feeds; the restricted list text has its CR LF turned into line feeds
    // before it is set.
    int widest = 0;
    const QStringList lines = box.toPlainText().split(u'\n');
    for (const QString &line : lines)
        widest = std::max(widest, box.fontMetrics().horizontalAdvance(line));
    // Room beside the text: the document margin on both sides, the frame on both sides and the
    // cursor width.
    const int margins = 2 * int(std::ceil(box.document()->documentMargin())) +
                        2 * box.frameWidth() + box.cursorWidth();
    // The scroll bar width is added even when it is hidden, so showing it later does not wrap any
    // line.
    return widest + margins + box.verticalScrollBar()->sizeHint().width();
}

bool isEnterKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Both the main Return key and the keypad Enter are taken.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

DeckMakerWindow::DeckMakerWindow(DeckEditor &editor, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window)
    , m_editor(editor)
    , m_title(DeckEditor::Title)
{
    setObjectName(QStringLiteral("DeckMaker"));
    setWindowTitle(m_title);
    buildControls();

    DeckList &list = m_editor.deckList();
    // The window redraws only on these signals; it never edits the list box or labels itself.
    connect(&list, &DeckList::entriesChanged, this, &DeckMakerWindow::refreshDeckList);
    connect(&list, &DeckList::countsChanged, this, &DeckMakerWindow::refreshCounts);
    connect(&m_editor, &DeckEditor::searchBusyChanged, this, &DeckMakerWindow::applyLock);
    connect(&m_editor, &DeckEditor::artCleared, m_picture, &QLabel::clear);
    // On leaving the lock the title goes back to the editor's default, then applyLock resets title
    // and controls.
    connect(&m_editor, &DeckEditor::lockedChanged, this, [this](bool locked) {
        if (!locked)
            m_title = DeckEditor::Title; // whatever title the language file gave
        applyLock();
    });
    // The list may already hold entries when the window is made, so both views are filled once
    // now.
    refreshDeckList();
    refreshCounts();
}

DeckMakerWindow::~DeckMakerWindow()
{
    // The card box shows the editor's document and the grid its model; both go with the editor,
    // which as a member dies before QWidget deletes the children. Delete the children first.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

void DeckMakerWindow::buildControls()
{
    // Five grid columns: filter and results, card, move buttons, deck list, restricted list.
    auto *top = new QGridLayout(this);

    // The search filter.
    m_frame1 = named(new QGroupBox(QStringLiteral("Card Search Filter"), this), "Frame1");
    auto *filter = new QGridLayout(m_frame1);
    m_combo1 = named(new QComboBox(m_frame1), "Combo1");
    m_nameContains = named(new QLineEdit(m_frame1), "NameContains");
    m_typeIcon = named(new QComboBox(m_frame1), "TypeIcon");
    m_typeIcon->addItems(typeIconChoices());
    m_typeIcon->setCurrentIndex(0);
    m_levelSearch = named(new QLineEdit(m_frame1), "LevelSearch");
    m_combo2 = operatorList(m_frame1, "Combo2");
    m_atkSearch = named(new QLineEdit(m_frame1), "AtkSearch");
    m_combo4 = operatorList(m_frame1, "Combo4");
    m_defSearch = named(new QLineEdit(m_frame1), "DefSearch");
    m_combo5 = operatorList(m_frame1, "Combo5");
    m_search = button(m_frame1, "Command11", QStringLiteral("Search"));
    filter->addWidget(label(m_frame1, "Label2", QStringLiteral("Show cards from:")), 0, 0);
    filter->addWidget(m_combo1, 0, 1, 1, 2);
    filter->addWidget(label(m_frame1, "Label3", QStringLiteral("Name Contains:")), 1, 0);
    filter->addWidget(m_nameContains, 1, 1, 1, 2);
    filter->addWidget(label(m_frame1, "Label9", QStringLiteral("Type/Icon:")), 2, 0);
    filter->addWidget(m_typeIcon, 2, 1, 1, 2);
    filter->addWidget(label(m_frame1, "Label10", QStringLiteral("Level")), 3, 0);
    filter->addWidget(m_combo2, 3, 1);
    filter->addWidget(m_levelSearch, 3, 2);
    filter->addWidget(label(m_frame1, "Label11", QStringLiteral("ATK")), 4, 0);
    filter->addWidget(m_combo4, 4, 1);
    filter->addWidget(m_atkSearch, 4, 2);
    filter->addWidget(label(m_frame1, "Label12", QStringLiteral("DEF")), 5, 0);
    filter->addWidget(m_combo5, 5, 1);
    filter->addWidget(m_defSearch, 5, 2);
    filter->addWidget(m_search, 6, 0, 1, 3);
    top->addWidget(m_frame1, 0, 0);

    // The result grid: one model reset per search, fixed row heights, so tens of thousands of
    // rows are laid out without measuring each one.
    m_grid = named(new QTableView(this), "Grid");
    // The grid shows the editor's model, so a search in the editor fills it without this window's
    // help.
    m_grid->setModel(&m_editor.results());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height from the font, plus a small margin, for every row.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The first column is narrower than a header section may be by default.
    m_grid->horizontalHeader()->setMinimumSectionSize(75 / TwipsPerPixel);
    m_grid->setColumnWidth(0, 75 / TwipsPerPixel);
    m_grid->setColumnWidth(SearchResultsModel::SetColumn, 500 / TwipsPerPixel); // see fitSetColumn
    m_grid->setColumnWidth(SearchResultsModel::NameColumn, 1850 / TwipsPerPixel);
    // The filter turns Enter on the grid into "Add" (see eventFilter).
    m_grid->installEventFilter(this);
    top->addWidget(m_grid, 1, 0, 2, 1);

    // The card.
    m_selectedCard = makeCardPanelView(this, QStringLiteral("selectedcard"), m_editor.panel());
    m_picture = named(new ArtBox(this), "Picture1");
    auto *card = new QVBoxLayout;
    // Equal stretch: the text and the art share the column's height half and half.
    card->addWidget(m_selectedCard, 1);
    card->addWidget(m_picture, 1);
    top->addLayout(card, 0, 1, 3, 1);

    // The buttons between the card and the deck list.
    m_addMain = button(this, "Command3", QStringLiteral("<-- Add"));
    m_deleteMain = button(this, "Command4", QStringLiteral("Delete -->"));
    m_toSide = button(this, "Command10", QStringLiteral("Move to Side Deck"));
    m_toDeck = button(this, "Command9", QStringLiteral("Move to Deck"));
    m_addSide = button(this, "Command6", QStringLiteral("<-- Add"));
    m_deleteSide = button(this, "Command8", QStringLiteral("Delete -->"));
    auto *moves = new QVBoxLayout;
    moves->addWidget(label(this, "Label8", QStringLiteral("Deck")));
    moves->addWidget(m_addMain);
    moves->addWidget(m_deleteMain);
    moves->addStretch();
    moves->addWidget(m_toSide);
    moves->addWidget(m_toDeck);
    moves->addStretch();
    moves->addWidget(label(this, "Label7", QStringLiteral("Side Deck")));
    moves->addWidget(m_addSide);
    moves->addWidget(m_deleteSide);
    top->addLayout(moves, 0, 2, 3, 1);

    // The deck list and its counts.
    m_list = named(new QListWidget(this), "List1");
    // The filter turns Enter on the list into "Delete -->" (see eventFilter).
    m_list->installEventFilter(this);
    m_deckCount = label(this, "Label1", QStringLiteral("Deck (0)"));
    m_fusionCount = label(this, "Label5", QStringLiteral("Fusion (0)"));
    m_sideCount = label(this, "Label6", QStringLiteral("Side Deck (0)"));
    auto *counts = new QHBoxLayout;
    counts->addWidget(m_deckCount);
    counts->addWidget(m_fusionCount);
    counts->addWidget(m_sideCount);
    m_clearAll = button(this, "Command7", QStringLiteral("Clear All"));
    m_loadDeck = button(this, "Command1", QStringLiteral("Load Deck"));
    m_saveDeck = button(this, "Command2", QStringLiteral("Save Deck"));
    m_useDeck = button(this, "Command5", QStringLiteral("Use this deck."));
    auto *files = new QHBoxLayout;
    files->addWidget(m_clearAll);
    files->addWidget(m_loadDeck);
    files->addWidget(m_saveDeck);
    auto *deck = new QVBoxLayout;
    deck->addLayout(counts);
    deck->addWidget(m_list, 1);
    deck->addLayout(files);
    deck->addWidget(m_useDeck);
    top->addLayout(deck, 0, 3, 3, 1);

    // The restricted list and the note on fusion cards.
    m_text1 = named(new QPlainTextEdit(this), "Text1");
    m_text1->setReadOnly(true);
    // Line feeds only, so widthForLines splits the same lines that are shown.
    m_text1->setPlainText(QString(restrictedListText()).replace(QStringLiteral("\r\n"), "\n"));
    // Fixed at the widest line, so the list is never wider or narrower than its text.
    m_text1->setFixedWidth(widthForLines(*m_text1));
    auto *note = label(this, "Label4",
                       QStringLiteral("Note: Add fusion cards to the deck as normal cards. The "
                                      "game will seperate them to the fusion deck automaticly."));
    note->setWordWrap(true);
    auto *info = new QVBoxLayout;
    info->addWidget(m_text1, 1);
    info->addWidget(note);
    top->addLayout(info, 0, 4, 3, 1);
    // The grid, the card and the deck list share the room a larger window gives.
    top->setColumnStretch(0, 3);
    top->setColumnStretch(1, 2);
    top->setColumnStretch(3, 2);
    // Only the middle row grows, which is the row the result grid spans beyond the filter.
    top->setRowStretch(1, 1);

    // The set files, as the hidden file list holds them.
    m_file1 = named(new QListWidget(this), "File1");
    // Never shown; it keeps the set file names listed by load.
    m_file1->hide();

    // activated fires only on a choice by the user, not when load fills and selects the box, so
    // load runs its own search.
    connect(m_combo1, &QComboBox::activated, this, &DeckMakerWindow::runSearch);
    connect(m_search, &QPushButton::clicked, this, &DeckMakerWindow::searchButton);
    // Choices that carry no level, ATK or DEF empty the three number boxes.
    connect(m_typeIcon, &QComboBox::currentIndexChanged, this, [this] {
        if (!typeIconKeepsNumbers(m_typeIcon->currentText())) {
            m_levelSearch->clear();
            m_atkSearch->clear();
            m_defSearch->clear();
        }
    });
    // A click on the row or entry already selected shows its card again when the panel has
    // since shown another.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showResult(current.row()); });
    // A click on the current row does not change it, so the card is shown again only when the
    // panel has moved on.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.row() != m_shownResult)
            showResult(index.row());
    });
    // Double-clicking a result adds a copy to the main part.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { addCopyTo(DeckSide::Main); });
    connect(m_list, &QListWidget::currentRowChanged, this, &DeckMakerWindow::showEntry);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row != m_shownEntry)
            showEntry(row);
    });
    // m_combo1 is disabled only by the lock, so a locked list ignores double clicks.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_combo1->isEnabled())
            deleteCopy();
    });
    connect(m_addMain, &QPushButton::clicked, this, [this] { addCopyTo(DeckSide::Main); });
    connect(m_addSide, &QPushButton::clicked, this, [this] { addCopyTo(DeckSide::Side); });
    connect(m_deleteMain, &QPushButton::clicked, this, &DeckMakerWindow::deleteCopy);
    connect(m_deleteSide, &QPushButton::clicked, this, &DeckMakerWindow::deleteCopy);
    connect(m_toSide, &QPushButton::clicked, this, [this] { moveCopyTo(DeckSide::Side); });
    connect(m_toDeck, &QPushButton::clicked, this, [this] { moveCopyTo(DeckSide::Main); });
    connect(m_clearAll, &QPushButton::clicked, this, &DeckMakerWindow::clearAll);
    connect(m_loadDeck, &QPushButton::clicked, this, &DeckMakerWindow::loadDeck);
    connect(m_saveDeck, &QPushButton::clicked, this, &DeckMakerWindow::saveDeck);
    connect(m_useDeck, &QPushButton::clicked, this, &DeckMakerWindow::useThisDeck);
}

bool DeckMakerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is consumed on both watched widgets, even when the list is locked and nothing is
    // deleted.
    if (isEnterKey(event)) {
        if (watched == m_grid) {
            addCopyTo(DeckSide::Main);
            return true;
        }
        if (watched == m_list) {
            if (m_combo1->isEnabled())
                deleteCopy();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeckMakerWindow::applyLanguage()
{
    // Nothing changes when the language file gives no "deckmaker" captions.
    if (!applyLanguageCaptions(*this, m_editor.languageName(), QStringLiteral("deckmaker"),
                               LanguageKeys))
        return;
    m_title = windowTitle(); // the lock puts it back on leaving
    applyLock();
}

bool DeckMakerWindow::load(bool whileConnected)
{
    // Only the first call does any work; later calls report success at once.
    if (m_loaded)
        return true;
    applyLanguage();
    // Refused while an opponent is connected, unless the caller opens it on purpose while
    // connected; nothing is marked loaded then, so a later call tries again.
    if (!whileConnected && m_editor.opponentConnected())
        return false;
    // Marked before the sets are listed, so a set listing that failed is not tried again.
    m_loaded = true;

    switch (m_editor.listSets()) {
    case DeckEditor::SetListing::NoSets:
        // Without sets no last deck is restored either.
        return true;
    case DeckEditor::SetListing::Listed:
        // The hidden file list holds each set's file name: lower case plus ".ptcg".
        for (const QString &item : m_editor.setItems())
            m_file1->addItem(item.toLower() + QStringLiteral(".ptcg"));
        // The "All" choice comes first and is selected for the first search.
        m_combo1->addItem(SearchText::All);
        m_combo1->addItems(m_editor.setItems());
        m_combo1->setCurrentIndex(0);
        // Sized before the first search so the set codes fit from the start.
        fitSetColumn();
        runSearch();
        break;
    case DeckEditor::SetListing::NotListed:
        break;
    }
    // Reached after a listing or a NotListed result; the last deck is loaded whether or not sets
    // were listed.
    m_editor.deckList().restoreLastDeck(m_editor.services());
    return true;
}

void DeckMakerWindow::fitSetColumn()
{
    // Every set code whole, measured as the grid's cells draw it, and the header above them.
    QStyleOptionViewItem cell;
    // The style option is filled as the grid's own cells would be, so the measured width is the
    // drawn width.
    cell.initFrom(m_grid);
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.font = m_grid->font();
    // Starts from the header's width so the column title also fits.
    int width = m_grid->horizontalHeader()->sectionSizeHint(SearchResultsModel::SetColumn);
    for (const QString &item : m_editor.setItems()) {
        // Measured in upper case, as the grid draws the codes.
        cell.text = item.toUpper();
        width =
            std::max(width, m_grid->style()
                                ->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), m_grid)
                                .width());
    }
    // One more pixel for the grid line between cells when grid lines are drawn.
    m_grid->setColumnWidth(SearchResultsModel::SetColumn, width + (m_grid->showGrid() ? 1 : 0));
}

void DeckMakerWindow::showEditor()
{
    // A refused load leaves the window hidden.
    if (!load(false))
        return;
    show();
    raise();
    activateWindow();
}

void DeckMakerWindow::openFromMenu()
{
    // An empty text means the editor may be opened; any other text is shown and the window stays
    // closed.
    const QString refusal = m_editor.menuOpeningRefusal();
    if (!refusal.isEmpty()) {
        m_editor.services().notifier.ShowMessage(refusal);
        return;
    }
    showEditor();
}

void DeckMakerWindow::showLocked()
{
    // The soft reset keeps the connection: the editor opens although an opponent is connected.
    load(true);
    // The editor's lock changes first; lockedChanged then runs applyLock again.
    setLocked(true);
    // The editor may have been locked before this window was made (a duel begun from the command
    // line never showed it), so no change of lock tells it.
    applyLock();
    show();
    raise();
    activateWindow();
}

void DeckMakerWindow::setLocked(bool locked)
{
    // The window reacts to the change through the editor's lockedChanged signal, not here.
    m_editor.setLocked(locked);
}

void DeckMakerWindow::applyLock()
{
    const bool locked = m_editor.locked();
    const bool busy = m_editor.searchBusy();
    // The lock shows its own title; m_title keeps the one to return to.
    setWindowTitle(locked ? DeckEditor::LockedTitle : m_title);
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_loadDeck, m_saveDeck, m_addMain, m_addSide, m_deleteMain, m_deleteSide, m_clearAll,
             m_combo1, m_nameContains, m_levelSearch, m_atkSearch, m_defSearch, m_combo2, m_combo4,
             m_combo5, m_typeIcon})
        control->setEnabled(!locked);
    // Search and grid are also off while a search is running, so neither a second search nor a
    // result pick can start.
    m_search->setEnabled(!locked && !busy);
    m_grid->setEnabled(!locked && !busy);
}

SearchFilters DeckMakerWindow::filtersFromControls() const
{
    SearchFilters filters;
    filters.nameContains = m_nameContains->text();
    filters.typeIcon = m_typeIcon->currentText();
    filters.level = m_levelSearch->text();
    filters.atk = m_atkSearch->text();
    filters.def = m_defSearch->text();
    filters.levelOp = m_combo2->currentText();
    filters.atkOp = m_combo4->currentText();
    filters.defOp = m_combo5->currentText();
    return filters;
}

void DeckMakerWindow::runSearch()
{
    // A locked editor does not search.
    if (!m_combo1->isEnabled())
        return;
    SearchFilters filters = filtersFromControls();
    // The rows are filled anew and the panel tells how the search went.
    m_shownResult = -1;
    m_shownEntry = -1;
    // On a failed reload the number boxes keep their text.
    if (!m_editor.ReloadSet(m_combo1->currentText(), filters))
        return;
    // A "Trap"-like choice empties the number boxes as the search goes.
    for (auto [box, text] :
         {std::pair{m_levelSearch, filters.level}, std::pair{m_atkSearch, filters.atk},
          std::pair{m_defSearch, filters.def}}) {
        // Each box whose filter value is empty after ReloadSet is cleared; the others keep what
        // the user typed.
        if (text.isEmpty())
            box->clear();
    }
}

void DeckMakerWindow::searchButton()
{
    // The panel says the search is running before it starts.
    m_editor.panel().setPlainText(SearchText::Searching);
    m_search->setEnabled(false);
    runSearch();
    // applyLock turns the button back on, unless the editor still reports the search as busy.
    applyLock();
}

void DeckMakerWindow::showResult(int row)
{
    // Clicks during a search are ignored, and m_shownResult keeps the row shown before.
    if (m_editor.searchBusy())
        return;
    m_shownResult = row;
    // The entry shown before is forgotten, so clicking it again shows its card.
    m_shownEntry = -1;
    showArt(m_editor.chooseResult(row));
}

void DeckMakerWindow::showEntry(int row)
{
    m_shownResult = -1;
    m_shownEntry = row;
    // The result shown before is forgotten, so clicking it again shows its card.
    showArt(m_editor.chooseEntry(row));
}

void DeckMakerWindow::showArt(const QImage &art)
{
    // A null image keeps the art shown before; only the editor's artCleared signal empties the
    // box.
    if (!art.isNull())
        m_picture->setPixmap(QPixmap::fromImage(art));
}

void DeckMakerWindow::refreshDeckList()
{
    const QStringList &entries = m_editor.deckList().entries();
    // Read before the list is cleared, which resets the current row.
    const int row = m_list->currentRow();
    m_shownEntry = -1; // the rows may hold other entries now
    const bool sameSize = m_list->count() == entries.size();
    {
        // Blocked, so clearing and refilling does not fire currentRowChanged and show a card for
        // each row change.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        m_list->addItems(entries);
        // A changed entry stays selected, so repeated clicks work on it; after an entry was
        // added or removed the rows moved, and nothing is selected.
        m_list->setCurrentRow(sameSize ? row : -1);
    }
}

void DeckMakerWindow::refreshCounts()
{
    const DeckList &list = m_editor.deckList();
    // The texts come as DeckList made them, either by setCounts or by clearAll.
    m_deckCount->setText(list.deckLabel);
    m_fusionCount->setText(list.fusionLabel);
    m_sideCount->setText(list.sideDeckLabel);
}

int DeckMakerWindow::selectedResultRow() const
{
    const QModelIndex current = m_grid->selectionModel()->currentIndex();
    // -1 when no row is current.
    return current.isValid() ? current.row() : -1;
}

qsizetype DeckMakerWindow::selectedEntry() const
{
    // -1 when no entry is selected; DeckList's range checks then leave the list unchanged.
    return m_list->currentRow();
}

void DeckMakerWindow::addCopyTo(DeckSide side)
{
    const int row = selectedResultRow();
    const SearchResultsModel &results = m_editor.results();
    // The set and name of the selected result go to the copy-limited addCopy, which decides
    // whether a copy may be added.
    addCopy(m_editor.services(), m_editor.deckList(), results.setAt(row), results.nameAt(row),
            side);
}

void DeckMakerWindow::deleteCopy()
{
    // Takes one copy and recounts; with no valid selection nothing changes and no recount runs.
    m_editor.deckList().deleteCopy(m_editor.services(), selectedEntry());
}

void DeckMakerWindow::moveCopyTo(DeckSide side)
{
    // The current set choice goes along with the move.
    moveCopy(m_editor.services(), m_editor.deckList(), selectedEntry(), side,
             m_combo1->currentText());
}

void DeckMakerWindow::clearAll()
{
    // Nothing is cleared unless the user answers Yes.
    if (m_editor.services().notifier.askYesNo(
            QStringLiteral("Are you sure you want to clear your deck?")))
        m_editor.deckList().clearAll();
}

void DeckMakerWindow::loadDeck()
{
    // The dialog opens in the program folder's "decks" folder and offers "*.dek" files.
    const QString file = m_editor.services().notifier.prompt().openFileName(
        QStringLiteral("Load Deck"), m_editor.services().programDir + QStringLiteral("/decks"),
        QStringLiteral("*.dek"));
    // A cancelled dialog gives an empty name and nothing changes.
    if (file.isEmpty())
        return;
    DeckList &list = m_editor.deckList();
    list.LoadDeck(m_editor.services(), file);
    // LoadDeck leaves CurrentDeckPath alone, so the chosen path is recorded here and saved to
    // "lastdeck", whatever LoadDeck returned.
    list.setCurrentDeckPath(m_editor.services(), file);
}

void DeckMakerWindow::saveDeck()
{
    // The dialog starts where the editor says, and saving goes through the editor rather than
    // DeckList directly.
    const QString file = m_editor.services().notifier.prompt().saveFileName(
        QStringLiteral("Save Deck"), m_editor.saveDialogStart(), QStringLiteral("*.dek"));
    if (!file.isEmpty())
        m_editor.saveDeckTo(file);
}

void DeckMakerWindow::useThisDeck()
{
    // Hiding this window is the editor step run once the deck is in play.
    const UseDeckOutcome outcome = m_editor.useThisDeck([this] { hide(); });
    // The settings window is asked for only after a load that found no user name.
    if (outcome.loaded && outcome.load.openSettings)
        emit settingsWindowRequested();
}

} // namespace tavlora
