/*
 * Shows the commands of the undo history as a table and takes them back down to a chosen row. The
 * constructor builds the widgets and fills the table once. Each row carries its command's id and
 * whether it is undone, and the button's handler reads both from the current row instead of asking
 * the ledger again. After an undo, refused or not, the whole table is read afresh, so single rows
 * are not patched.
 */
#include "frmaenderungsverlauf.h"

#include "common/centring.h"
#include "common/messages.h"
#include "core/commandhistory.h"
#include "core/context.h"
#include "core/dates.h"
#include "core/errorreport.h"
#include "core/widgets/helptopics.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelvin {

namespace {

// "2027-01-05 14:03:27" as "05.01.2027 14:03".
QString whenText(const QString& when)
{
    // Cuts by position: characters 0 to 9 are the date, character 10 is the separator and 11 to 15
    // are hour and minute, so 14:03:27 becomes 14:03.
    return formatDate(dateFromIso(when.left(10))) + QLatin1Char(' ') + when.mid(11, 5);
}

} // namespace

frmAenderungsverlauf::frmAenderungsverlauf(Context& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmAenderungsverlauf"));
    setWindowTitle(QStringLiteral("Änderungsverlauf"));
    setHelpTopic(this, HelpTopic::UndoHistory);
    lstVerlauf = new QTreeWidget(this);
    lstVerlauf->setObjectName(QStringLiteral("lstVerlauf"));
    lstVerlauf->setAccessibleName(QStringLiteral("Änderungsverlauf"));
    lstVerlauf->setRootIsDecorated(false);
    lstVerlauf->setHeaderLabels({QStringLiteral("Zeitpunkt"), QStringLiteral("Befehl"), QStringLiteral("Zeilen"), QStringLiteral("Zustand")});
    lstVerlauf->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstVerlauf->setMinimumWidth(fontMetrics().averageCharWidth() * 90);
    cmdRueckgaengig = new QPushButton(QStringLiteral("&Rückgängig bis hier"), this);
    cmdRueckgaengig->setObjectName(QStringLiteral("cmdRueckgaengig"));
    cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    cmdSchliessen->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstVerlauf);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRueckgaengig);
    buttons->addStretch();
    buttons->addWidget(cmdSchliessen);
    layout->addLayout(buttons);
    setTabOrder(lstVerlauf, cmdRueckgaengig);
    setTabOrder(cmdRueckgaengig, cmdSchliessen);

    connect(cmdRueckgaengig, &QPushButton::clicked, this, &frmAenderungsverlauf::cmdRueckgaengig_Click);
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    list();
    adjustSize();
    centreOnScreen(this);
}

void frmAenderungsverlauf::list()
{
    lstVerlauf->clear();
    runShowingFailure(m_context, [this] {
        // Stays null for an empty history or one wholly undone; then no row is made current and
        // the button is disabled.
        QTreeWidgetItem* newestOpen = nullptr;
        for (const HistoryRow& row : historyEntries(m_context.db)) {
            auto* item = new QTreeWidgetItem(lstVerlauf);
            item->setData(0, Qt::UserRole, row.entry.id);
            item->setData(0, Qt::UserRole + 1, row.undone);
            item->setText(0, whenText(row.entry.when));
            item->setText(1, row.entry.command);
            item->setText(2, QString::number(row.entry.rows));
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            item->setText(3, row.undone ? QStringLiteral("rückgängig gemacht") : QString());
            // Relies on the rows coming newest first: with two undone rows on top, the third
            // becomes current, and pressing the button straight away undoes just that one command.
            if (!row.undone && !newestOpen)
                newestOpen = item;
        }
        if (newestOpen)
            lstVerlauf->setCurrentItem(newestOpen);
        cmdRueckgaengig->setEnabled(newestOpen != nullptr);
    });
}

void frmAenderungsverlauf::cmdRueckgaengig_Click()
{
    const QTreeWidgetItem* item = lstVerlauf->currentItem();
    if (!item) {
        m_context.messages.notice(QStringLiteral("Bitte wählen Sie noch einen Befehl aus."));
        lstVerlauf->setFocus();
        return;
    }
    if (item->data(0, Qt::UserRole + 1).toBool()) {
        m_context.messages.notice(QStringLiteral("Dieser Befehl ist bereits rückgängig gemacht."));
        lstVerlauf->setFocus();
        return;
    }
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    // When the user ends the program from the error report, the last argument closes this dialog;
    // that is why its visibility is checked below before anything more is shown.
    ErrorReport report(m_context, QStringLiteral("cmdRueckgaengig_Click (frmAenderungsverlauf)"), [this] { done(Rejected); });
    std::optional<QString> refusal;
    report.run([&](HandlerSteps& step) { step.required([&] { refusal = undoBackTo(m_context.db, id); }); });
    if (m_context.ending || !isVisible())
        return;
    if (refusal)
        m_context.messages.notice(*refusal);
    // A refusal can come after some newer commands were already undone, so the table is rebuilt in
    // that case too.
    list();
    lstVerlauf->setFocus();
}

} // namespace zelvin
