#pragma once

#include "cards/card_panel.h"
#include "table/view_mode.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tavlora {

class ErrorReporter;
struct CardRecord;
struct TablePlay;

// The card viewer without its window: what it shows of the zone the table's view mode names, and
// its commands (take a card into the hand or onto the table, reorder the top of the pile, shuffle
// when done). It answers the table's requests viewerRequested and viewerRefreshRequested itself;
// the window `view` shows this state and turns clicks into these calls. Rows are "set name",
// counted from 0.
class CardViewer : public QObject {
    Q_OBJECT
public:
    // The viewer's menu items and its controls that come and go with the zone shown.
    struct Controls {
        bool shuffleShown = false;    // Check1 and Label4
        bool reorderShown = false;    // Command1, Command2 and Label3
        bool controlNoteShown = true; // Label2
        bool putIntoHandEnabled = true;
        bool putIntoPlayEnabled = true;
        friend bool operator==(const Controls &, const Controls &) = default;
    };

    // languageName is the language file's path as the settings give it, read at each load.
    CardViewer(TablePlay &play, const ErrorReporter &errors, const QString &languageName,
               QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    // The view mode the viewer was loaded on (kept while it shows, for the closing lines).
    const ViewMode &mode() const { return m_mode; }
    // The window caption the zone gives; empty while the window keeps its own.
    const QString &caption() const { return m_caption; }
    const QStringList &rows() const { return m_rows; }
    // Label1: "Number of Cards (" + rows + ")".
    QString countCaption() const;
    const Controls &controls() const { return m_controls; }
    const QString &languageName() const { return m_languageName; }

    bool shuffleWhenDone() const { return m_shuffleWhenDone; }
    void setShuffleWhenDone(bool shuffle) { m_shuffleWhenDone = shuffle; }
    // The selected row, -1 for none.
    int selectedRow() const { return m_selected; }
    // Selects a row; anything outside the rows selects none.
    void selectRow(int row);
    // The text a drag of the selected row carries: "view " + the row.
    QString dragText() const;

    // The clicked card's information and its art (null when the card has none).
    CardPanel &panel() { return m_panel; }
    const QImage &art() const { return m_art; }

    // The card a row stands for, as the set files describe it; none for a blank row or one
    // outside the rows.
    std::optional<CardRecord> rowCard(int row) const;
    // Where the cards' pictures are read from.
    const QString &programDir() const;

    // The zone of a row: split at the first blank into set code and name.
    static std::pair<QString, QString> splitRow(const QString &row);

public slots:
    // Opens on the table's view mode, closing first (with its closing lines) if it shows: the
    // window comes back in its design state and the zone is loaded.
    void open();
    // Shows the table's view mode: opens when closed; when open, loads it anew in the window as it
    // is (no closing lines, what was ticked stays ticked).
    void show();
    // Loads the zone again while the viewer is open; nothing when it is closed.
    void refresh();
    // The opponent's graveyard as it came over the wire ("<" + set + " " + name, repeated): opens
    // the viewer on "OppTrash" with one row per non-empty piece.
    void showOpponentGraveyard(const QString &list);
    // Shows the row's card in the panel and its art (a blank row shows nothing).
    void showRowCard(int row);
    // Put into Hand and Put into Play on the selected row; also what a drop of the drag text on
    // the hand list or the table runs. Face down is asked for by the table's drop.
    void putIntoHand();
    void putIntoPlay(bool faceDown = false);
    // Moves the selected card one place up or down the top of the pile, and the selection with
    // it; the first move of a viewing is announced.
    void moveUp();
    void moveDown();
    // The window closes: the closing line, the shuffle when asked for, the table's view mode
    // emptied.
    void close();

signals:
    // The window is to come back in its design state and show.
    void opened();
    // The zone was loaded (at opening and on each refresh): language captions, caption, controls
    // and rows are to be applied.
    void loaded();
    // Rows or caption changed by a command.
    void changed();
    void selectionChanged(int row);
    void artChanged();
    void closed();

private:
    // anew: the zone was asked for (rather than changed while it shows).
    void load(bool anew);
    // The rows of the top of the pile: the top `count` cards, or with count -1 the cards of the
    // top that the view may still show.
    void loadTopOfPile(int count);
    void closeShown(bool emptyViewMode);
    void setRows(const QStringList &rows);
    // The row no longer stands for an entry: told, and the command stops.
    void notFound() const;
    QStringList liveRows(const QVector<CardRecord> &cards) const;
    // The entry of the graveyard or fusion deck a row stands for: the first with its set and
    // name; 0 when none.
    int entryOfRow(bool graveyard, int row) const;
    // In the pile's modes: row r still shows pile entry r + 1.
    bool pileShowsRow(int row) const;
    bool deckMode() const;
    bool viewTopMode() const;
    void putOnTable(CardRecord card, bool faceDown);
    void swapRows(int upper);

    TablePlay &m_play;
    const ErrorReporter &m_errors;
    const QString &m_languageName;
    bool m_open = false;
    ViewMode m_mode;
    QString m_caption;
    QStringList m_rows;
    Controls m_controls;
    bool m_shuffleWhenDone = false;
    bool m_reorderAnnounced = false;
    // The table numbers of the pile's cards below the top view's rows at its last load.
    QSet<int> m_keptHidden;
    int m_selected = -1;
    CardPanel m_panel;
    QImage m_art;
};

} // namespace tavlora
