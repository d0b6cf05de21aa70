/*
 * The dialog in which accounts or categories, depending on the mode given to the constructor, are
 * listed, added, edited and deleted. Its state is held in two buttons: with cmdNeu and
 * cmdBearbeiten both enabled the user is browsing, with cmdNeu off a new entry is being typed,
 * with cmdBearbeiten off an existing one is being edited. cmdNeu_Click and cmdBearbeiten_Click
 * open the input area, cmdSpeichern_Click writes through m_entries, and cmdAbbrechen_Click leads
 * back to browsing. Work on the entries runs inside an ErrorReport, and SucheBezeichnungen reads
 * the list again after a save or a delete.
 */
#include "frmkonto.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/texts.h"
#include "core/visiblelength.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/fields.h"
#include "core/widgets/helptopics.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace zelvin {

namespace {

// Sizes in twips. The heights are the window's outer heights; the title bar and border of the
// fixed dialog the layout was drawn for take 405 twips of the height and 90 of the width.
constexpr int outerWidth = 4950;
constexpr int frameWidth = 90;
constexpr int frameHeight = 405;
// Each height less the frame must end between two rows of the layout. 2800 - 405 = 2395 lies below
// the buttons (1890 + 375 = 2265) and above the name row at 2550; 3270 - 405 = 2865 just takes in
// the name row, which ends at 2835; 4200 - 405 = 3795 takes in the remark, which ends at 3705.
constexpr int heightListOnly = 2800;
constexpr int heightNameRow = 3270;
constexpr int heightNameAndRemark = 4200;

// The hint beside the name field spells this number out in its own text, so the two must be
// changed together.
constexpr int maxNameLength = 20;
constexpr int maxRemarkLength = 100;

// The multi-line remark field: takes no more than its maximum from the keyboard or a paste, moves
// the focus on with Tab, and selects its whole text when it gets the focus.
class RemarkField final : public QPlainTextEdit {
public:
    RemarkField(int maxLength, QWidget* parent) : QPlainTextEdit(parent), m_maxLength(maxLength)
    {
        setTabChangesFocus(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // Cursor keys carry no text, and Backspace or Ctrl+V carry a control character; they pass,
        // so that a full field can still be corrected. What Ctrl+V pastes is limited in
        // insertFromMimeData.
        const bool inserts = !text.isEmpty()
                             && (text.front().isPrint() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
        if (inserts && visibleLength(text) > room()) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        // Text that is too long is cut to what fits instead of being refused, and content without
        // text is ignored.
        if (source->hasText())
            insertPlainText(leftVisible(source->text(), room()));
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusInEvent(event);
        // After the mouse press that gave the focus has placed the cursor.
        QTimer::singleShot(0, this, &QPlainTextEdit::selectAll);
    }

private:
    // How many characters, as the user sees them, may still be typed in place of the selection.
    int room() const
    {
        // The selection is taken off because the new text replaces it: with 100 characters in the
        // field and 3 of them selected, 3 may still be typed.
        const int length = visibleLength(toPlainText()) - visibleLength(textCursor().selectedText());
        // setPlainText does not go through this limit, so a loaded remark may be longer than the
        // maximum. The room is then 0, not negative, and the text can still be shortened.
        return std::max(0, m_maxLength - length);
    }

    int m_maxLength;
};

QStringList nameTaken()
{
    return {QStringLiteral("Die von Ihnen eingegebene Bezeichnung"), QStringLiteral("ist bereits vorhanden.")};
}

} // namespace

frmKonto::frmKonto(Context& context, MasterTable mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context), m_entries(context.db, mode)
{
    setObjectName(QStringLiteral("frmKonto"));

    lblKontoRubrik = named(new QLabel(this), QStringLiteral("lblKontoRubrik"));
    lblKontoRubrik->setWordWrap(true);
    lblKontoRubrik->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lstBezeichnung = named(new QListWidget(this), QStringLiteral("lstBezeichnung"));
    lstBezeichnung->setSelectionMode(QAbstractItemView::SingleSelection);
    placeTwips(lblKontoRubrik, 90, 180, 1575, 855);
    placeTwips(lstBezeichnung, 1710, 90, 3120, 1035);

    const auto button = [this](const QString& text, const QString& name, int left, int top) {
        auto* b = named(new QPushButton(text, this), name);
        b->setAutoDefault(false); // the dialog has no default button (keyPressEvent)
        placeTwips(b, left, top, 1185, 375);
        return b;
    };
    cmdNeu = button(QStringLiteral("&Neu >>"), QStringLiteral("cmdNeu"), 180, 1350);
    cmdBearbeiten = button(QStringLiteral("&Bearbeiten >>"), QStringLiteral("cmdBearbeiten"), 1875, 1350);
    cmdLoeschen = button(QStringLiteral("&Löschen"), QStringLiteral("cmdLöschen"), 3600, 1350);
    cmdSpeichern = button(QStringLiteral("&Speichern"), QStringLiteral("cmdSpeichern"), 210, 1890);
    cmdAbbrechen = button(QStringLiteral("&Abbrechen"), QStringLiteral("cmdAbbrechen"), 1875, 1890);
    cmdBeenden = button(QStringLiteral("&Ende"), QStringLiteral("cmdBeenden"), 3600, 1890);

    lblBezeichnung = named(new QLabel(QStringLiteral("Bezeichnung"), this), QStringLiteral("lblBezeichnung"));
    txtBezeichnung = named(new QLineEdit(this), QStringLiteral("txtBezeichnung"));
    lblMaxZeichen = named(new QLabel(QStringLiteral("(max. 20 Zeichen)"), this), QStringLiteral("lblMaxZeichen"));
    lblBemerkung = named(new QLabel(QStringLiteral("Bemerkung"), this), QStringLiteral("lblBemerkung"));
    txtBemerkung = named(new RemarkField(maxRemarkLength, this), QStringLiteral("txtBemerkung"));
    placeTwips(lblBezeichnung, 90, 2550, 1575, 285);
    placeTwips(txtBezeichnung, 1710, 2550, 1845, 285);
    placeTwips(lblMaxZeichen, 3600, 2550, 1260, 285);
    placeTwips(lblBemerkung, 90, 2970, 1575, 285);
    placeTwips(txtBemerkung, 1725, 2970, 3120, 735);
    // The hint has only the narrow space right of the name field: its type is made as small as that needs.
    QFont hintFont = lblMaxZeichen->font();
    // Goes down in half points until the text fits or 6 points are reached: from 9 points that is
    // at most six steps. A font sized in pixels reports -1 points and stays as it is.
    while (QFontMetrics(hintFont).horizontalAdvance(lblMaxZeichen->text()) > lblMaxZeichen->width()
           && hintFont.pointSizeF() > 6)
        hintFont.setPointSizeF(hintFont.pointSizeF() - 0.5);
    lblMaxZeichen->setFont(hintFont);
    limitLength(txtBezeichnung, maxNameLength);
    selectAllOnFocus(txtBezeichnung);
    txtBezeichnung->setAccessibleName(lblBezeichnung->text());
    txtBezeichnung->setAccessibleDescription(lblMaxZeichen->text());
    txtBemerkung->setAccessibleName(lblBemerkung->text());

    // Name and remark are typed before they are saved: Tab leads from the fields to "Speichern".
    setTabChain({lstBezeichnung, cmdNeu,       cmdBearbeiten, cmdLoeschen, txtBezeichnung,
                 txtBemerkung,   cmdSpeichern, cmdAbbrechen,  cmdBeenden});

    connect(cmdNeu, &QPushButton::clicked, this, &frmKonto::cmdNeu_Click);
    connect(cmdBearbeiten, &QPushButton::clicked, this, &frmKonto::cmdBearbeiten_Click);
    // A double-click acts on the list's selection, as the button does; the item that the signal
    // brings is not used.
    connect(lstBezeichnung, &QListWidget::itemDoubleClicked, this, &frmKonto::cmdBearbeiten_Click);
    connect(cmdLoeschen, &QPushButton::clicked, this, &frmKonto::cmdLoeschen_Click);
    connect(cmdSpeichern, &QPushButton::clicked, this, &frmKonto::cmdSpeichern_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmKonto::cmdAbbrechen_Click);
    connect(cmdBeenden, &QPushButton::clicked, this, &frmKonto::cmdBeenden_Click);

    // Loading.
    setWindowTitle(tableName(mode) + QStringLiteral(" bearbeiten"));
    // Comes before centreOnScreen because it gives the dialog its fixed size.
    showArea(Area::ListOnly);
    lblKontoRubrik->setText(mode == MasterTable::Konto ? QStringLiteral("Bestehende Konten") : QStringLiteral("Bestehende Rubriken"));
    lstBezeichnung->setAccessibleName(lblKontoRubrik->text());
    setHelpTopic(this, mode == MasterTable::Konto ? HelpTopic::Accounts : HelpTopic::Categories);
    centreOnScreen(this);
    SucheBezeichnungen();
}

void frmKonto::showArea(Area area)
{
    const bool open = area == Area::Open;
    const bool withRemark = open && m_entries.table() == MasterTable::Konto;
    // Only accounts show a remark, so a category opens no further than the name row. The children
    // stand at fixed positions, and the dialog's height alone decides how many rows are in view.
    const int outerHeight = !open ? heightListOnly : withRemark ? heightNameAndRemark : heightNameRow;
    setFixedSize(twips(this, outerWidth - frameWidth), twips(this, outerHeight - frameHeight));
    // What lies below the dialog's edge is hidden as well, so that Tab never leads into an unseen field.
    for (QWidget* nameRow : std::initializer_list<QWidget*>{lblBezeichnung, txtBezeichnung, lblMaxZeichen})
        nameRow->setVisible(open);
    lblBemerkung->setVisible(withRemark);
    txtBemerkung->setVisible(withRemark);
}

// These two buttons are the dialog's record of its state. Turning either of them off for another
// reason would make cmdSpeichern_Click and cmdBeenden_Click act as if input were open.
bool frmKonto::browsing() const
{
    return cmdNeu->isEnabled() && cmdBearbeiten->isEnabled();
}

// Gives an empty string when nothing is selected; callers that must tell the user so ask the
// selection itself as well.
QString frmKonto::selectedName() const
{
    const QList<QListWidgetItem*> selected = lstBezeichnung->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// The action is an infinitive that completes the last line: "löschen" gives "bevor Sie ihn löschen
// können." The list is named by the label above it, so the text fits accounts and categories
// alike.
void frmKonto::refuseWithoutSelection(const QString& action)
{
    m_context.messages.notice({QStringLiteral("Sie müssen erst einen Eintrag in"),
                               QStringLiteral("der Liste '") + lblKontoRubrik->text() + QStringLiteral("' markieren,"),
                               QStringLiteral("bevor Sie ihn %1 können.").arg(action)});
}

void frmKonto::cmdNeu_Click()
{
    // cmdNeu stays enabled while an entry is being edited, so the click is turned away here.
    // Otherwise the input would be cleared and saving would take the edit for a new entry.
    if (!cmdBearbeiten->isEnabled())
        return;
    showArea(Area::Open);
    cmdNeu->setEnabled(false);
    txtBezeichnung->clear();
    txtBemerkung->clear();
    txtBezeichnung->setFocus();
}

void frmKonto::cmdBearbeiten_Click()
{
    const bool selected = !lstBezeichnung->selectedItems().isEmpty();
    const QString name = selectedName();
    if (isProtectedName(name)) {
        m_context.messages.notice(QStringLiteral("Dieser Eintrag kann nicht bearbeitet werden!"));
        return;
    }
    // Reached by a double-click while a new entry is being typed, or by the button, which is still
    // enabled then: the typed input must not be overwritten.
    if (!cmdNeu->isEnabled())
        return;
    if (!selected) {
        refuseWithoutSelection(QStringLiteral("bearbeiten"));
        return;
    }

    ErrorReport report(m_context, QStringLiteral("cmdBearbeiten_Click (frmKonto)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Of a live and a deleted entry with the same name, the live one is edited.
        const MasterEntry entry = liveEntryOf(step, name);
        showArea(Area::Open);
        txtBezeichnung->setText(entry.name);
        txtBemerkung->setPlainText(entry.remark);
        // The name field may be changed before saving, so the old name is kept to tell
        // m_entries.change which entry is meant.
        m_editedName = name;
        cmdBearbeiten->setEnabled(false);
        txtBezeichnung->setFocus();
    });
}

// The list may be older than the table, so a listed name need not have a live entry any more; that
// case is raised as an error like a failed query. The dereference at the end relies on required()
// not returning normally when its step has thrown.
MasterEntry frmKonto::liveEntryOf(HandlerSteps& step, const QString& name)
{
    std::optional<MasterEntry> entry;
    step.required([&] {
        entry = m_entries.liveEntry(name, m_context.clock.now());
        if (!entry)
            throw ownError(OwnError::NoCurrentRecord);
    });
    return *entry;
}

void frmKonto::cmdLoeschen_Click()
{
    const bool selected = !lstBezeichnung->selectedItems().isEmpty();
    const QString name = selectedName();
    if (isProtectedName(name)) {
        m_context.messages.notice(QStringLiteral("Dieser Eintrag kann nicht gelöscht werden!"));
        return;
    }
    // Nothing is deleted while input is open; otherwise the very entry being edited could be
    // removed.
    if (!browsing())
        return;
    if (!selected) {
        refuseWithoutSelection(QStringLiteral("löschen"));
        return;
    }

    ErrorReport report(m_context, QStringLiteral("cmdLöschen_Click (frmKonto)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Looked up before the question, so that the user is not asked about an entry that is
        // already gone. The removal then goes by the ID found here, not by the name.
        const MasterEntry entry = liveEntryOf(step, name);
        const Answer answer = m_context.messages.show(
            {{QStringLiteral("Wollen Sie den Eintrag"), name + QStringLiteral(" wirklich löschen?")}, MessageIcon::Question,
             MessageButtons::YesNo});
        if (answer == Answer::Yes)
            step.independent([&] { m_entries.remove(entry.id, m_context.clock.today()); });
        // The list is read again after a "No" too, which also brings in what has changed in the
        // meantime.
        SucheBezeichnungen();
    });
}

void frmKonto::cmdSpeichern_Click()
{
    // The button remains visible and enabled while browsing, when there is nothing to save.
    if (browsing())
        return;
    if (txtBezeichnung->text().isEmpty()) {
        m_context.messages.notice(QStringLiteral("Bitte geben Sie eine Bezeichnung ein!"));
        txtBezeichnung->setFocus();
        return;
    }
    // The remark is passed on for categories as well, though their field is hidden: a new category
    // is therefore created with this dash.
    if (txtBemerkung->toPlainText().isEmpty())
        txtBemerkung->setPlainText(QStringLiteral("-"));

    ErrorReport report(m_context, QStringLiteral("cmdSpeichern_Click (frmKonto)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        const QString name = txtBezeichnung->text();
        const QString remark = txtBemerkung->toPlainText();
        // One point in time serves the checks and the write, so that both judge by the same moment
        // which entries are live.
        const QDateTime now = m_context.clock.now();
        const auto refuseTakenName = [this] {
            m_context.messages.show({nameTaken(), MessageIcon::Information});
            txtBezeichnung->setFocus();
        };

        // A failed write keeps the dialog as it is, with the input, to be saved again or cancelled.
        if (!cmdNeu->isEnabled()) {
            // A new entry. A name in use is refused; failing that, a deleted entry of the same
            // name is offered for restoring; only when there is neither is one created. If "Auto"
            // was deleted earlier and is typed again, the question appears and "Yes" brings the
            // old entry back instead of making a second one.
            bool taken = false;
            std::optional<MasterEntry> deleted;
            step.required([&] {
                taken = m_entries.isTaken(name, now);
                if (!taken)
                    deleted = m_entries.deletedEntry(name, now);
            });
            if (taken) {
                refuseTakenName();
                return;
            }
            if (deleted) {
                // The question is answered before anything is written.
                const Answer answer = m_context.messages.show(
                    {{QStringLiteral("Die von Ihnen eingegebene Bezeichnung"),
                      QStringLiteral("wurde am ") + formatDate(deleted->bis) + QStringLiteral(" gelöscht."),
                      QStringLiteral("Soll die Löschung wieder rückgängig"), QStringLiteral("gemacht werden?")},
                     MessageIcon::Question, MessageButtons::YesNo});
                // After "No" the input stays open with the focus on the name, so that another one
                // can be typed.
                if (answer != Answer::Yes) {
                    txtBezeichnung->setFocus();
                    return;
                }
                step.required([&] { taken = !m_entries.restore(deleted->id, now); });
            } else {
                step.required([&] { taken = !m_entries.create(name, remark, now); });
            }
            // Another user may have taken the name since it was checked above.
            if (taken) {
                refuseTakenName();
                return;
            }
        } else {
            // An existing entry: change() is given the old name and the new values and reports a
            // taken name itself, so no check goes before it.
            ChangeResult result = ChangeResult::Changed;
            step.required([&] { result = m_entries.change(m_editedName, name, remark, now); });
            if (result == ChangeResult::NameTaken) {
                refuseTakenName();
                return;
            }
            // Unlike a taken name, this does not return: there is no live entry left to save to,
            // so the input closes and the list is read again.
            if (result == ChangeResult::NoLongerLive)
                m_context.messages.notice(QStringLiteral("FEHLER in Routine cmdSpeichern!"));
        }
        // Used here for its clearing up. It must come after the write, since it empties the fields
        // and m_editedName.
        cmdAbbrechen_Click();
        SucheBezeichnungen();
    });
}

// Drops the input without asking and returns to browsing. Both buttons are turned on whichever was
// off, so it serves new and edited entries alike.
void frmKonto::cmdAbbrechen_Click()
{
    showArea(Area::ListOnly);
    txtBezeichnung->clear();
    txtBemerkung->clear();
    m_editedName.clear();
    cmdBearbeiten->setEnabled(true);
    cmdNeu->setEnabled(true);
}

void frmKonto::cmdBeenden_Click()
{
    // Only open input is worth a question; while browsing, the dialog ends at once.
    if (!browsing()) {
        const Answer answer = m_context.messages.show(
            {texts::reallyLeave(QStringLiteral("Wollen Sie wirklich beenden?")), MessageIcon::Exclamation, MessageButtons::YesNo});
        if (answer != Answer::Yes)
            return;
    }
    accept();
}

void frmKonto::SucheBezeichnungen()
{
    ErrorReport report(m_context, QStringLiteral("SucheBezeichnungen (frmKonto)"), [this] { done(Rejected); });
    report.run([this](HandlerSteps& step) {
        step.independent([this] {
            // The names are read before the list is cleared, so a failed read leaves the old list
            // standing. Refilling drops the selection: an entry must be marked again before it can
            // be edited or deleted.
            const QStringList names = m_entries.listedNames(m_context.clock.now());
            lstBezeichnung->clear();
            lstBezeichnung->addItems(names);
        });
    });
}

// The two helpers come first and return true for a key they have dealt with. QDialog must not get
// Escape, since its own handling would reject the dialog at once, without the question in
// cmdBeenden_Click.
void frmKonto::keyPressEvent(QKeyEvent* event)
{
    // No default button: Enter presses the focused button, and nothing elsewhere. No cancel button
    // either: Escape presses "Ende", which asks before unsaved input is lost.
    if (!pressFocusedButtonOnEnter(event) && !pressEndButtonOnEscape(event, cmdBeenden))
        QDialog::keyPressEvent(event);
}

} // namespace zelvin
