#pragma once

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelvin {

// How the amounts of a CSV column write their decimals: German banks with a decimal comma and
// thousands points ("-1.234,56"), some banks and fintechs with a decimal point ("-1234.56",
// "1,234.56").
enum class NumberForm { DecimalComma, DecimalPoint };

// Whether a field reads as an amount of a bank's CSV file: an optional sign (also a minus sign
// after the number), digits with thousands points and a decimal comma, a currency after it
// ("1.234,56 EUR"). The amount in whole cents, or nothing.
std::optional<Cents> csvAmount(QStringView field);
// The same in the given form: with a decimal point, commas group the thousands.
std::optional<Cents> csvAmount(QStringView field, NumberForm form);
// The amount of a field exactly as written, nothing cut (statementAmount checks its decimals and size).
std::optional<TypedAmount> csvTypedAmount(QStringView field, NumberForm form = NumberForm::DecimalComma);

// Whether a field reads as an amount in either form (before the column's form is known).
bool looksLikeAmount(QStringView field);

// Whether the amount a field writes carries a sign of its own ("-12,00", "12,00-", "+5,00").
bool hasSign(QStringView field);

// The form of a column's amounts, told from its values: the separator that stands last in a value
// with both is the decimal one; a comma or point followed by other than three digits is decimal; a
// value such as "1.234" alone says nothing and is read as German thousands. The index of the first
// value that contradicts the form of those before it, in contradiction, else -1.
struct ColumnNumberForm {
    NumberForm form = NumberForm::DecimalComma;
    int contradiction = -1;
};
ColumnNumberForm numberFormOf(const QStringList& values);

// A date of a bank's CSV file: "31.05.1997", "31.05.97", or ISO "1997-05-31" (also with a time of
// day after it, "1997-05-31 14:02:11", "1997-05-31T14:02:11").
std::optional<QDate> csvDate(QStringView field);

// The dates a text names ("Zeitraum: 01.05.1997 - 31.05.1997"), in the order it names them.
QList<QDate> datesIn(const QString& text);

// Whether a field marks a row's amount as debit or credit: "S"/"H", "Soll"/"Haben", "D"/"C".
// -1 for a debit, +1 for a credit, 0 for neither.
int signMark(QStringView field);

// Whether a field holds an account or card number: an IBAN ("DE12 1002 0030 …"), a card number
// written in groups or masked ("4921 1234 5678 9012", "4921 XXXX XXXX 9012", "************9012").
bool isAccountOrCardNumber(QStringView field);

} // namespace zelvin
