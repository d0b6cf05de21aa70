#pragma once

#include "core/money.h"
#include "statement/statement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace zelvin {

// A booking of the ledger as the matching sees it.
struct LedgerBooking {
    qint64 id = 0;
    QDate date;
    Cents amount = 0;
    QString remark;
    int category = 0;
    bool ticked = false;
    qint64 counterBooking = 0; // 0 without one
};

// A line and a booking are matched when their amounts are equal to the cent and their dates lie at
// most this many days apart.
inline constexpr int matchingDays = 7;

// A statement line and the booking it was matched with, as indexes into the two lists.
struct LineMatch {
    int line = 0;
    int booking = 0;
};

struct Matching {
    QList<LineMatch> matched;     // in the order of the lines
    QList<int> unmatchedLines;    // in the order of the lines
    QList<int> unmatchedBookings; // in the order of the bookings
};

// Matches statement lines with bookings: a pair has equal amounts and dates at most matchingDays
// apart; the pairs are taken nearest dates first, each line and each booking at most once; among
// pairs as near, first the one whose booking's remark shares most words with the line's counterparty
// and text, then the earlier line, then the earlier booking. Whether a booking is ticked plays no part.
Matching matchLines(const QList<StatementLine>& lines, const QList<LedgerBooking>& bookings);

// The words of a text as the matching compares them: runs of letters and digits of at least three
// characters, without regard to case, each once, sorted.
QStringList matchingWords(const QString& text);

// How many words two sorted word lists (matchingWords) share.
int sharedWords(const QStringList& a, const QStringList& b);

} // namespace zelvin
