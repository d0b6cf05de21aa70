/*
 * Builds and runs the dialog that sets one month's income against its expenses for a chosen
 * account. The constructor creates the widgets at fixed positions and then has load fill the
 * lists; the figures stay blank until cmdRechnen is pressed. cmdRechnen_Click turns the selections
 * into a year, a month and an account ID, passes them to monthlySurplus and writes the result into
 * the three value labels. Both load and the click do their work in steps under an ErrorReport,
 * which is given a callback that closes the dialog as Rejected.
 */
#include "frmuebrig.h"

#include "common/readablecolour.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/errorreport.h"
#include "core/dates.h"
#include "common/messages.h"
#include "core/names.h"
#include "core/texts.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/helptopics.h"
#include "surplus/surplus.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace zelvin {

namespace {

// Changes a copy of the widget's font and sets it back, so family and size stay as they were.
void setBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// Left edge and width are those of the value labels in valueRow (1680 and 1740), so the rule
// stands under the figures only; change them together.
QFrame* line(QWidget* parent, const QString& name, int top)
{
    auto* l = named(new QFrame(parent), name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Plain);
    l->setLineWidth(1);
    placeTwips(l, 1680, top, 1740, 30);
    return l;
}

} // namespace

// CustomizeWindowHint turns off the default title bar buttons, which leaves the title and the
// close button named here.
frmUebrig::frmUebrig(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmÜbrig"));
    setWindowTitle(QStringLiteral("Wieviel bleibt übrig?"));
    setHelpTopic(this, HelpTopic::Surplus);

    Label1 = named(new QLabel(QStringLiteral("Für welchen Monat wollen Sie eine Gegenüberstellung der Einnahmen "
                                             "und Ausgaben?"),
                              this),
                   QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    placeTwips(Label1, 120, 120, 5160, 480);
    cboMonat = named(new QComboBox(this), QStringLiteral("cboMonat"));
    cboJahr = named(new QComboBox(this), QStringLiteral("cboJahr"));
    placeTwips(cboMonat, 120, 690, 2000, 315);
    placeTwips(cboJahr, 2280, 690, 1140, 315);
    cboMonat->setAccessibleName(Label1->text());
    cboJahr->setAccessibleName(QStringLiteral("Jahr"));

    Label4 = named(new QLabel(QStringLiteral("Und für welches Konto?"), this), QStringLiteral("Label4"));
    placeTwips(Label4, 120, 1170, 5160, 285);
    cboKonto = named(new QComboBox(this), QStringLiteral("cboKonto"));
    placeTwips(cboKonto, 120, 1455, 3300, 315);
    cboKonto->setAccessibleName(Label4->text());

    // Returns only the value label for the caller to keep; the caption belongs to the dialog as
    // its parent. The value repeats the caption as its accessible description, since a bare amount
    // does not say what it is.
    const auto valueRow = [this](const QString& captionName, const QString& caption, const QString& valueName, int top) {
        auto* captionLabel = named(new QLabel(caption, this), captionName);
        auto* value = named(new QLabel(this), valueName);
        setBold(captionLabel);
        setBold(value);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setAccessibleDescription(caption);
        placeTwips(captionLabel, 120, top, 1500, 285);
        placeTwips(value, 1680, top, 1740, 285);
        return value;
    };
    lblEinnahmen = valueRow(QStringLiteral("Label2"), QStringLiteral("Einnahmen:"), QStringLiteral("lblEinnahmen"), 2010);
    lblAusgaben = valueRow(QStringLiteral("Label3"), QStringLiteral("Ausgaben:"), QStringLiteral("lblAusgaben"), 2340);
    // The rules fit between the rows: Ausgaben ends at 2340 + 285 = 2625, this rule stands at
    // 2640, and Rest runs from 2700 to 2985 with the double rule at 3000 and 3060 below it.
    Line1 = line(this, QStringLiteral("Line1"), 2640);
    lblRest = valueRow(QStringLiteral("Label5"), QStringLiteral("Rest:"), QStringLiteral("lblRest"), 2700);
    Line2 = line(this, QStringLiteral("Line2"), 3000);
    Line3 = line(this, QStringLiteral("Line3"), 3060);

    cmdRechnen = named(new QPushButton(QStringLiteral("&Rechnen"), this), QStringLiteral("cmdRechnen"));
    cmdEnde = named(new QPushButton(QStringLiteral("&Ende"), this), QStringLiteral("cmdEnde"));
    placeTwips(cmdRechnen, 3840, 2010, 1440, 375);
    placeTwips(cmdEnde, 3840, 2490, 1440, 375);
    // No default button: Enter in a list calculates nothing; Enter on a focused button presses it.
    cmdRechnen->setAutoDefault(false);
    cmdEnde->setAutoDefault(false);

    // The account list comes last, after the buttons, so the tab order differs from the order on
    // the screen.
    setTabChain({cboMonat, cboJahr, cmdRechnen, cmdEnde, cboKonto});

    connect(cmdRechnen, &QPushButton::clicked, this, &frmUebrig::cmdRechnen_Click);
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);

    // The width is the content's right edge, 120 + 5160 = 5280, plus the same margin of 120 as on
    // the left.
    setFixedSize(twips(this, 5400), twips(this, 3330));
    // Must come after the widgets are created, as it fills the three lists.
    load();
    cboMonat->setFocus();
}

// The focused button gets the first try at Enter, because without a default button QDialog would
// press none. Keys not handled there go on to QDialog, which closes the window on Escape.
void frmUebrig::keyPressEvent(QKeyEvent* event)
{
    if (!pressFocusedButtonOnEnter(event))
        QDialog::keyPressEvent(event);
}

void frmUebrig::load()
{
    ErrorReport report(m_context, QStringLiteral("Form_Load (frmÜbrig)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Read once for both lists, so that month and year come from the same day even when
        // midnight passes in between.
        const QDate today = m_context.clock.today();
        step.independent([this] { centreOnScreen(this); });
        step.independent([&] {
            cboMonat->clear();
            cboMonat->addItems(germanMonthNames());
            // The index counts from 0, so July (7) is entry 6; cmdRechnen_Click adds the 1 again.
            // Both rely on the names standing in calendar order.
            cboMonat->setCurrentIndex(today.month() - 1);
        });
        step.independent([&] {
            cboJahr->clear();
            // Offers the current year and the four after it: in 2030, the years 2030 to 2034.
            for (int year = today.year(); year < today.year() + 5; ++year)
                cboJahr->addItem(QString::number(year));
            cboJahr->setCurrentIndex(0);
        });
        step.independent([this] {
            // Without a live account the list is left unfilled, and a calculation then runs with
            // no account.
            const QStringList accounts = liveNames(m_context.db, MasterTable::Konto, m_context.clock.now());
            if (!accounts.isEmpty())
                fillNameList(cboKonto, accounts);
        });
    });
}

void frmUebrig::cmdRechnen_Click()
{
    ErrorReport report(m_context, QStringLiteral("cmdRechnen_Click (frmÜbrig)"), [this] { done(Rejected); });
    report.run([&](HandlerSteps& step) {
        // Declared outside the steps because the first one fills them and the second one reads
        // them. The account stays unset when none is chosen.
        int year = 0;
        int month = 0;
        std::optional<int> account;
        step.required([&] {
            bool ok = false;
            year = cboJahr->currentText().toInt(&ok);
            // With nothing selected the index is -1, which gives month 0 and is refused below, as
            // is a year that is no number.
            month = cboMonat->currentIndex() + 1;
            if (!ok || month < 1)
                throw ownError(OwnError::TypeMismatch);
            // The chosen live account by its ID: a deleted account of the same name is not summed in.
            if (!cboKonto->currentText().isEmpty())
                account = idForName(m_context.db, MasterTable::Konto, cboKonto->currentText(), m_context.clock.now());
        });
        step.independent([&] {
            const MonthlySurplus surplus = monthlySurplus(m_context.db, account, year, month);
            if (surplus.frozenUntil) {
                // The month's figures are gone: no figure rather than a wrong one, and the reason.
                for (QLabel* label : {lblEinnahmen, lblAusgaben, lblRest})
                    setValueLabel(label, QString());
                m_context.messages.notice(texts::frozenMonth(formatDate(*surplus.frozenUntil)));
                // Leaves only this step. The palette of lblRest keeps its last colour, which the
                // next calculated month sets anew.
                return;
            }
            setValueLabel(lblEinnahmen, formatAmount(surplus.income));
            setValueLabel(lblAusgaben, formatAmount(surplus.expenses));
            // Expenses are negative or 0, so the rest is a plain sum: 200000 and -150000 cents
            // leave 50000.
            setValueLabel(lblRest, formatAmount(surplus.rest()));
            // Red when negative (lightened on a dark desktop, so it stays readable); otherwise the
            // window's own text colour, whatever the desktop's theme.
            QPalette colours;
            if (surplus.rest() < 0)
                colours.setColor(QPalette::WindowText, readableOn(palette(), Qt::red));
            // Set for a rest of 0 or more as well: a palette without a colour of its own takes
            // away the red of a month calculated before.
            lblRest->setPalette(colours);
        });
    });
}

} // namespace zelvin
