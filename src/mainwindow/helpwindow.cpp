/*
 * Shows the program's help text in a window of its own and opens it at the fitting topic when F1
 * is pressed. HelpKey, an event filter, turns the key into a call of showTopic for the window it
 * was pressed in. showTopic has load read and adapt the text, scrolls to the topic's anchor and
 * brings the window to the front. The text is kept between calls and read again only when the
 * ledger's currency label has changed.
 */
#include "helpwindow.h"

#include "common/findfile.h"
#include "common/messages.h"
#include "core/context.h"
#include "core/currency.h"
#include "core/programfiles.h"
#include "core/widgets/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace zelvin {

HelpWindow::HelpWindow(Context& context)
    : QWidget(nullptr, Qt::Window), txtHilfe(new QTextBrowser(this)), m_context(context)
{
    setObjectName(QStringLiteral("frmHilfe"));
    setWindowTitle(QStringLiteral("Hilfe zum Mervandil"));
    txtHilfe->setObjectName(QStringLiteral("txtHilfe"));
    txtHilfe->setAccessibleName(QStringLiteral("Hilfe"));
    txtHilfe->setOpenLinks(true);
    txtHilfe->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtHilfe);
    resize(640, 520);
}

bool HelpWindow::load()
{
    // The help names the ledger's currency where it speaks of the amounts (<span class="waehrung">DM</span>).
    const QString currency = ledgerCurrency(m_context.db).label;
    if (m_loaded && currency == m_currency)
        return true;
    const QString path = findFileIgnoringCase(m_context.programDir, QString::fromLatin1(helpFileName));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_context.messages.notice(QStringLiteral("Die Hilfedatei „%1“ wurde im Programmverzeichnis „%2“ nicht gefunden.")
                                      .arg(QString::fromLatin1(helpFileName), m_context.programDir));
        return false;
    }
    const QString marked = QStringLiteral("<span class=\"waehrung\">%1</span>");
    // Only marked spans are exchanged, so a currency name elsewhere in the text stays as written.
    txtHilfe->setHtml(QString::fromUtf8(file.readAll()).replace(marked.arg(dmCurrency().label), marked.arg(currency)));
    // Set only after a successful read: when the file was missing, the next call tries again.
    m_currency = currency;
    m_loaded = true;
    return true;
}

void HelpWindow::showTopic(HelpTopic topic)
{
    if (!load())
        return;
    // The anchor is built from the topic's number: a topic of value 3 scrolls to thema3.
    txtHilfe->scrollToAnchor(QStringLiteral("thema%1").arg(int(topic)));
    // A help window that is already open keeps the place the user gave it.
    if (!isVisible())
        centreOnScreen(this);
    show();
    raise();
    activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the help, as the window frame's close box does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

HelpKey::HelpKey(HelpWindow& help, QObject* parent) : QObject(parent), m_help(help)
{
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // F1 pressed inside the help is passed on, so the reader is not moved to another topic.
    if (!widget || widget->window() == &m_help)
        return false;
    m_help.showTopic(helpTopicOf(widget->window()));
    return true;
}

} // namespace zelvin
