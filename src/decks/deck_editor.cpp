#include "deck_editor.h"

#include "app/app_context.h"
#include "cards/card_picture.h"
#include "cards/file_util.h"

#include <QDir>

namespace tavlora {

DeckList &DeckEditor::deckList()
{
    return m_ctx.deckList;
}

DeckEditor::DeckEditor(AppContext &ctx, QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_search(ctx.cards)
{}

DeckEditor::SetListing DeckEditor::listSets()
{
    m_setItems.clear();
    if (!FileExists(m_ctx.programPath(QStringLiteral("sets/lob.ptcg"))))
        return SetListing::NotListed;
    const QStringList codes = m_ctx.cards.setCodes();
    if (codes.isEmpty()) {
        m_ctx.ShowMessage(
            QStringLiteral("I think you have installed me wrong, I cannot find the ") +
            QDir::toNativeSeparators(m_ctx.programDir + QStringLiteral("/sets/")) +
            QStringLiteral(" folder"));
        return SetListing::NoSets;
    }
    for (const QString &code : codes)
        m_setItems.append(setItemText(code));
    return SetListing::Listed;
}

bool DeckEditor::ReloadSet(const QString &choice, SearchFilters &filters)
{
    if (m_locked || m_searchBusy)
        return false;
    const QDateTime started = m_ctx.clock().now();
    m_searchBusy = true;
    m_results.beginFill();
    emit searchBusyChanged(true);

    const SearchEnd end = m_search.run(choice, m_setItems, filters, m_results);
    if (end == SearchEnd::MissingSetFile)
        m_ctx.ShowMessage(SearchText::MissingSetFile);
    m_results.finishFill(end == SearchEnd::Done);
    if (end == SearchEnd::Done)
        m_panel.setPlainText(SearchText::done(started.msecsTo(m_ctx.clock().now())));

    m_searchBusy = false;
    emit searchBusyChanged(false);
    return true;
}

QImage DeckEditor::showCard(const QString &set, const QString &name)
{
    if (!m_ctx.cards.setExists(set))
        return {};
    ShowCardInfo(m_ctx.cards.LoadCardInfo(set, name, false), m_panel);
    return cardArt(m_ctx.programDir, set, name);
}

QImage DeckEditor::chooseResult(int row)
{
    if (m_searchBusy)
        return {};
    const QString name = m_results.nameAt(row);
    if (name.isEmpty())
        return {};
    return showCard(m_results.setAt(row).toLower(), name);
}

QImage DeckEditor::chooseEntry(qsizetype index)
{
    if (deckList().isMarker(index))
        return {};
    const auto parts = readEntryByBlanks(deckList().entry(index));
    if (!parts)
        return {};
    return showCard(parts->set.toLower(), parts->name);
}

void DeckEditor::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockedChanged(locked);
}

UseDeckOutcome DeckEditor::useThisDeck(const std::function<void()> &hideEditor)
{
    return UseThisDeck(m_ctx, deckList(), m_locked, {[this] { setLocked(false); }, hideEditor});
}

} // namespace tavlora
