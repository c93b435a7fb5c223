#pragma once

#include "decks/deck_editor.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTextEdit;

namespace tavlora {

// DeckMaker, "Deck Shop": the card search, the deck list and taking a deck into play. A
// top-level window that is hidden, never closed, once a deck is in play, so it keeps its deck
// list and its mode. Thin: the state and the rules are the DeckEditor's and the DeckList's.
class DeckMakerWindow : public QWidget {
    Q_OBJECT
public:
    // The editor's state is the program's; the window shows it.
    explicit DeckMakerWindow(DeckEditor &editor, QWidget *mainWindow = nullptr);
    ~DeckMakerWindow() override;

    DeckEditor &editor() { return m_editor; }

    // Start-up and the update window's closing: the editor opens (loaded on first use).
    void showEditor();
    // File ▸ Deck: refused while connected to an opponent and after the table was used alone;
    // otherwise the editor opens.
    void openFromMenu();
    // The soft reset: the editor opens in the locked mode.
    void showLocked();
    // Enters or leaves the locked mode without showing the window.
    void setLocked(bool locked);
    bool isLocked() const { return m_editor.locked(); }

signals:
    // The deck is in play but the user has no name yet: open the settings window.
    void settingsWindowRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // The opening: language keys, then (unless connected to an opponent) the set list with a
    // first search and the last deck. Runs once; false when the window must stay closed.
    bool load(bool whileConnected);
    void applyLanguage();
    void applyLock();
    // Sizes the Set column to the widest set code of the set list.
    void fitSetColumn();

    SearchFilters filtersFromControls() const;
    void runSearch();
    void searchButton();
    void showArt(const QImage &art);
    void showResult(int row);
    void showEntry(int row);
    void refreshDeckList();
    void refreshCounts();

    int selectedResultRow() const;
    qsizetype selectedEntry() const;
    void addCopyTo(DeckSide side);
    void deleteCopy();
    void moveCopyTo(DeckSide side);
    void clearAll();
    void loadDeck();
    void saveDeck();
    void useThisDeck();

    DeckEditor &m_editor;
    bool m_loaded = false;
    QString m_title;
    // The result row or deck-list row whose card the panel shows, or -1.
    int m_shownResult = -1;
    int m_shownEntry = -1;

    QGroupBox *m_frame1 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QLineEdit *m_nameContains = nullptr;
    QComboBox *m_typeIcon = nullptr;
    QLineEdit *m_levelSearch = nullptr;
    QComboBox *m_combo2 = nullptr;
    QLineEdit *m_atkSearch = nullptr;
    QComboBox *m_combo4 = nullptr;
    QLineEdit *m_defSearch = nullptr;
    QComboBox *m_combo5 = nullptr;
    QPushButton *m_search = nullptr;
    QTableView *m_grid = nullptr;
    QTextEdit *m_selectedCard = nullptr;
    QLabel *m_picture = nullptr;
    QListWidget *m_list = nullptr;
    QListWidget *m_file1 = nullptr;
    QLabel *m_deckCount = nullptr;
    QLabel *m_fusionCount = nullptr;
    QLabel *m_sideCount = nullptr;
    QPushButton *m_addMain = nullptr;
    QPushButton *m_deleteMain = nullptr;
    QPushButton *m_addSide = nullptr;
    QPushButton *m_deleteSide = nullptr;
    QPushButton *m_toSide = nullptr;
    QPushButton *m_toDeck = nullptr;
    QPushButton *m_clearAll = nullptr;
    QPushButton *m_loadDeck = nullptr;
    QPushButton *m_saveDeck = nullptr;
    QPushButton *m_useDeck = nullptr;
    QPlainTextEdit *m_text1 = nullptr;
};

} // namespace tavlora
