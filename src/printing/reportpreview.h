#pragma once

#include "core/userfile.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QTimer;

namespace zelvin {

struct Context;
class MessageService;

namespace report {
class PrintedPages;
} // namespace report

// The title of a report's preview window ("Druckvorschau: Kontoauszug"); its progress dialogs bear it too.
QString previewTitle(const QString& reportTitle);

// The preview window of a report (or of the chart of the months): one page at a time, painted when
// it is shown, with buttons to page through, to zoom, to print (printer dialog) and to save the pages
// as a PDF file. Its caption is previewTitle(pages.title()). Pages that are laid out as they are
// reached are laid out on between the user's events while the window is open: until every page is
// known the window says "Seite 1 von …" (and so does the page's footer, painted again once the
// count is known); "Letzte Seite" then shows the last page as soon as it is known.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // askPdfFile: asks for the file to save in (empty: cancelled).
    ReportPreview(const report::PrintedPages& pages, QPrinter& printer, std::function<QString(const QString&)> askPdfFile,
                  QWidget* parent = nullptr);

    int currentPage() const { return m_page; }
    // Paints and shows one page (the first before the window is shown).
    void showPage(int page);

    QPushButton* cmdErsteSeite;
    QPushButton* cmdVorigeSeite;
    QLabel* lblSeite;
    QPushButton* cmdNaechsteSeite;
    QPushButton* cmdLetzteSeite;
    QPushButton* cmdKleiner;
    QPushButton* cmdGroesser;
    QPushButton* cmdDrucken;
    QPushButton* cmdPdf;
    QPushButton* cmdSchliessen;
    QLabel* lblBlatt; // the page itself

    // A failure while painting or printing, reported by the caller once the window is closed.
    std::function<void(std::exception_ptr)> onFailure;
    // The files a PDF saved from here must never take the place of (the ledger's, the program's).
    KeptFiles kept;
    // Says a PDF that cannot be written (FileNotWritten) while the window stays; none: such a
    // failure closes the window as every other does.
    MessageService* messages = nullptr;

protected:
    // Page Up / Page Down, Home and End page through the report.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void print();
    void saveAsPdf();
    void guarded(const std::function<void()>& action);
    // One step of laying out the pages between the user's events.
    void layOutStep();
    void showPosition();

    const report::PrintedPages& m_pages;
    QPrinter& m_printer;
    std::function<QString(const QString&)> m_askPdfFile;
    QScrollArea* m_scroll;
    int m_page = 1;
    double m_zoom = 1.0;
    QTimer* m_layOut;
    bool m_paintedUncounted = false; // the page shown says "von …" in its footer
    bool m_wantsLast = false;        // "Letzte Seite" before every page was known
};

// Shows the pages in the preview window, sized to the screen, until the user closes it; the printer
// is the one its "Drucken ..." offers first. A failure while painting or printing is thrown once the
// window is closed; a PDF saved or printed into a file that cannot be written is said at once
// (context's messages) and the window stays. The files of context (keptFiles) are never written over.
void showPreview(const report::PrintedPages& pages, QPrinter& printer, std::function<QString(const QString&)> askPdfFile,
                 Context& context, QWidget* parent);

} // namespace zelvin
