#include "card_viewer.h"

#include "base/duel_state.h"
#include "base/error_report.h"
#include "base/local_user.h"
#include "base/notifier.h"
#include "cards/card_database.h"
#include "cards/card_picture.h"
#include "table/deck_actions.h"
#include "table/move_actions.h"
#include "table/play_actions.h"
#include "table/table_play.h"
#include "table/table_requests.h"
#include "table/table_state.h"
#include "textio/file_util.h"

#include <limits>

namespace tavlora {

namespace {

using Shown = ViewMode::Zone;

const QString PutIntoPlayFunction = QStringLiteral("view_PutIntoPlay_Click");
const QString OutOfCards = QStringLiteral(" is out of cards");

QString rowOf(const CardRecord &card)
{
    return card.set + u' ' + card.name;
}

void markTaken(Zone &zone, int entry)
{
    zone.modify(entry, [](CardRecord &card) { card.name = CardNames::Drawn; });
}

// A card taken out of the graveyard leaves no entry behind, so however often cards come and go
// the graveyard holds only its cards and never fills. The fusion deck keeps its used entries:
// a fusion card that returns takes one again, so it never grows.
void takeOut(Zone &zone, bool graveyard, int entry)
{
    if (graveyard)
        zone.removeAt(entry);
    else
        markTaken(zone, entry);
}

// A card without a table number of its own could not be shown on the table.
bool hasTableNumber(const CardRecord &card)
{
    return card.tableNo >= 1 && card.tableNo <= TableGeometry::MaxTableNo;
}

void takeIntoHand(TableState &table, CardRecord card)
{
    card.faceDown = false;
    card.horizontal = false;
    table.HandCards().append(card);
}

} // namespace

CardViewer::CardViewer(TablePlay &play, const ErrorReporter &errors, const QString &languageName,
                       QObject *parent)
    : QObject(parent)
    , m_play(play)
    , m_errors(errors)
    , m_languageName(languageName)
{
    connect(&play.requests, &TableRequests::viewerCloseRequested, this, &CardViewer::close);
    connect(&play.requests, &TableRequests::viewerRequested, this, &CardViewer::show);
    connect(&play.requests, &TableRequests::viewerRefreshRequested, this, &CardViewer::refresh);
}

QString CardViewer::countCaption() const
{
    return QStringLiteral("Number of Cards (%1)").arg(m_rows.size());
}

void CardViewer::selectRow(int row)
{
    const int selected = row >= 0 && row < m_rows.size() ? row : -1;
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectionChanged(m_selected);
}

QString CardViewer::dragText() const
{
    return QStringLiteral("view ") + (m_selected >= 0 ? m_rows[m_selected] : QString());
}

std::pair<QString, QString> CardViewer::splitRow(const QString &row)
{
    const qsizetype blank = row.indexOf(u' ');
    if (blank < 0)
        return {row, QString()};
    return {row.left(blank), row.mid(blank + 1)};
}

void CardViewer::open()
{
    if (m_open)
        closeShown(false);
    m_open = true;
    // Every opening starts from the window's design state.
    m_caption.clear();
    m_shuffleWhenDone = false;
    m_selected = -1;
    m_panel.clear();
    m_art = QImage();
    emit opened();
    load(true);
}

void CardViewer::show()
{
    if (m_open)
        load(true);
    else
        open();
}

void CardViewer::refresh()
{
    // The opponent's graveyard came over the wire; there is nothing here to load it from again.
    if (m_open && m_play.table.viewMode().zone() != Shown::OpponentGraveyard)
        load(false);
}

void CardViewer::load(bool anew)
{
    TableState &table = m_play.table;
    anew = anew || table.viewMode() != m_mode;
    m_mode = table.viewMode();
    table.CompactDeck();
    m_rows.clear();
    m_selected = -1;
    Controls controls;
    controls.shuffleShown = m_mode.zone() == Shown::Deck;
    if (viewTopMode()) {
        m_reorderAnnounced = false;
        controls.shuffleShown = true;
        controls.reorderShown = true;
        const int count = m_mode.count();
        m_caption = QStringLiteral("Viewing the top %1 Cards of the Deck").arg(count);
        loadTopOfPile(anew ? count : -1);
    } else if (m_mode.zone() == Shown::Graveyard) {
        controls.controlNoteShown = false;
        m_caption = QStringLiteral("Viewing Your Graveyard");
        m_rows = liveRows(table.GraveCards().cards());
    } else if (m_mode.zone() == Shown::Deck) {
        m_caption = QStringLiteral("Viewing Your Deck");
        m_rows = liveRows(table.DeckCards().cards());
    } else if (m_mode.zone() == Shown::Fusion) {
        controls.controlNoteShown = false;
        controls.putIntoHandEnabled = false;
        m_caption = QStringLiteral("Viewing Your Fusion Deck");
        m_rows = liveRows(table.FusionCards().cards());
    }
    m_controls = controls;
    emit loaded();
}

void CardViewer::loadTopOfPile(int count)
{
    // A new view shows the top `count` cards. Loaded again while it shows (a card drawn, put on
    // top or taken), it lists the pile from the top down to the first card it kept hidden: the
    // cards shown before that are still there, and any card put on top, which came from the
    // player's own hand. So the view shrinks and grows with the top of the pile but never shows
    // a card from further down.
    const Zone &pile = m_play.table.DeckCards();
    int shown = 0;
    while (isLiveCard(pile[shown + 1]) &&
           (count >= 0 ? shown < count : !m_keptHidden.contains(pile[shown + 1].tableNo)))
        m_rows.append(rowOf(pile[++shown]));
    m_keptHidden.clear();
    for (int i = shown + 1; isLiveCard(pile[i]); ++i)
        m_keptHidden.insert(pile[i].tableNo);
}

void CardViewer::showOpponentGraveyard(const QString &list)
{
    m_play.table.setViewMode(Shown::OpponentGraveyard);
    open();
    m_caption = QStringLiteral("Viewing Opponents Graveyard");
    QStringList rows = list.split(u'<', Qt::SkipEmptyParts);
    // No graveyard holds more cards than a zone can; a peer's longer list is cut there.
    if (rows.size() > Zone::MaxUpperBound)
        rows.resize(Zone::MaxUpperBound);
    m_rows = rows;
    emit changed();
}

std::optional<CardRecord> CardViewer::rowCard(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].isEmpty())
        return std::nullopt;
    const auto [set, name] = splitRow(m_rows[row]);
    return m_play.cards.LoadCardInfo(set, name, false);
}

const QString &CardViewer::programDir() const
{
    return m_play.programDir;
}

void CardViewer::showRowCard(int row)
{
    const std::optional<CardRecord> card = rowCard(row);
    if (!card)
        return;
    ShowCardInfo(*card, m_panel);
    const auto [set, name] = splitRow(m_rows[row]);
    m_art = cardArt(m_play.programDir, set, name);
    emit artChanged();
}

void CardViewer::putIntoHand()
{
    if (m_selected < 0)
        return;
    TableState &table = m_play.table;
    if (!m_play.duel.DeckLoaded()) {
        m_play.notifier.ShowMessage(
            QStringLiteral("Please goto file then to deck and make or load a deck"));
        return;
    }
    if (deckMode()) {
        if (pileSpent(m_play, OutOfCards))
            return;
        const int entry = m_selected + 1;
        const CardRecord card = table.DeckCards()[entry];
        if (!pileShowsRow(m_selected)) {
            notFound();
            return;
        }
        if (!roomFor(m_play, table.HandCards()))
            return;
        countTakenCard(m_play.duel);
        takeIntoHand(table, card);
        markTaken(table.DeckCards(), entry);
        table.CompactDeck();
        m_rows.removeAt(m_selected);
        m_play.logPlayer(QStringLiteral(" put ") + cardReference(card) +
                         QStringLiteral(" in their hand from Deck (%1 cards in hand)")
                             .arg(table.HandCards().upperBound()));
    } else if (m_mode.zone() == Shown::Graveyard) {
        const int entry = entryOfRow(true, m_selected);
        if (entry == 0) {
            notFound();
            return;
        }
        if (!roomFor(m_play, table.HandCards()))
            return;
        const CardRecord card = table.GraveCards()[entry];
        takeIntoHand(table, card);
        takeOut(table.GraveCards(), true, entry);
        m_play.logPlayer(QStringLiteral(" put ") + cardReference(card) +
                         QStringLiteral(" in their hand from Graveyard (%1 cards in hand)")
                             .arg(table.HandCards().upperBound()));
        m_rows = liveRows(table.GraveCards().cards());
    } else {
        return;
    }
    m_selected = -1;
    emit changed();
    emit selectionChanged(m_selected);
}

void CardViewer::putIntoPlay(bool faceDown)
{
    if (m_selected < 0)
        return;
    TableState &table = m_play.table;
    const bool graveyard = m_mode.zone() == Shown::Graveyard;
    CardRecord card;
    QString from;
    if (graveyard || m_mode.zone() == Shown::Fusion) {
        const int entry = entryOfRow(graveyard, m_selected);
        if (entry == 0) {
            notFound();
            return;
        }
        Zone &zone = graveyard ? table.GraveCards() : table.FusionCards();
        card = zone[entry];
        if (!hasTableNumber(card)) {
            m_errors.ReportError(PutIntoPlayFunction, RuntimeErrors::InvalidCall);
            return;
        }
        takeOut(zone, graveyard, entry);
        from = graveyard ? QStringLiteral(" from the Graveyard into play")
                         : QStringLiteral(" from their fusion deck into play");
        putOnTable(card, faceDown);
        m_rows = liveRows(zone.cards());
    } else if (deckMode()) {
        if (pileSpent(m_play, OutOfCards))
            return;
        const int entry = m_selected + 1;
        card = table.DeckCards()[entry];
        if (!pileShowsRow(m_selected)) {
            notFound();
            return;
        }
        if (!hasTableNumber(card)) {
            m_errors.ReportError(PutIntoPlayFunction, RuntimeErrors::InvalidCall);
            return;
        }
        // The count is a 16-bit number; one more would overflow.
        if (m_play.duel.DrawCount() == std::numeric_limits<qint16>::max()) {
            m_errors.ReportError(PutIntoPlayFunction, RuntimeErrors::Overflow);
            return;
        }
        countTakenCard(m_play.duel);
        markTaken(table.DeckCards(), entry);
        table.CompactDeck();
        m_rows.removeAt(m_selected);
        from = QStringLiteral(" from their deck into play");
        putOnTable(card, faceDown);
    } else {
        return;
    }
    // A card put down face down is not named, as from the hand.
    m_play.logPlayer(QStringLiteral(" put ") +
                     (faceDown ? QStringLiteral("a Face Down card") : cardReference(card)) + from);
    m_selected = -1;
    emit changed();
    emit selectionChanged(m_selected);
}

void CardViewer::putOnTable(CardRecord card, bool faceDown)
{
    card.faceDown = faceDown;
    card.horizontal = false;
    PutCardOnTable(m_play, card, Origin::Own);
}

void CardViewer::moveUp()
{
    const int i = m_selected;
    // The first row has none above it.
    if (!viewTopMode() || !pileShowsRow(i - 1) || !pileShowsRow(i))
        return;
    swapRows(i - 1);
    m_selected = i - 1;
    emit changed();
    emit selectionChanged(m_selected);
}

void CardViewer::moveDown()
{
    const int i = m_selected;
    // The last row has none below it.
    if (!viewTopMode() || !pileShowsRow(i) || !pileShowsRow(i + 1))
        return;
    swapRows(i);
    m_selected = i + 1;
    emit changed();
    emit selectionChanged(m_selected);
}

void CardViewer::swapRows(int upper)
{
    if (!m_reorderAnnounced) {
        m_play.logPlayer(QStringLiteral(" is rearranging the cards in their deck"));
        m_reorderAnnounced = true;
    }
    m_rows.swapItemsAt(upper, upper + 1);
    // Row r is pile entry r + 1.
    m_play.table.DeckCards().swap(upper + 1, upper + 2);
}

void CardViewer::close()
{
    if (m_open)
        closeShown(true);
}

void CardViewer::closeShown(bool emptyViewMode)
{
    m_open = false;
    if (m_mode.zone() == Shown::Graveyard) {
        m_play.logPlayer(QStringLiteral(" stopped looking at the Graveyard"));
    } else if (deckMode()) {
        m_play.logPlayer(QStringLiteral(" stopped looking at the Deck"));
        if (m_shuffleWhenDone) {
            m_play.logPlayer(QStringLiteral(" shuffled their deck"));
            ShuffleDeck(m_play.table, m_play.random);
        }
    } else if (m_mode.zone() == Shown::OpponentGraveyard) {
        m_play.logPlayer(QStringLiteral(" stopped looking at their opponents graveyard"));
    } else if (m_mode.zone() == Shown::Fusion) {
        m_play.logPlayer(QStringLiteral(" stopped looking at the Fusion Deck"));
    }
    // When another zone is being opened, the table's view mode already names it.
    if (emptyViewMode)
        m_play.table.setViewMode({});
    m_mode = {};
    emit closed();
}

void CardViewer::notFound() const
{
    m_play.notifier.ShowMessage(QStringLiteral("Card Not Found"));
}

QStringList CardViewer::liveRows(const QVector<CardRecord> &cards) const
{
    QStringList rows;
    for (const CardRecord &card : cards)
        if (isLiveCard(card))
            rows.append(rowOf(card));
    return rows;
}

bool CardViewer::pileShowsRow(int row) const
{
    // The pile can change behind the viewer (a shuffle does not rebuild it); a row that no longer
    // shows its entry must not hand out or move another card.
    const CardRecord &entry = m_play.table.DeckCards()[row + 1];
    return row >= 0 && row < m_rows.size() && isLiveCard(entry) && rowOf(entry) == m_rows[row];
}

int CardViewer::entryOfRow(bool graveyard, int row) const
{
    if (row < 0 || row >= m_rows.size())
        return 0;
    const auto [set, name] = splitRow(m_rows[row]);
    if (name.isEmpty())
        return 0;
    const Zone &zone = graveyard ? m_play.table.GraveCards() : m_play.table.FusionCards();
    for (int i = 1; i <= zone.upperBound(); ++i)
        if (zone[i].name == name && zone[i].set.compare(set, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

bool CardViewer::deckMode() const
{
    return m_mode.showsPile();
}

bool CardViewer::viewTopMode() const
{
    return m_mode.zone() == Shown::TopOfDeck;
}

} // namespace tavlora
