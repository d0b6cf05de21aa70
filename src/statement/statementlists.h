#pragma once

#include "statement/reconciliation.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

namespace zelvin {

// The three lists of the statement dialog, each a table over a list of a reconciliation the dialog
// holds. Amounts stand right-aligned as in every grid; the texts are those the user reads.

// A table with one row per entry of the list shown and the columns of its headings.
template <typename Row>
class RowListModel : public QAbstractTableModel {
public:
    RowListModel(QStringList headings, int amountColumn) : m_headings(std::move(headings)), m_amountColumn(amountColumn) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_headings.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Vertical ? QVariant(section + 1) : QVariant(m_headings.value(section));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_rows || index.row() >= m_rows->size())
            return {};
        const Row& row = m_rows->at(index.row());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(index.column() == m_amountColumn ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (role == Qt::DisplayRole)
            return text(row, index);
        return more(row, index, role);
    }

protected:
    // The text of a cell, and what else it shows (a check box).
    virtual QString text(const Row& row, const QModelIndex& index) const = 0;
    virtual QVariant more(const Row&, const QModelIndex&, int) const { return {}; }

    const QList<Row>* m_rows = nullptr;

private:
    QStringList m_headings;
    int m_amountColumn;
};

// "Zugeordnet": statement line and booking side by side, with what becomes of them.
class MatchedLinesModel : public RowListModel<MatchedLine> {
    Q_OBJECT
public:
    enum Column { Datum, Betrag, Name, Text, Buchungsdatum, Bemerkung, Stand };

    MatchedLinesModel();
    void show(const QList<MatchedLine>* lines);

protected:
    QString text(const MatchedLine& m, const QModelIndex& index) const override;
};

// "Fehlt im Haushaltsbuch": the lines no booking matched; each can be chosen for booking in a
// category. Its first column is the check box "Buchen"; a frozen line has none.
class MissingLinesModel : public RowListModel<MissingLine> {
    Q_OBJECT
public:
    enum Column { Buchen, Datum, Betrag, Name, Text, Rubrik, Stand };

    MissingLinesModel();
    // categoryNames: ID → name of the categories that can be chosen (the live ones but "Saldo"). A
    // line whose proposed category is among them starts in it, chosen for booking, and marked as a
    // proposal (column "Stand", the category in italics) until the user sets a category.
    void show(const QList<MissingLine>* lines, const QHash<int, QString>& categoryNames);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check box: only a line with a category can be chosen for booking.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool isFrozen(int row) const;
    int category(int row) const; // -1: none yet
    // Whether the line's category is still the proposal (marked in the list), not one the user chose.
    bool isProposal(int row) const;
    // A category proposed afresh (a rule made meanwhile): chosen for booking and marked.
    void propose(int row, int category);
    bool isChosen(int row) const;
    void setCategory(int row, int category); // also chooses the line for booking
    void setChosen(int row, bool chosen);    // stays unchosen when the line has no category or is frozen

    // The lines chosen for booking, with their categories (indexes into the lines).
    QHash<int, int> chosenCategories() const;

signals:
    // A line without a category was to be chosen for booking; it stays as it was.
    void choiceRefused(int row);

protected:
    QString text(const MissingLine& m, const QModelIndex& index) const override;
    QVariant more(const MissingLine& m, const QModelIndex& index, int role) const override;

private:
    QHash<int, QString> m_names;
    QList<int> m_category;
    QList<bool> m_chosen;
    QList<bool> m_proposal;
};

// "Fehlt im Auszug": unticked bookings of the period that no line matched.
class UnmatchedBookingsModel : public RowListModel<LedgerBooking> {
    Q_OBJECT
public:
    enum Column { Datum, Betrag, Rubrik, Bemerkung };

    UnmatchedBookingsModel();
    // categoryNames: ID → name of every category, deleted ones too.
    void show(const QList<LedgerBooking>* bookings, const QHash<int, QString>& categoryNames);

protected:
    QString text(const LedgerBooking& b, const QModelIndex& index) const override;

private:
    QHash<int, QString> m_names;
};

} // namespace zelvin
