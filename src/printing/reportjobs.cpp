/*
 * Translates the user's choices into engine settings: a layout file, up to three formula fields, a
 * selection formula that filters the rows, and a note under the heading. Each job fills in the
 * engine it is given and ends with run(), unless a look-up or date fails with an exception or the
 * frozen period makes the figures impossible, which is told in a message. Settings stay in the
 * engine between jobs, so a job that sets only some of them relies on the caller having cleared
 * the rest. The two period statements share periodReport(), and the key date reports share one
 * layout.
 */
#include "reportjobs.h"

#include "printing/engine/formulas.h"
#include "printing/reportengine.h"
#include "bookings/frozenperiod.h"
#include "categories/categoryfigures.h"
#include "euro/changeover.h"
#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errors.h"
#include "common/messages.h"
#include "core/names.h"
#include "core/texts.h"

#include <QDir>

namespace zelvin {

namespace {

using report::formulaDate;
using report::formulaFieldSetting;

QString layoutPath(const Context& context, const char* file)
{
    return QDir(context.programDir).filePath(QString::fromLatin1(file));
}

// The ID of the account or category of that name (a live one first); a name without a row fails
// as reading from an empty look-up does.
int lookUp(Context& context, MasterTable table, const QString& name)
{
    // The current time goes along because whether a row counts as live depends on it.
    const auto id = idForName(context.db, table, name, context.clock.now());
    if (!id)
        throw ownError(OwnError::NoCurrentRecord);
    return *id;
}

QDate dateFrom(const QString& text)
{
    const auto date = parseDate(text);
    if (!date)
        throw ownError(OwnError::TypeMismatch);
    return *date;
}

QString idAndPeriod(const QString& field, int id, const QDate& from, const QDate& to)
{
    // Both ends belong to the period. Account 7 from 1 to 31 March gives {Buchung.KontoID} = 7 and
    // a date that is >= 1 March and <= 31 March, so bookings of the 31st are included.
    return QStringLiteral("{%1} = %2 and {Buchung.Datum} >= %3 and {Buchung.Datum} <= %4")
        .arg(field)
        .arg(id)
        .arg(formulaDate(from), formulaDate(to));
}

// The balances as of a key date before the freeze date are gone with the bookings that freezing
// replaced: the user is told so, and true means nothing is to be printed.
bool refuseFrozenKeyDate(Context& context, const QDate& keyDate)
{
    if (!liesInFrozenPeriod(context.db, keyDate))
        return false;
    const auto freezeDate = latestFreezeDate(context.db);
    // The key date stands in for the freeze date only if none is found, so that the message always
    // has a date to name.
    context.messages.notice(texts::frozenKeyDate(formatDate(freezeDate.value_or(keyDate)), formatDate(keyDate)));
    return true;
}

// Two heading notes, each a line of its own (either may be empty).
QString joinedNotes(const QString& first, const QString& second)
{
    // With one note empty, joining the two yields just the other, without a stray line break; with
    // both empty the result is empty and clears an earlier note.
    return first.isEmpty() || second.isEmpty() ? first + second : first + u'\n' + second;
}

// The statement of one account or one category for the period of txtVon..txtBis.
void periodReport(Context& context, ReportEngine& rpt, const PrintInputs& in, MasterTable table)
{
    const bool account = table == MasterTable::Konto;
    const QString& name = account ? in.konto : in.rubrik;
    // Looked up before the engine is touched, so an unknown name leaves its settings as they were.
    const int id = lookUp(context, table, name);
    rpt.setReportFile(layoutPath(context, account ? "Auszug.rpt" : "AusEin.rpt"));
    // The heading shows the dates as they were typed, while the selection below uses the parsed
    // ones.
    rpt.setFormula(0, formulaFieldSetting(QStringLiteral("Von"), in.von));
    rpt.setFormula(1, formulaFieldSetting(QStringLiteral("Bis"), in.bis));
    rpt.setFormula(2, formulaFieldSetting(account ? QStringLiteral("Konto") : QStringLiteral("Rubrik"), name));
    const QDate from = dateFrom(in.von);
    rpt.setSelectionFormula(idAndPeriod(account ? QStringLiteral("Buchung.KontoID") : QStringLiteral("Buchung.RubrikID"),
                                        id, from, dateFrom(in.bis)));
    // Up to the freeze date the report shows the balance bookings instead of the single bookings.
    const auto frozen = reachesIntoFrozenPeriod(context.db, from);
    // Both notes depend on the first day alone. The note is set even when empty, because one from
    // an earlier run would otherwise appear again.
    rpt.setHeadingNote(joinedNotes(frozen ? texts::frozenHeading(formatDate(*frozen)) : QString(), convertedFromDmNote(context.db, from)));
    rpt.run();
}

} // namespace

void AuszugDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in)
{
    periodReport(context, rpt, in, MasterTable::Konto);
}

void AusgabenEinnahmenDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in)
{
    periodReport(context, rpt, in, MasterTable::Rubrik);
}

void AktuelleDrucken(Context& context, ReportEngine& rpt)
{
    // Read once, so that the heading, the frozen check and the selection agree even if midnight
    // passes in between.
    const QDate today = context.clock.today();
    rpt.setReportFile(layoutPath(context, "Aktuell.rpt"));
    rpt.setFormula(0, formulaFieldSetting(QStringLiteral("Per"), QStringLiteral("per ") + formatDate(today)));
    // Leaves before run(), but the layout and the formula field set above stay in the engine.
    if (refuseFrozenKeyDate(context, today))
        return;
    // There is no lower bound: a balance as of a day is the sum of everything booked up to and
    // including it.
    rpt.setSelectionFormula(QStringLiteral("{Buchung.Datum} <= ") + formulaDate(today));
    rpt.setHeadingNote(convertedFromDmNote(context.db, today));
    rpt.run();
}

void AllePerDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in)
{
    rpt.setReportFile(layoutPath(context, "Aktuell.rpt"));
    rpt.setFormula(0, formulaFieldSetting(QStringLiteral("Per"), QStringLiteral("per ") + in.per));
    // Parsed before the frozen check, so a text that is no date fails instead of leading to the
    // message.
    const QDate per = dateFrom(in.per);
    if (refuseFrozenKeyDate(context, per))
        return;
    rpt.setSelectionFormula(QStringLiteral("{Buchung.Datum} <= ") + formulaDate(per));
    rpt.setHeadingNote(convertedFromDmNote(context.db, per));
    rpt.run();
}

void ZusammenstellungDrucken(Context& context, ReportEngine& rpt, const PrintInputs& in)
{
    bool yearOk = false;
    const int year = in.jahr.toInt(&yearOk);
    // The position counts from 0 and QDate's months from 1: position 2 with "2024" gives 1 March
    // 2024. With nothing chosen, -1 becomes month 0, which makes the date invalid and is refused
    // below.
    const QDate first(year, in.monat + 1, 1);
    if (!yearOk || !first.isValid())
        throw ownError(OwnError::TypeMismatch);
    const QDate last = lastOfMonth(first);
    // A frozen month's income and expenses are gone with its bookings.
    if (const auto frozen = reachesIntoFrozenPeriod(context.db, first)) {
        // One frozen day is enough to refuse the whole month: with a freeze date of 15 March,
        // March is refused because it begins before that day, while April is printed. This comes
        // before the account look-up, so a frozen month gives this message even for an unknown
        // account.
        context.messages.notice(texts::frozenMonth(formatDate(*frozen)));
        return;
    }

    const int id = lookUp(context, MasterTable::Konto, in.konto2);
    rpt.setReportFile(layoutPath(context, "Zusammen.rpt"));
    rpt.setFormula(0, formulaFieldSetting(QStringLiteral("Monat"),
                                          QStringLiteral("für den Monat ") + in.monatText + u' ' + in.jahr));
    rpt.setFormula(1, formulaFieldSetting(QStringLiteral("Konto"), in.konto2));
    rpt.setSelectionFormula(idAndPeriod(QStringLiteral("Buchung.KontoID"), id, first, last));
    rpt.setHeadingNote(convertedFromDmNote(context.db, first));
    rpt.run();
}

void DauerbuchungDrucken(Context& context, ReportEngine& rpt)
{
    // Keeps the rows whose letzte is today or later; a row that ended yesterday drops out.
    rpt.setSelectionFormula(QStringLiteral("{Dauerbuchung.letzte} >= ") + formulaDate(context.clock.today()));
    rpt.setReportFile(layoutPath(context, "Dauerbuchung.rpt"));
    rpt.run();
}

void KontoDrucken(Context& context, ReportEngine& rpt)
{
    // Sets the layout and nothing else, so a selection formula still in the engine would filter
    // this list too.
    rpt.setReportFile(layoutPath(context, "Konto.rpt"));
    rpt.run();
}

void RubrikDrucken(Context& context, ReportEngine& rpt)
{
    rpt.setReportFile(layoutPath(context, "Rubrik.rpt"));
    rpt.run();
}

void RubrikenDrucken(Context& context, ReportEngine& rpt, std::optional<int> account, const QDate& from, const QDate& to,
                     const QString& chosen)
{
    rpt.setReportFile(layoutPath(context, "Rubriken.rpt"));
    rpt.setFormula(0, formulaFieldSetting(QStringLiteral("Konto"), chosen));
    rpt.setFormula(1, formulaFieldSetting(QStringLiteral("Von"), formatDate(from)));
    rpt.setFormula(2, formulaFieldSetting(QStringLiteral("Bis"), formatDate(to)));
    QString formula = QStringLiteral("{Buchung.Datum} >= %1 and {Buchung.Datum} <= %2").arg(formulaDate(from), formulaDate(to));
    // One account is matched by its ID and keeps its transfers, since they change that account's
    // figures. Over all accounts a transfer would appear once as income and once as expense, so
    // rows marked Umbuchung are left out.
    if (account)
        formula.prepend(QStringLiteral("{Buchung.KontoID} = %1 and ").arg(*account));
    else
        formula += QStringLiteral(" and {Buchung.Umbuchung} = 0");
    rpt.setSelectionFormula(formula);
    // Only the account and the freeze date are filled in, just to get the note's wording; the
    // figures themselves come from the layout's run.
    CategoryReport shown;
    shown.choice.account = account;
    // For one account the question is whether that account reaches into the frozen period, not
    // whether the database as a whole does.
    shown.frozenUntil = account ? accountReachesIntoFrozenPeriod(context.db, *account, from) : reachesIntoFrozenPeriod(context.db, from);
    QStringList notes;
    if (const QString note = categoryNote(shown); !note.isEmpty())
        notes << note;
    const QString converted = convertedFromDmNote(context.db, from);
    if (!converted.isEmpty())
        notes << converted;
    // These notes share one line, separated by a blank, unlike those of periodReport(), which get
    // a line each. Without notes the result is empty and clears an earlier one.
    rpt.setHeadingNote(notes.join(u' '));
    rpt.run();
}

} // namespace zelvin
