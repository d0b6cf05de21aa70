#include "printing/frmdrucken.h"
#include "printing/reportcontrol.h"
#include "core/money.h"
#include "driving.h"
#include "files.h"
#include "fulldisk.h"
#include "pdftext.h"
#include "testledger.h"
#include "testmain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

using namespace zelvin;
using zelvin::test::TestLedger;
using zelvin::test::contentOf;
using zelvin::test::filesIn;

namespace {

enum class Way { Print, PreviewPdf };
enum class Failure { ReadOnlyFolder, FullDisk };

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Failure)

// A long report printed into a PDF file shows its progress, can be cancelled, and its file
// appears only complete.
class tst_reportprogress : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cancelledPdfLeavesNoFile_data();
    void cancelledPdfLeavesNoFile();
    void completedPdfHoldsEveryPage();
    void writeFailureIsReportedOnceAndLeavesNoFile_data();
    void writeFailureIsReportedOnceAndLeavesNoFile();
    void theProposedPdfKeepsTheWholeTitle();

private:
    // The dialog with the overview of "Lebensmittel" over the five years chosen, as a user chooses it;
    // "Drucken" writes the PDF file (the chosen printer prints into it), "Als PDF speichern" saves there.
    void openDialog(const QString& pdf);
    // "Drucken mit Vorschau", then in the preview "Als PDF speichern ..." and "Schließen"; the
    // number of pages the preview showed.
    int saveFromThePreview();

    std::unique_ptr<TestLedger> m_ledger;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<frmDrucken> m_dialog;
    QString m_folder; // where the PDF files go
};

void tst_reportprogress::init()
{
    m_ledger = std::make_unique<TestLedger>(QDateTime(QDate(1997, 12, 31), QTime(12, 0)));
    m_ledger->installLayouts({QStringLiteral("AusEin.rpt")});
    const int giro = m_ledger->addKonto(QStringLiteral("Girokonto"));
    const int essen = m_ledger->addRubrik(QStringLiteral("Lebensmittel"));
    // 75000 bookings, fifty a day from 01.01.1990: about 1500 pages, long enough that writing them
    // takes well over the half second after which the progress appears.
    m_ledger->db().run(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                       "INSERT INTO Buchung (KontoID, RubrikID, Betrag, Datum, Bemerkung, DauerbuchungID, GegenbuchungID, gecheckt) "
                       "SELECT ?, ?, -(100 + i % 900), date('1990-01-01', '+' || (i / 50) || ' days'), 'Einkauf ' || i, 0, 0, 'ja' FROM n"),
        {75000, giro, essen});
    m_folder = QDir(m_ledger->dir()).filePath(QStringLiteral("berichte"));
    QVERIFY(QDir().mkpath(m_folder));
}

void tst_reportprogress::cleanup()
{
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dialog.reset();
    m_printer.reset();
    m_ledger.reset();
}

void tst_reportprogress::openDialog(const QString& pdf)
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdf);
    m_dialog = std::make_unique<frmDrucken>(m_ledger->context(), m_printer.get());
    static_cast<ReportControl&>(*m_dialog->rptDrucken).askPdfFile = [pdf](const QString&) { return pdf; };
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    frmDrucken& d = *m_dialog;
    d.txtVon->selectAll();
    QTest::keyClicks(d.txtVon, QStringLiteral("01.01.1990"));
    d.txtBis->selectAll();
    QTest::keyClicks(d.txtBis, QStringLiteral("31.12.1994"));
    QTest::mouseClick(d.chkAusEin, Qt::LeftButton);
    test::choose(d.cboRubrik, QStringLiteral("Lebensmittel"));
}

int tst_reportprogress::saveFromThePreview()
{
    int pages = 0;
    test::onNextModal([&](QWidget* preview) {
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdPdf")), Qt::LeftButton);
        // The pages are laid out as they are reached: the preview knows their number once the PDF
        // holds them all.
        if (auto* page = preview->findChild<QLabel*>(QStringLiteral("lblSeite")))
            pages = page->text().section(u' ', 3).toInt();
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("cmdSchliessen")), Qt::LeftButton);
    });
    QTest::mouseClick(m_dialog->cmdDruckenV, Qt::LeftButton);
    return pages;
}

void tst_reportprogress::cancelledPdfLeavesNoFile_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("existing");
    QTest::newRow("Drucken into a PDF file, new") << Way::Print << false;
    QTest::newRow("Drucken into a PDF file, over an older one") << Way::Print << true;
    QTest::newRow("saved from the preview, new") << Way::PreviewPdf << false;
    QTest::newRow("saved from the preview, over an older one") << Way::PreviewPdf << true;
}

void tst_reportprogress::cancelledPdfLeavesNoFile()
{
    QFETCH(Way, way);
    QFETCH(bool, existing);
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("Lebensmittel.pdf"));
    const QByteArray older = "%PDF-1.4\n% der Bericht vom letzten Monat\n";
    if (existing) {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    const QStringList before = filesIn(m_folder);
    openDialog(pdf);

    test::ProgressWatcher watcher(true);
    if (way == Way::Print)
        QTest::mouseClick(m_dialog->cmdDrucken, Qt::LeftButton);
    else
        saveFromThePreview();

    // The progress was on the screen, in German, with the preview's title, and "Abbrechen" worked.
    QVERIFY(watcher.seen.shown);
    QCOMPARE(watcher.seen.title, QStringLiteral("Druckvorschau: Übersicht Ausgaben/Einnahmen"));
    // On a busy machine the dialog may come up while the pages are still being laid out.
    static const QRegularExpression label(QStringLiteral("^(Seite [1-9][0-9.]* von 1\\.[0-9]{3} wird geschrieben|"
                                                         "Die Seiten werden eingeteilt \\([0-9.]+\\)) \\.\\.\\.$"));
    QVERIFY2(label.match(watcher.seen.label).hasMatch(), qPrintable(watcher.seen.label));
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // Nothing was written: no new file, no half file under another name, the older file as it was.
    QCOMPARE(filesIn(m_folder), before);
    if (existing)
        QCOMPARE(contentOf(pdf), older);
    QVERIFY(m_dialog->isVisible());
}

void tst_reportprogress::completedPdfHoldsEveryPage()
{
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("Lebensmittel.pdf"));
    openDialog(pdf);
    test::ProgressWatcher watcher(false);
    const int pages = saveFromThePreview();
    QVERIFY2(pages > 1000, qPrintable(QString::number(pages)));
    QVERIFY(watcher.seen.shown);
    QVERIFY2(watcher.seen.afterMs >= 500, qPrintable(QString::number(watcher.seen.afterMs))); // not at once
    QVERIFY2(watcher.seen.label.endsWith(QStringLiteral(" von %1 wird geschrieben ...").arg(formatCount(pages))),
             qPrintable(watcher.seen.label));
    QVERIFY(m_ledger->messages().shown.isEmpty());
    // A whole PDF file, every page of the preview in it, and nothing else in the folder.
    QCOMPARE(filesIn(m_folder), QStringList{QStringLiteral("Lebensmittel.pdf")});
    QCOMPARE(test::pdfPageCount(pdf), pages);
    const QString last = test::pdfText(pdf).split(u'\f', Qt::SkipEmptyParts).last();
    QVERIFY(last.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    QVERIFY(last.contains(QStringLiteral("Summe der Rubrik")));
}

void tst_reportprogress::writeFailureIsReportedOnceAndLeavesNoFile_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::newRow("a folder without write permission") << Failure::ReadOnlyFolder;
    QTest::newRow("the disk full while writing") << Failure::FullDisk;
}

void tst_reportprogress::writeFailureIsReportedOnceAndLeavesNoFile()
{
    QFETCH(Failure, failure);
    if (failure == Failure::ReadOnlyFolder && geteuid() == 0)
        QSKIP("root writes into folders without write permission; the full disk shows the same failure");
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("Lebensmittel.pdf"));
    const QByteArray older = "%PDF-1.4\n% der Bericht vom letzten Monat\n";
    {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    const QStringList before = filesIn(m_folder);
    openDialog(pdf);
    {
        std::optional<test::FullDisk> full;
        if (failure == Failure::FullDisk)
            full.emplace(64 * 1024);
        else
            QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner));
        QTest::mouseClick(m_dialog->cmdDrucken, Qt::LeftButton);
    }
    // One message in plain German, as for every file the program cannot write; no error report.
    QCOMPARE(m_ledger->messages().shown.size(), 1);
    const QString why = failure == Failure::FullDisk ? QStringLiteral("Der Datenträger ist voll.")
                                                     : QStringLiteral("Der Ordner „%1“ ist schreibgeschützt.").arg(m_folder);
    QCOMPARE(m_ledger->messages().shown[0].lines,
             (QStringList{QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(pdf), why),
                          QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert.")}));
    QVERIFY(m_ledger->exits.isEmpty());
    QCOMPARE(filesIn(m_folder), before);
    QCOMPARE(contentOf(pdf), older);
}

void tst_reportprogress::theProposedPdfKeepsTheWholeTitle()
{
    openDialog(QDir(m_folder).filePath(QStringLiteral("Lebensmittel.pdf")));
    QString proposed;
    static_cast<ReportControl&>(*m_dialog->rptDrucken).askPdfFile = [&](const QString& proposal) {
        proposed = proposal;
        return QString(); // cancelled
    };
    saveFromThePreview();
    // "Übersicht Ausgaben/Einnahmen" is the name of one file in the home folder, not a folder and a file.
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Übersicht Ausgaben-Einnahmen.pdf"));
    QCOMPARE(QFileInfo(proposed).absolutePath(), QDir::homePath());
    QVERIFY(m_ledger->messages().shown.isEmpty());
}

ZELVIN_WIDGET_TEST_MAIN(tst_reportprogress)
#include "tst_reportprogress.moc"
