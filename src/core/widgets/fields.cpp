#include "fields.h"

#include "core/dates.h"
#include "core/keyfilters.h"
#include "core/visiblelength.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

namespace zelvin {

namespace {

using KeyFilter = char16_t (*)(char16_t);

// Keys that move the focus, confirm or cancel are the dialog's, never the field's content.
bool isDialogKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

// Text that reaches the field other than by a typed key (pasted with Ctrl+V or Shift+Insert,
// dropped, or brought back by Ctrl+Z) passes the same filter: every character must be one that
// typing could put there, or the change is refused.
class FilterValidator final : public QValidator {
public:
    FilterValidator(KeyFilter filter, QObject* parent) : QValidator(parent), m_filter(filter) {}

    State validate(QString& input, int&) const override
    {
        for (const QChar c : std::as_const(input)) {
            if (m_filter(c.unicode()) == 0)
                return Invalid;
        }
        return Acceptable;
    }

private:
    KeyFilter m_filter;
};

class FieldBehaviour final : public QObject {
public:
    FieldBehaviour(QLineEdit* field, KeyFilter filter, bool rewriteDate)
        : QObject(field), m_field(field), m_filter(filter), m_rewriteDate(rewriteDate)
    {
        field->installEventFilter(this);
        if (filter)
            field->setValidator(new FilterValidator(filter, field));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // The filter sees each typed character code; a dropped key never reaches the field.
            // Shortcuts (Ctrl+C, V, X, A, Z) and other keys that type nothing are the field's own.
            const bool typesACharacter = text.size() == 1 && text[0].isPrint()
                                         && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
            return m_filter && typesACharacter && !isDialogKey(key->key()) && m_filter(text[0].unicode()) == 0;
        }
        case QEvent::FocusIn:
            // After the mouse press that gave the focus has placed the cursor.
            QTimer::singleShot(0, m_field, &QLineEdit::selectAll);
            return false;
        case QEvent::FocusOut:
            if (m_rewriteDate) {
                if (const auto date = parseDate(m_field->text()))
                    m_field->setText(formatDate(*date));
            }
            return false;
        default:
            return false;
        }
    }

private:
    QLineEdit* m_field;
    KeyFilter m_filter;
    bool m_rewriteDate;
};

// Keeps what the user types or pastes into a field within a number of characters as the user sees
// them. It knows the field's text before each change, so that of an insertion that does not fit it
// keeps as much as fits. A text the program puts there (setText, which leaves the field unmodified)
// stays whole, however long: the limit is on typing, never on what is stored. The user may always
// shorten such a text; typing into it waits until it fits.
class VisibleLengthLimit final : public QValidator {
public:
    VisibleLengthLimit(QLineEdit* field, int characters)
        : QValidator(field), m_field(field), m_characters(characters), m_before(field->text())
    {
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
    }

    State validate(QString& input, int& pos) const override
    {
        // The user's edits mark the field modified before they are validated; setText does not.
        if (!m_field->isModified() || visibleLength(input) <= m_characters)
            return Acceptable;
        // The text around the change stayed; what lies between is new.
        qsizetype head = 0;
        while (head < m_before.size() && head < input.size() && m_before[head] == input[head])
            ++head;
        qsizetype tail = 0;
        while (tail < m_before.size() - head && tail < input.size() - head
               && m_before[m_before.size() - 1 - tail] == input[input.size() - 1 - tail])
            ++tail;
        if (head + tail == input.size())
            return Acceptable; // nothing new: text was only taken away
        // Never split a surrogate pair at either end of the new text.
        if (head > 0 && input[head - 1].isHighSurrogate())
            --head;
        if (tail > 0 && input[input.size() - tail].isLowSurrogate())
            --tail;
        const QString kept = input.left(head) + input.right(tail);
        const int room = m_characters - visibleLength(kept);
        if (room <= 0)
            return Invalid;
        const QString inserted = leftVisible(QStringView(input).mid(head, input.size() - head - tail), room);
        input = input.left(head) + inserted + input.right(tail);
        pos = int(head + inserted.size());
        return visibleLength(input) <= m_characters ? Acceptable : Invalid;
    }

private:
    const QLineEdit* m_field;
    int m_characters;
    QString m_before;
};

} // namespace

void selectAllOnFocus(QLineEdit* field)
{
    new FieldBehaviour(field, nullptr, false);
}

void makeDateField(QLineEdit* field)
{
    new FieldBehaviour(field, dateKeyFilter, true);
}

void makeAmountField(QLineEdit* field)
{
    new FieldBehaviour(field, amountKeyFilter, false);
}

void limitLength(QLineEdit* field, int characters)
{
    field->setValidator(new VisibleLengthLimit(field, characters));
}

} // namespace zelvin
