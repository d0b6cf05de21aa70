#pragma once

#include "statement/reconciliation.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

namespace zelvin {

// The three lists of the statement dialog, each a table over a reconciliation held by the dialog.
// Amounts stand right-aligned as in every grid; the texts are those the user reads.

// "Zugeordnet": statement line and booking side by side, with what becomes of them.
class MatchedLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Datum, Betrag, Name, Text, Buchungsdatum, Bemerkung, Stand, ColumnCount };

    void show(const QList<MatchedLine>* lines);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString stateText(MatchState state);

private:
    const QList<MatchedLine>* m_lines = nullptr;
};

// "Fehlt im Haushaltsbuch": the lines no booking matched; each can be chosen for booking in a
// category. Its first column is the check box "Buchen"; a frozen line has none.
class MissingLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Buchen, Datum, Betrag, Name, Text, Rubrik, Stand, ColumnCount };

    // categoryNames: ID → name of the categories that can be chosen (the live ones). A line whose
    // proposed category is among them starts in it, chosen for booking.
    void show(const QList<MissingLine>* lines, const QHash<int, QString>& categoryNames);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The check box: only a line with a category can be chosen for booking.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool isFrozen(int row) const;
    int category(int row) const; // -1: none yet
    bool isChosen(int row) const;
    void setCategory(int row, int category); // also chooses the line for booking
    void setChosen(int row, bool chosen);    // false when the line has no category or is frozen

    // The lines chosen for booking, with their categories (indexes into the lines).
    QHash<int, int> chosenCategories() const;

signals:
    // A line without a category was to be chosen for booking; it stays as it was.
    void choiceRefused(int row);

private:
    const QList<MissingLine>* m_lines = nullptr;
    QHash<int, QString> m_names;
    QList<int> m_category;
    QList<bool> m_chosen;
};

// "Fehlt im Auszug": unticked bookings of the period that no line matched.
class UnmatchedBookingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Datum, Betrag, Rubrik, Bemerkung, ColumnCount };

    // categoryNames: ID → name of every category, deleted ones too.
    void show(const QList<LedgerBooking>* bookings, const QHash<int, QString>& categoryNames);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QList<LedgerBooking>* m_bookings = nullptr;
    QHash<int, QString> m_names;
};

} // namespace zelvin
