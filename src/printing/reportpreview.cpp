/*
 * Shows a report one page at a time as an image and lets the user turn pages, zoom, print or save
 * a PDF. The first page appears before the whole report is laid out: a timer lays out the rest in
 * short steps, and until it is done the page count is unknown and the last page can only be
 * requested. showPage() does the painting for the buttons, the keys and the timer alike. Actions
 * that can fail run inside guarded(), which hands the exception to showPreview() to be thrown
 * again once the window has closed.
 */
#include "reportpreview.h"

#include "printing/engine/reportrenderer.h"
#include "printing/reportoutput.h"
#include "common/messages.h"
#include "core/context.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/filetowrite.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <exception>

namespace zelvin {

namespace {

// Resolution at zoom 1 on a screen without scaling: the 210 mm width of A4 becomes 210 * 96 /
// 25.4, about 794 pixels.
constexpr double screenDpi = 96;
// How long a step of laying out the pages may hold the window.
constexpr int layOutStepMs = 15;

} // namespace

QString previewTitle(const QString& reportTitle)
{
    return QStringLiteral("Druckvorschau: ") + reportTitle;
}

ReportPreview::ReportPreview(const report::PrintedPages& pages, QPrinter& printer,
                             std::function<QString(const QString&)> askPdfFile, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_printer(printer), m_askPdfFile(std::move(askPdfFile))
{
    setObjectName(QStringLiteral("rptDruckenVorschau"));
    setWindowTitle(previewTitle(pages.title()));

    const auto button = [this](const QString& text, const QString& name) {
        auto* b = named(new QPushButton(text, this), name);
        // A push button in a dialog would otherwise react to Enter when it has the focus; this way
        // Enter goes to cmdSchliessen, the default button.
        b->setAutoDefault(false);
        return b;
    };
    cmdErsteSeite = button(QStringLiteral("|<"), QStringLiteral("cmdErsteSeite"));
    cmdVorigeSeite = button(QStringLiteral("<"), QStringLiteral("cmdVorigeSeite"));
    lblSeite = named(new QLabel(this), QStringLiteral("lblSeite"));
    cmdNaechsteSeite = button(QStringLiteral(">"), QStringLiteral("cmdNaechsteSeite"));
    cmdLetzteSeite = button(QStringLiteral(">|"), QStringLiteral("cmdLetzteSeite"));
    cmdKleiner = button(QStringLiteral("Verkleinern (-)"), QStringLiteral("cmdKleiner"));
    cmdGroesser = button(QStringLiteral("Vergrößern (+)"), QStringLiteral("cmdGroesser"));
    cmdDrucken = button(QStringLiteral("&Drucken ..."), QStringLiteral("cmdDrucken"));
    cmdPdf = button(QStringLiteral("Als &PDF speichern ..."), QStringLiteral("cmdPdf"));
    cmdSchliessen = button(QStringLiteral("&Schließen"), QStringLiteral("cmdSchliessen"));
    cmdErsteSeite->setAccessibleName(QStringLiteral("Erste Seite"));
    cmdVorigeSeite->setAccessibleName(QStringLiteral("Vorige Seite (Bild auf)"));
    cmdNaechsteSeite->setAccessibleName(QStringLiteral("Nächste Seite (Bild ab)"));
    cmdLetzteSeite->setAccessibleName(QStringLiteral("Letzte Seite"));
    for (QPushButton* b : {cmdErsteSeite, cmdVorigeSeite, cmdNaechsteSeite, cmdLetzteSeite})
        b->setToolTip(b->accessibleName());
    cmdSchliessen->setDefault(true);

    lblBlatt = named(new QLabel, QStringLiteral("lblBlatt"));
    lblBlatt->setAccessibleName(QStringLiteral("Seite"));
    lblBlatt->setFrameShape(QFrame::Box);
    m_scroll = new QScrollArea(this);
    // The label was created without a parent; the scroll area takes ownership here.
    m_scroll->setWidget(lblBlatt);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cmdErsteSeite), static_cast<QWidget*>(cmdVorigeSeite),
                       static_cast<QWidget*>(lblSeite), static_cast<QWidget*>(cmdNaechsteSeite),
                       static_cast<QWidget*>(cmdLetzteSeite)})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(cmdKleiner);
    bar->addWidget(cmdGroesser);
    bar->addStretch();
    bar->addWidget(cmdDrucken);
    bar->addWidget(cmdPdf);
    bar->addWidget(cmdSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(cmdErsteSeite, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(cmdVorigeSeite, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(cmdNaechsteSeite, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    // The largest int stands for the last page, whose number may not be known yet.
    connect(cmdLetzteSeite, &QPushButton::clicked, this, [this] { showPage(std::numeric_limits<int>::max()); });
    connect(cmdKleiner, &QPushButton::clicked, this, [this] {
        // Zoom moves in steps of 1.25 between 0.5 and 4. Down from 1 it goes 0.8, 0.64, 0.512 and
        // then stops at 0.5; from there the next step up is 0.625, so steps are not retraced after
        // a limit was hit.
        m_zoom = std::max(0.5, m_zoom / 1.25);
        showPage(m_page);
    });
    connect(cmdGroesser, &QPushButton::clicked, this, [this] {
        m_zoom = std::min(4.0, m_zoom * 1.25);
        showPage(m_page);
    });
    // An exception must not leave a slot and pass through Qt's event loop, so it is caught inside.
    connect(cmdDrucken, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
    connect(cmdPdf, &QPushButton::clicked, this, [this] { guarded([this] { saveAsPdf(); }); });
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    m_layOut = new QTimer(this);
    // Interval 0 fires as soon as the waiting events are handled, so layout proceeds between
    // clicks and repaints, holding the window for about 15 ms at a time.
    m_layOut->setInterval(0);
    connect(m_layOut, &QTimer::timeout, this, &ReportPreview::layOutStep);
    if (!m_pages.pagesKnown())
        m_layOut->start();
}

void ReportPreview::layOutStep()
{
    // guarded() swallows the exception, so failed starts as true and is cleared only when
    // layOutSome() has returned.
    bool known = false, failed = true;
    guarded([&] {
        known = m_pages.layOutSome(QDeadlineTimer(layOutStepMs));
        failed = false;
    });
    if (failed) {
        m_layOut->stop(); // the window closes
        return;
    }
    // The timer keeps running and comes back for the next step.
    if (!known)
        return;
    m_layOut->stop();
    // A waiting request for the last page goes first. Otherwise a page painted before the count
    // was known is painted again, so that anything on it that depends on the count is right; if
    // neither applies, the label and buttons are enough.
    if (m_wantsLast) {
        m_wantsLast = false;
        showPage(m_pages.pageCount());
    } else if (m_paintedUncounted) {
        showPage(m_page);
    } else {
        showPosition();
    }
}

void ReportPreview::showPosition()
{
    const bool known = m_pages.pagesKnown();
    lblSeite->setText(known ? QStringLiteral("Seite %1 von %2").arg(m_page).arg(m_pages.pageCount())
                            : QStringLiteral("Seite %1 von …").arg(m_page));
    cmdErsteSeite->setEnabled(m_page > 1);
    cmdVorigeSeite->setEnabled(m_page > 1);
    // While the count is unknown a further page may still come, so both buttons stay enabled.
    cmdNaechsteSeite->setEnabled(!known || m_page < m_pages.pageCount());
    cmdLetzteSeite->setEnabled(!known || m_page < m_pages.pageCount());
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(1);
        return;
    case Qt::Key_End:
        showPage(std::numeric_limits<int>::max());
        return;
    default:
        // Keeps the dialog's own keys working, such as Escape to close and Enter for the default
        // button.
        QDialog::keyPressEvent(event);
    }
}

// Runs an action so that no exception gets out. A FileNotWritten is shown to the user and the
// window stays open, provided messages is set; anything else goes to onFailure, if set, and closes
// the window.
void ReportPreview::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const FileNotWritten& failure) {
        // A PDF that cannot be written is said, and the window stays for another try.
        if (!messages) {
            if (onFailure)
                onFailure(std::current_exception());
            reject();
            return;
        }
        messages->show({failure.lines(), MessageIcon::Exclamation, MessageButtons::Ok});
    } catch (...) {
        // current_exception() yields the exception only while it is being handled, so it must be
        // taken here, inside the catch.
        if (onFailure)
            onFailure(std::current_exception());
        reject();
    }
}

void ReportPreview::showPage(int page)
{
    if (page == std::numeric_limits<int>::max() && !m_pages.pagesKnown()) {
        // The last page: shown once the layout, which goes on meanwhile, has reached it.
        m_wantsLast = true;
        return;
    }
    guarded([&] {
        // A page beyond those laid out is laid out first (a step or two for the next page).
        while (page > m_pages.pagesLaidOut() && !m_pages.layOutSome(QDeadlineTimer(layOutStepMs))) {
        }
        // The loop ends with the page laid out or with the layout complete, so the upper limit is
        // the true last page if the request goes too far: page 9 of 7 becomes 7, and page 0
        // becomes 1. This is also how the largest int finds the last page once the count is known.
        page = std::clamp(page, 1, m_pages.pagesLaidOut());
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        const double dpr = devicePixelRatioF();
        // Painted in physical pixels to stay sharp on scaled screens: zoom 1.25 at a device ratio
        // of 2 gives 240 dpi, and the 210 mm width becomes 1984 pixels.
        const double dpi = screenDpi * m_zoom * dpr;
        const double pxPerMm = dpi / 25.4;
        QImage image(QSize(int(std::lround(a4.width() * pxPerMm)), int(std::lround(a4.height() * pxPerMm))),
                     QImage::Format_RGB32);
        // Fonts sized in points are scaled by the image's own resolution, so it must be set before
        // the painter opens, or text would not match the millimetre positions.
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        image.fill(Qt::white);
        {
            // The block ends the painter before the image is changed and converted below.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // Moves the origin to the corner inside the margins, from where paintPage() draws.
            painter.translate(report::pageMarginsMm().left() * pxPerMm, report::pageMarginsMm().top() * pxPerMm);
            m_pages.paintPage(page, painter);
        }
        // Set only after painting, because the painter would otherwise apply the ratio a second
        // time to coordinates already in physical pixels. The 1984 pixels above now take up 992 on
        // screen.
        image.setDevicePixelRatio(dpr);
        lblBlatt->setPixmap(QPixmap::fromImage(image));
        lblBlatt->adjustSize();
        // Taken over only after painting succeeded, so a failure leaves the previous page number
        // in place.
        m_page = page;
        m_paintedUncounted = !m_pages.pagesKnown();
        showPosition();
        // Each repaint starts at the top of the page, after zooming as well.
        m_scroll->verticalScrollBar()->setValue(0);
    });
}

void ReportPreview::print()
{
    // The dialog works on the printer passed in, so the choices made here remain in it after the
    // preview has closed.
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    if (runModal(dialog) != QDialog::Accepted)
        return;
    printPages(m_pages, m_pages.title(), m_printer, kept, this);
    layOutStep(); // printing laid out every page
}

void ReportPreview::saveAsPdf()
{
    const QString file = m_askPdfFile(QDir::home().filePath(fileNameOf(m_pages.title()) + QStringLiteral(".pdf")));
    // An empty name means the user cancelled; the preview simply stays open.
    if (file.isEmpty())
        return;
    savePdf(m_pages, m_pages.title(), file, kept, this);
    layOutStep(); // the PDF laid out every page
}

void showPreview(const report::PrintedPages& pages, QPrinter& printer, std::function<QString(const QString&)> askPdfFile,
                 Context& context, QWidget* parent)
{
    printer.setDocName(pages.title());
    ReportPreview dialog(pages, printer, std::move(askPdfFile), parent);
    dialog.kept = keptFiles(context);
    dialog.messages = &context.messages;
    std::exception_ptr failure;
    dialog.onFailure = [&](std::exception_ptr error) { failure = error; };
    // Without a parent the primary screen counts; if there is none, the dialog keeps its default
    // size. With 1920 x 1080 available it becomes 900 x 972.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        dialog.resize(std::min(room.width(), 900), room.height() * 9 / 10);
    }
    // The first page is painted before the window opens. If that fails, runModal() is skipped,
    // because the reject() already made would not keep a dialog from opening afterwards.
    dialog.showPage(1);
    if (!failure)
        runModal(dialog);
    // Thrown only after the modal loop has ended, so the caller gets the original exception
    // without it crossing Qt's event handling.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zelvin
