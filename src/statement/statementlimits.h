#pragma once

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QStringView>

namespace zelvin {

// The largest amount of a statement line or balance: what the booking dialog's amount field takes
// (ten digits, 9.999.999.999 DM). Ten million bookings of it still sum inside qint64 cents.
inline constexpr Cents largestStatementAmount = Cents(9'999'999'999) * 100;

// The amount of a statement file's line or balance, read exactly as the file writes it (with the
// bank's sign already decided), in whole cents. Throws StatementError naming the file and line when
// it has more decimals than the currency has (nothing is cut silently) or is larger than
// largestStatementAmount; shown is the amount as the file writes it, for the message.
Cents statementAmount(const TypedAmount& amount, bool negative, const QString& path, int line, QStringView shown);

// A date of a statement file's line: refused (StatementError naming the file and line) after the
// last day the ledger knows (31.12.3999).
QDate statementDate(const QDate& date, const QString& path, int line);

} // namespace zelvin
