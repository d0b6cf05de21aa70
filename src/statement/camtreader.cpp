/*
 * Turns a CAMT.053 document into a Statement in one pass over the XML stream, without building a
 * tree. read() keeps the path of open elements; started() sets up fresh collectors when a
 * statement, balance or entry opens, and ended() files each element's text by the end of that
 * path. Only when a balance or entry closes are its collected values checked and converted, since
 * amount, sign and date arrive separately. Faults are thrown with the line they belong to, so a
 * caller gets a complete Statement or none.
 */
#include "camtreader.h"

#include "statement/statementerror.h"
#include "statement/statementlimits.h"
#include "statement/statementparts.h"
#include "statement/xmlencoding.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace zelvin {

namespace {

// A value of the document as it was read, with the line it stood on.
struct Value {
    QString text;
    int line = 0;
    bool isSet() const { return line > 0; }
};

// Raw values of one <Bal>. They are interpreted by balanceEnded(), because only the type tells
// whether the balance matters at all.
struct Balance {
    Value type, amount, mark, date;
    QString currency;
};

// Raw values of one <Ntry>. Names and remittance texts are lists because an entry may hold several
// transactions; line is that of the opening tag, used when a child is missing.
struct Entry {
    int line = 0;
    Value amount, mark, status, bookingDate, valueDate, info;
    QString currency;
    QStringList debtors, creditors, remittance, references;
};

// How deep the elements of a statement may nest: a camt.053 document nests about a dozen deep; a
// document far deeper is no bank's.
constexpr int deepestElement = 500;

// Good for one run: read() consumes the device and moves the result out.
class CamtReader {
public:
    // The device is kept beside the XML reader so that xmlFault() can go through the file again
    // from its start.
    CamtReader(QIODevice& device, const QString& path, const QString& account)
        : m_device(device), m_xml(&device), m_path(path), m_account(account)
    {
    }

    Statement read()
    {
        m_statement.format = StatementFormat::Camt053;
        bool root = true;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (root) {
                    checkRoot();
                    root = false;
                }
                // Tested before the element is added, so 500 open levels are accepted and the
                // 501st is refused.
                if (m_open.size() >= deepestElement) {
                    throw unreadableFile(m_path, QStringLiteral("Das XML ist tiefer als %1 Ebenen verschachtelt (Zeile %2); "
                                                                "so schreibt keine Bank einen Kontoauszug.")
                                                     .arg(deepestElement)
                                                     .arg(m_xml.lineNumber()));
                }
                // name() is the local name without a prefix, so documents with prefixed elements
                // match the same paths.
                m_open.append(m_xml.name().toString());
                ++m_openByName[m_open.last()];
                // Starting an element drops the text gathered for its parent. Only the innermost
                // elements thus deliver their full text; a closing parent usually delivers an
                // empty one.
                m_text.clear();
                // When a parent closes, this is still the line of the element opened last, which
                // is why entries and statement parts note their own line in started().
                m_line = int(m_xml.lineNumber());
                started();
            } else if (token == QXmlStreamReader::Characters) {
                // The reader may deliver one text in several pieces, so they are appended.
                m_text += m_xml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                // The element must still be on the path here, since ended() matches it by its
                // name; it is removed only afterwards.
                ended(Value{m_text.trimmed(), m_line});
                m_text.clear();
                --m_openByName[m_open.last()];
                m_open.removeLast();
            }
        }
        // atEnd() is also true after an error, so the loop ends quietly on a damaged file. This
        // has to be tested first, or a cut-off document could pass as a shorter statement or get a
        // misleading message.
        if (m_xml.hasError())
            throw xmlFault();
        if (root)
            throw unreadableFile(m_path, QStringLiteral("Sie enthält kein XML-Element."));
        if (!m_sawStatement)
            throw unreadableFile(m_path, QStringLiteral("Das XML enthält keinen Kontoauszug (Element <Stmt>)."));
        finishParts(m_statement, m_account, m_path);
        // A member is not moved implicitly on return, hence the explicit move.
        return std::move(m_statement);
    }

private:
    StatementError xmlFault()
    {
        // QXmlStreamReader names the place of a character the encoding does not allow wrongly (it
        // decodes ahead): the place of the first such byte is found in the file itself.
        if (m_xml.error() == QXmlStreamReader::NotWellFormedError && m_device.seek(0)) {
            // Rewinding is harmless now because parsing is over. If no encoding fault turns up,
            // the reader's own position and message are used below.
            if (const auto fault = findEncodingFault(m_device)) {
                return unreadableFile(m_path, QStringLiteral("Das XML ist beschädigt (Zeile %1, Spalte %2): %3")
                                                  .arg(fault->line)
                                                  .arg(fault->column)
                                                  .arg(fault->text));
            }
        }
        // columnNumber() counts from 0, while the message counts from 1.
        const auto where = QStringLiteral("Zeile %1, Spalte %2").arg(m_xml.lineNumber()).arg(m_xml.columnNumber() + 1);
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            return unreadableFile(m_path, QStringLiteral("Das XML endet unerwartet (%1): Die Datei ist unvollständig.").arg(where));
        }
        return unreadableFile(m_path, QStringLiteral("Das XML ist beschädigt (%1): %2").arg(where, m_xml.errorString()));
    }

    // A document without a namespace is accepted; one with a namespace must name camt.053, in
    // whatever version, so the related camt.052 and camt.054 are refused.
    void checkRoot()
    {
        const QString space = m_xml.namespaceUri().toString();
        if (m_xml.name() != u"Document" || (!space.isEmpty() && !space.contains(QStringLiteral("camt.053")))) {
            throw unreadableFile(m_path, QStringLiteral("Das XML ist kein Kontoauszug im Format CAMT.053 (Element <%1>%2).")
                                             .arg(m_xml.name().toString(),
                                                  space.isEmpty() ? QString() : QStringLiteral(", Namensraum „%1“").arg(space)));
        }
    }

    // Whether the elements open now end with these names ("Ntry", "Amt").
    bool at(std::initializer_list<const char16_t*> tail) const
    {
        if (m_open.size() < qsizetype(tail.size()))
            return false;
        // With Document, BkToCstmrStmt, Stmt, Ntry, Amt open and the tail Ntry, Amt, comparison
        // starts at 5 - 2 = 3. An <Amt> deeper inside the entry has another parent and does not
        // match.
        qsizetype i = m_open.size() - qsizetype(tail.size());
        for (const char16_t* name : tail) {
            if (m_open[i++] != QStringView(name))
                return false;
        }
        return true;
    }
    // Elements of one name can nest, such as <Dt> in <Dt>, so they are counted rather than
    // flagged.
    bool within(const char16_t* name) const { return m_openByName.value(QString::fromUtf16(name)) > 0; }

    // The attributes are available only while the start tag is the current token, so this is
    // called from started() and not from ended().
    QString currencyAttribute() const { return m_xml.attributes().value(QStringLiteral("Ccy")).toString(); }

    void started()
    {
        if (at({u"BkToCstmrStmt", u"Stmt"})) {
            m_sawStatement = true;
            m_statement.parts << StatementPart{};
            // The pointer stays valid while this statement is open: the list grows only when
            // another <Stmt> starts, and then the pointer is set anew.
            m_part = &m_statement.parts.last();
            m_part->sourceLine = m_line;
            // firstLine and lineCount mark this part's stretch of the common line list: after a
            // first statement of 10 lines the second starts at index 10.
            m_part->firstLine = m_statement.lines.size();
            m_openingDay = QDate();
        } else if (at({u"Stmt", u"Bal"})) {
            // Starting from empty values keeps a missing child from taking over the value of the
            // balance before.
            m_balance = Balance{};
        } else if (at({u"Stmt", u"Ntry"})) {
            m_entry = Entry{};
            m_entry.line = m_line;
        } else if (at({u"Bal", u"Amt"})) {
            m_balance.currency = currencyAttribute();
        } else if (at({u"Ntry", u"Amt"})) {
            m_entry.currency = currencyAttribute();
        }
    }

    void ended(const Value& value)
    {
        // Values outside a statement, such as those of the group header, are ignored.
        if (!within(u"Stmt") || !m_part)
            return;
        if (at({u"BkToCstmrStmt", u"Stmt"})) {
            // Must be settled before the start is filled in from the opening balance, or a derived
            // start would count as stated.
            m_part->periodStated = m_part->from.isValid() && m_part->to.isValid(); // by <FrToDt>
            // An opening balance is that of the period's first morning, a previous closing that of the day before.
            if (!m_part->from.isValid())
                m_part->from = m_openingDay;
            m_part = nullptr;
        } else if (at({u"Stmt", u"FrToDt", u"FrDtTm"}) || at({u"Stmt", u"FrToDt", u"FrDt"})) {
            m_part->from = dateOf(value, QStringLiteral("FrDtTm"));
        } else if (at({u"Stmt", u"FrToDt", u"ToDtTm"}) || at({u"Stmt", u"FrToDt", u"ToDt"})) {
            m_part->to = dateOf(value, QStringLiteral("ToDtTm"));
        } else if (at({u"Stmt", u"Acct", u"Id", u"IBAN"}) || at({u"Stmt", u"Acct", u"Id", u"Othr", u"Id"})) {
            // The first identification wins, so a later one does not replace it.
            if (m_part->account.isEmpty()) {
                m_part->account = value.text;
                m_part->accountLine = value.line;
            }
        } else if (at({u"Stmt", u"Acct", u"Ccy"})) {
            if (m_part->currency.isEmpty())
                m_part->currency = value.text;
        } else if (within(u"Bal") && !within(u"Ntry")) {
            // The closing <Bal> itself also arrives here, because it is still on the path;
            // balanceValue() then completes the balance. Entries work the same way.
            balanceValue(value);
        } else if (within(u"Ntry")) {
            entryValue(value);
        }
    }

    void balanceValue(const Value& value)
    {
        if (at({u"Bal", u"Tp", u"CdOrPrtry", u"Cd"}))
            m_balance.type = value;
        else if (at({u"Bal", u"Amt"}))
            m_balance.amount = value;
        else if (at({u"Bal", u"CdtDbtInd"}))
            m_balance.mark = value;
        else if (at({u"Bal", u"Dt", u"Dt"}) || at({u"Bal", u"Dt", u"DtTm"}))
            m_balance.date = value;
        else if (at({u"Stmt", u"Bal"}))
            balanceEnded(value.line);
    }

    void balanceEnded(int line)
    {
        const QString type = m_balance.type.text;
        // OPBD is the opening booked balance, PRCD the closing balance of the previous period and
        // CLBD the closing booked balance.
        const bool opening = type == u"OPBD" || type == u"PRCD";
        const bool closing = type == u"CLBD";
        if (!opening && !closing)
            return; // available, forward and interim balances say nothing of the booked lines
        // Date and amount are checked only from here on, so an incomplete balance of a type not
        // used is no fault.
        const StatedBalance balance{dateOf(m_balance.date, QStringLiteral("Dt"), line),
                                    amountOf(m_balance.amount, m_balance.mark, line)};
        if (m_part->currency.isEmpty())
            m_part->currency = m_balance.currency;
        // The first opening balance is kept, while a later closing balance replaces an earlier
        // one.
        if (opening && !m_part->opening) {
            m_part->opening = balance;
            // An OPBD of 1 May and a PRCD of 30 April both give 1 May as the opening day.
            m_openingDay = type == u"OPBD" ? balance.date : balance.date.addDays(1);
        }
        if (closing)
            m_part->closing = balance;
    }

    // The status comes as plain text in <Sts> or inside <Sts><Cd>. In the second form <Cd> ends
    // first with "BOOK" and <Sts> then ends with an empty text, which must not overwrite it.
    void entryValue(const Value& value)
    {
        if (at({u"Ntry", u"Amt"}))
            m_entry.amount = value;
        else if (at({u"Ntry", u"CdtDbtInd"}))
            m_entry.mark = value;
        else if (at({u"Ntry", u"Sts"}) || at({u"Ntry", u"Sts", u"Cd"}))
            m_entry.status = value.text.isEmpty() && m_entry.status.isSet() ? m_entry.status : value;
        else if (at({u"Ntry", u"BookgDt", u"Dt"}) || at({u"Ntry", u"BookgDt", u"DtTm"}))
            m_entry.bookingDate = value;
        else if (at({u"Ntry", u"ValDt", u"Dt"}) || at({u"Ntry", u"ValDt", u"DtTm"}))
            m_entry.valueDate = value;
        else if (at({u"Ntry", u"AddtlNtryInf"}))
            m_entry.info = value;
        else if (at({u"RltdPties", u"Dbtr", u"Nm"}) || at({u"RltdPties", u"Dbtr", u"Pty", u"Nm"}))
            m_entry.debtors << value.text;
        else if (at({u"RltdPties", u"Cdtr", u"Nm"}) || at({u"RltdPties", u"Cdtr", u"Pty", u"Nm"}))
            m_entry.creditors << value.text;
        else if (at({u"RmtInf", u"Ustrd"}))
            m_entry.remittance << value.text;
        else if (at({u"RmtInf", u"Strd", u"CdtrRefInf", u"Ref"}))
            m_entry.references << value.text;
        else if (at({u"Stmt", u"Ntry"}))
            entryEnded();
    }

    void entryEnded()
    {
        const QString status = m_entry.status.text;
        // An entry without a status counts as booked.
        if (!status.isEmpty() && status != u"BOOK")
            return; // pending or for information only: not booked by the bank yet
        StatementLine line;
        line.sourceLine = m_entry.line;
        line.amount = amountOf(m_entry.amount, m_entry.mark, m_entry.line);
        if (m_entry.bookingDate.isSet())
            line.bookingDate = dateOf(m_entry.bookingDate, QStringLiteral("BookgDt"));
        if (m_entry.valueDate.isSet())
            line.valueDate = dateOf(m_entry.valueDate, QStringLiteral("ValDt"));
        if (!line.date().isValid())
            throw faultAtLine(m_path, m_entry.line, QStringLiteral("Der Eintrag <Ntry> hat kein Buchungsdatum (<BookgDt>)."));
        // For money going out the counterparty is the creditor, for money coming in the debtor: an
        // entry of 12.50 with DBIT becomes -1250 and takes the creditor's name.
        const bool debit = line.amount < 0;
        const QStringList& party = debit ? m_entry.creditors : m_entry.debtors;
        const QStringList& other = debit ? m_entry.debtors : m_entry.creditors;
        // value(0) gives an empty name when neither side has one. Of several transactions only the
        // first name is used.
        line.counterparty = (party.isEmpty() ? other : party).value(0).simplified();
        // The unstructured text is preferred, then the creditor references, then the bank's
        // additional information.
        QStringList text = m_entry.remittance;
        if (text.isEmpty())
            text = m_entry.references;
        if (text.isEmpty() && m_entry.info.isSet())
            text << m_entry.info.text;
        line.text = text.join(u' ').simplified();
        // The amount of an entry is in the account's currency; one in another is no line of it.
        if (m_part->currency.isEmpty()) {
            // Reached when neither the account nor a balance before this entry gave a currency;
            // the following entries are then measured against this one.
            m_part->currency = m_entry.currency;
        } else if (!m_entry.currency.isEmpty() && m_entry.currency != m_part->currency) {
            throw faultAtLine(m_path, m_entry.line, QStringLiteral("Der Eintrag <Ntry> ist in %1, der Kontoauszug in %2.")
                                                        .arg(m_entry.currency, m_part->currency));
        }
        // Appended only after every check has passed, and counted at once, so the part's stretch
        // of lines stays exact.
        m_statement.lines << line;
        ++m_part->lineCount;
    }

    // "2023-05-02" or "2023-05-02T10:15:00+02:00": the day.
    QDate dateOf(const Value& value, const QString& element, int lineWithout = 0) const
    {
        // Entries call this only for dates that are set, so a missing one can only be a balance's,
        // as the message says.
        if (!value.isSet())
            throw faultAtLine(m_path, lineWithout, QStringLiteral("Im Saldo <Bal> fehlt das Datum <%1>.").arg(element));
        // The day is taken as written, without converting the time zone: half past midnight on 2
        // May at +02:00 stays 2 May.
        const QDate date = QDate::fromString(value.text.left(10), Qt::ISODate);
        if (!date.isValid() || (value.text.size() > 10 && value.text[10] != u'T'))
            throw faultAtLine(m_path, value.line, QStringLiteral("Im Element <%1> steht kein Datum („%2“).").arg(element, value.text));
        return statementDate(date, m_path, value.line);
    }

    // "1234.56" with CRDT or DBIT: the signed amount in whole cents.
    Cents amountOf(const Value& amount, const Value& mark, int lineWithout) const
    {
        if (!amount.isSet())
            throw faultAtLine(m_path, lineWithout, QStringLiteral("Es fehlt der Betrag <Amt>."));
        // Accepts "12" and "12.5" but not "-12", ".5" or "1,234.56"; the sign comes from the mark
        // alone.
        static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral(R"([0-9]+(\.[0-9]+)?)")));
        if (!decimal.match(amount.text).hasMatch())
            throw faultAtLine(m_path, amount.line, QStringLiteral("Im Element <Amt> steht kein Betrag („%1“).").arg(amount.text));
        // A missing mark is refused as well, because without it the direction of the money is
        // unknown. Having no line of its own, it is reported at the caller's line.
        if (mark.text != u"CRDT" && mark.text != u"DBIT") {
            throw faultAtLine(m_path, mark.isSet() ? mark.line : lineWithout,
                              QStringLiteral("Im Element <CdtDbtInd> steht weder CRDT noch DBIT („%1“).").arg(mark.text));
        }
        // readAmount() is given a decimal comma, so "1234.56" goes in as "1234,56". The pattern
        // above has already refused texts that hold a comma themselves.
        const auto typed = readAmount(QString(amount.text).replace(u'.', u','), AmountStyle::Unsigned);
        if (!typed)
            throw faultAtLine(m_path, amount.line, QStringLiteral("Im Element <Amt> steht kein Betrag („%1“).").arg(amount.text));
        return statementAmount(*typed, mark.text == u"DBIT", m_path, amount.line, amount.text);
    }

    QIODevice& m_device;
    QXmlStreamReader m_xml;
    QString m_path;
    QString m_account;  // the account chosen of a file of several; may be empty
    Statement m_statement;
    // Null between statements, which makes ended() skip whatever stands there.
    StatementPart* m_part = nullptr; // the statement (Stmt) open now
    QStringList m_open; // the names of the elements open now, the outermost first
    QHash<QString, int> m_openByName; // how many elements of each name are open now
    // The text since the last start or end tag, and below it the line of the last start tag.
    QString m_text;
    int m_line = 0;
    bool m_sawStatement = false;
    QDate m_openingDay; // the first day the opening balance of the open statement speaks of
    Balance m_balance;
    Entry m_entry;
};

} // namespace

// Each call builds its own reader, so nothing carries over from one file to the next.
Statement readCamt(QIODevice& device, const QString& path, const QString& account)
{
    return CamtReader(device, path, account).read();
}

} // namespace zelvin
