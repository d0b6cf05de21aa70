/*
 * Helpers the program's dialogs share: they place controls given in twips, fill lists of names
 * from the ledger, turn a chosen name into an ID and settle what Escape and Enter do. A list is
 * filled with the names live at the clock's present time, and a choice is looked up again when it
 * is made, so a name can fail then; chosenId throws in that case, while keepChosenId has the
 * failure shown. The key helpers return true for a key they consumed.
 */
#include "dialogs.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/errorreport.h"
#include "core/errors.h"
#include "core/names.h"
#include "core/placement.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QDialog>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

namespace zelvin {

namespace {

// The widget's own screen decides, then the primary one; a null widget is allowed. Without any
// screen 96 dots per inch apply, where 1440 twips (one inch) make 96 pixels.
double logicalDpi(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace

QLabel* wrappingLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setWordWrap(true);
    return label;
}

void keepPlaceWhenHidden(QWidget* control)
{
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
}

int twips(const QWidget* reference, int value)
{
    return twipsToPixels(value, logicalDpi(reference));
}

void placeTwips(QWidget* control, int left, int top, int width, int height)
{
    // The hint is already in pixels, so it is not converted. It is read once, here: text and font
    // have to be set before the control is placed.
    const QSize hint = control->sizeHint();
    control->setGeometry(twips(control, left), twips(control, top), width > 0 ? twips(control, width) : hint.width(),
                         height > 0 ? twips(control, height) : hint.height());
}

void setTabChain(std::initializer_list<QWidget*> chain)
{
    QWidget* previous = nullptr;
    for (QWidget* control : chain) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void fillNameList(QComboBox* list, const QStringList& names)
{
    list->clear();
    list->addItems(names);
    list->setCurrentIndex(-1);
}

void fillAccountAndCategoryLists(QWidget* dialog, Context& context)
{
    // One moment serves both lists, so they show the same state. A dialog that has only one of
    // them is fine.
    const QDateTime now = context.clock.now();
    if (auto* accounts = dialog->findChild<QComboBox*>(QStringLiteral("cboKonto")))
        fillNameList(accounts, liveNames(context.db, MasterTable::Konto, now));
    if (auto* categories = dialog->findChild<QComboBox*>(QStringLiteral("cboRubrik")))
        fillNameList(categories, liveNames(context.db, MasterTable::Rubrik, now));
}

void showCounterAccountList(Context& context, QComboBox* list, QLabel* caption, bool shown)
{
    if (shown) {
        runShowingFailure(context, [&] {
            const QStringList accounts = liveNames(context.db, MasterTable::Konto, context.clock.now());
            // The names are read before fillNameList clears anything, so a failing query leaves
            // the old entries; so does an empty result.
            if (!accounts.isEmpty())
                fillNameList(list, accounts);
        });
    }
    caption->setVisible(shown);
    list->setVisible(shown);
}

int chosenId(Context& context, const QComboBox* list, MasterTable table, QLineEdit* idField)
{
    idField->clear();
    const auto id = idForName(context.db, table, list->currentText(), context.clock.now());
    if (!id)
        throw ownError(OwnError::NoCurrentRecord);
    idField->setText(QString::number(*id));
    return *id;
}

void keepChosenId(Context& context, QComboBox* list, MasterTable table, QLineEdit* idField)
{
    // The activated signal comes from the user's choice, not from setCurrentIndex, so filling the
    // list looks up nothing. The context and idField are captured without ownership and must live
    // as long as the list.
    QObject::connect(list, &QComboBox::activated, list, [&context, list, table, idField] {
        if (!list->currentText().isEmpty())
            runShowingFailure(context, [&] { chosenId(context, list, table, idField); });
    });
}

void setValueLabel(QLabel* label, const QString& value)
{
    // The label keeps its place; a value too wide for it is shown in a smaller type rather than cut.
    static const char* const fullSize = "zelvinFullPointSize";
    // The first call stores the full size and later calls start from it; otherwise one long value
    // would leave the label small for every short one after it.
    if (!label->property(fullSize).isValid())
        label->setProperty(fullSize, label->font().pointSizeF());
    QFont font = label->font();
    font.setPointSizeF(label->property(fullSize).toDouble());
    const int room = label->contentsRect().width() - 2 * label->margin();
    // Shrinks by half a point until the value fits or 4 points are reached. The room is the
    // label's present width, so the label must be placed first.
    while (font.pointSizeF() > 4 && QFontMetrics(font).horizontalAdvance(value) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
    label->setText(value);
    label->setAccessibleName(value);
}

bool keepOpenOnEscape(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

// Escape together with a modifier is declined and left to the caller.
bool pressEndButtonOnEscape(QKeyEvent* event, QAbstractButton* endButton)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    event->accept();
    if (endButton->isEnabled())
        endButton->click();
    return true;
}

bool pressFocusedButtonOnEnter(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget()); button && button->isEnabled())
        button->click();
    // Consumed even when no push button has the focus, so that QDialog does not go on to look for
    // a default button.
    event->accept();
    return true;
}

int runModal(QDialog& dialog)
{
    // Set before exec(), which would otherwise make the dialog modal for the whole application.
    dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

} // namespace zelvin
