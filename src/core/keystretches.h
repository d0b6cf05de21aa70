#pragma once

#include "recordsource.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace zelvin {

class Database;

// The rows of one part of a keyed result, gone through in stretches of its sort key: each stretch is
// one aggregate statement ("count(*)", "sum(Buchung.Betrag)") over the rows whose sort value lies in
// the stretch's key range, read through the index. A stretch is sized to take a few milliseconds:
// its length in days (for ISO dates) or in numbers grows while stretches are quick and shrinks when
// they are slow, and a statement that runs far past that is interrupted and tried again over a
// shorter stretch. So work over millions of rows is done in steps between the user's events, and no
// statement holds a read lock for longer than a step.
class KeyStretches {
public:
    struct Stretch {
        QVariant last;  // the stretch holds the rows after the previous stretch up to and with this value
        QVariant value; // the aggregate over them (NULL when none)
    };

    KeyStretches(const Database& db, std::shared_ptr<const KeyedResult> result, ResultPart part, QString aggregate);

    // The next stretch; nothing once the whole range is gone through. Throws zelvin::Error.
    std::optional<Stretch> next();
    bool done() const { return m_done; }

    // Every stretch this many days or numbers long, however long it takes (tests).
    void setFixedLength(qint64 length);

    // A stretch takes about this long; one that runs past interruptAfter is tried again shorter.
    static constexpr int stretchMilliseconds = 3;
    static constexpr int interruptAfterMilliseconds = 25;

private:
    // The first and last sort value of the result's range that the table holds (over the index alone).
    void findEnds();
    // The sort value length steps after value; nothing when the value is no ISO date or number.
    static std::optional<QVariant> advance(const QVariant& value, qint64 length);

    const Database& m_db;
    std::shared_ptr<const KeyedResult> m_result;
    ResultPart m_part;
    QString m_aggregate;
    bool m_started = false;
    bool m_done = false;
    QVariant m_lower; // where the next stretch begins: after it (m_lowerOpen) or with it
    bool m_lowerOpen = false;
    QVariant m_last;
    qint64 m_length = 32;
    bool m_fixed = false;
};

// The parts of a keyed result gone through one after the other, each in its stretches: the count
// of a grid and the total of a view take their steps from it.
class ResultStretches {
public:
    // length: as KeyStretches::setFixedLength; 0 sizes the stretches by time.
    ResultStretches(const Database& db, std::shared_ptr<const KeyedResult> result, QList<ResultPart> parts,
                    QString aggregate, qint64 length = 0);
    ~ResultStretches();

    // One stretch of the part being gone through (nothing when that part has no rows in the range);
    // every part gives at least one step, in order.
    struct Step {
        int part;
        std::optional<KeyStretches::Stretch> stretch;
    };
    // The next step; nothing once every part is done. Throws zelvin::Error.
    std::optional<Step> next();
    bool done() const { return m_part >= int(m_parts.size()); }

private:
    const Database& m_db;
    std::shared_ptr<const KeyedResult> m_result;
    QList<ResultPart> m_parts;
    QString m_aggregate;
    qint64 m_length;
    int m_part = 0;
    std::unique_ptr<KeyStretches> m_current;
};

} // namespace zelvin
