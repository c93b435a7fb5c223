/*
 * Holds search results as a flat three-column table that a search fills inside a single model
 * reset, opened by beginFill and closed by finishFill. Each row keeps only a view of its name and
 * the index of a source. The source holds the set text and keeps the viewed text alive, so rows
 * and sources are cleared together. A source must be added before rows refer to it. While a fill
 * is open, rowCount reports one extra row that data leaves blank.
 */
#include "search_results_model.h"

namespace tavlora {

namespace {
const QString NameHeader = QStringLiteral("Card Name");
}

SearchResultsModel::SearchResultsModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_nameHeader(NameHeader)
{}

// The model is flat, so a valid parent has no rows. With five results and a fill still open, this
// returns 6.
int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_rows.size()) + (m_trailingRow ? 1 : 0);
}

int SearchResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    // The trailing row's index equals m_rows.size(), so that row and any index out of range show
    // nothing.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == SetColumn)
            return m_sources[row.source].set;
        if (index.column() == NameColumn)
            return row.name.toString();
        return {};
    case Qt::TextAlignmentRole:
        // The grid right-aligns what looks like a number; a name that starts with a digit is
        // still a name.
        if (index.column() == NameColumn && !row.name.isEmpty() && row.name.front().isDigit())
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    // Column 0 gets an empty heading, matching its empty cells.
    case 0:
        return QString();
    case SetColumn:
        return QStringLiteral("Set");
    case NameColumn:
        return m_nameHeader;
    default:
        return {};
    }
}

void SearchResultsModel::beginFill()
{
    // A second beginFill before finishFill is ignored, so beginResetModel is never nested.
    if (m_filling)
        return;
    beginResetModel();
    m_filling = true;
    m_rows.clear();
    m_sources.clear();
    m_trailingRow = true;
}

int SearchResultsModel::addSource(const QString &set, std::shared_ptr<const void> keep)
{
    m_sources.append(Source{set, std::move(keep)});
    return int(m_sources.size()) - 1;
}

void SearchResultsModel::appendResult(int source, QStringView name)
{
    m_rows.append(Row{name, source});
}

void SearchResultsModel::appendResult(const QString &set, const QString &name)
{
    // The view points into the heap string that the shared pointer owns, so it stays valid when
    // m_sources grows and moves its elements.
    auto own = std::make_shared<const QString>(name);
    appendResult(addSource(set, own), *own);
}

void SearchResultsModel::finishFill(bool complete)
{
    if (!m_filling)
        return;
    if (complete) {
        m_trailingRow = false;
        // For example, 1234 results give "Card Name (1234)".
        m_nameHeader = NameHeader + QStringLiteral(" (") + QString::number(m_rows.size()) + u')';
    }
    m_filling = false;
    endResetModel();
    if (complete)
        emit headerDataChanged(Qt::Horizontal, NameColumn, NameColumn);
}

QString SearchResultsModel::setAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_sources[m_rows[row].source].set : QString();
}

QString SearchResultsModel::nameAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].name.toString() : QString();
}

} // namespace tavlora
