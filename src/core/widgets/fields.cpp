#include "fields.h"

#include "core/dates.h"
#include "core/keyfilters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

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

class FieldBehaviour final : public QObject {
public:
    FieldBehaviour(QLineEdit* field, KeyFilter filter, bool rewriteDate)
        : QObject(field), m_field(field), m_filter(filter), m_rewriteDate(rewriteDate)
    {
        field->installEventFilter(this);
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
            return m_filter && text.size() == 1 && !isDialogKey(key->key()) && m_filter(text[0].unicode()) == 0;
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

} // namespace zelvin
