/*
 * Changes the date in a line edit by single keys, through an event filter that acts before the key
 * reaches the field. addDateStepKeys makes the field the filter's parent, so both go together; the
 * clock is kept by reference and must outlive the field.
 */
#include "datestepkeys.h"

#include "core/clock.h"
#include "core/dates.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace zelvin {

namespace {

// Installed after the field's date filter, so that it sees the keys first.
class DateStepKeys : public QObject {
public:
    DateStepKeys(QLineEdit* field, const Clock& clock) : QObject(field), m_field(field), m_clock(clock) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts with these modifiers pass through. Shift isn't tested, because "+" needs it on
        // some keyboards.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text().toLower();
        const QDate today = m_clock.today();
        // An empty or unreadable field counts as today, so "+" there gives tomorrow.
        const QDate shown = parseDate(m_field->text()).value_or(today);
        QDate next;
        if (text == QStringLiteral("+"))
            next = shown.addDays(1);
        else if (text == QStringLiteral("-"))
            next = shown.addDays(-1);
        else if (text == QStringLiteral("h") || text == QStringLiteral("t"))
            next = today;
        else
            return false;
        m_field->setText(formatDate(next));
        m_field->selectAll();
        // Swallows the key, so its character isn't typed over the new date.
        return true;
    }

private:
    QLineEdit* m_field;
    const Clock& m_clock;
};

} // namespace

void addDateStepKeys(QLineEdit* field, const Clock& clock)
{
    field->installEventFilter(new DateStepKeys(field, clock));
}

} // namespace zelvin
