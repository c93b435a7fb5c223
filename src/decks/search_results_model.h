#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <memory>

namespace tavlora {

// The deck editor's result grid: column 0 empty, column 1 the set code in capitals, column 2 the
// card name. While a search fills it, a trailing empty row stands for the row being written; a
// search that ends early leaves that row in place. Filling is one model reset, so a view of tens
// of thousands of rows is laid out once, not once per row.
class SearchResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int SetColumn = 1;
    static constexpr int NameColumn = 2;

    explicit SearchResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Starts a fill: no result rows, one empty row. Views must not read the model until
    // finishFill(); the search runs to its end without letting events in.
    void beginFill();
    // Result rows that show set in the set column and names that lie in a text kept alive by
    // keep: addSource once, then appendResult(source, name) for each row. Rows hold views only,
    // so a fill of tens of thousands of rows copies no name.
    int addSource(const QString &set, std::shared_ptr<const void> keep);
    void appendResult(int source, QStringView name);
    // One row with texts of its own.
    void appendResult(const QString &set, const QString &name);
    // complete: drop the trailing empty row and show the count in the name header. Otherwise the
    // rows found so far and the trailing row stay and the header keeps its text.
    void finishFill(bool complete);
    bool filling() const { return m_filling; }

    // Result rows only (the trailing empty row is not one).
    qsizetype resultCount() const { return m_rows.size(); }
    // Cell texts of a row; empty for the trailing row or a row out of range.
    QString setAt(int row) const;
    QString nameAt(int row) const;
    QString nameHeader() const { return m_nameHeader; }

private:
    struct Source {
        QString set;
        std::shared_ptr<const void> keep;
    };
    struct Row {
        QStringView name;
        int source;
    };
    QVector<Source> m_sources;
    QVector<Row> m_rows;
    bool m_trailingRow = false;
    bool m_filling = false;
    QString m_nameHeader;
};

} // namespace tavlora
