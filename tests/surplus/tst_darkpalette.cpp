#include "common/readablecolour.h"
#include "statement/frmauszug.h"
#include "surplus/frmuebrig.h"
#include "../statement/statementledger.h"
#include "driving.h"
#include "testledger.h"
#include "palettes.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

using namespace zelvin;
using zelvin::test::TestLedger;

namespace {

// The colour a label's text is painted in, and the background it stands on.
QColor textOf(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

QColor backgroundOf(const QLabel* label)
{
    return label->palette().color(QPalette::Window);
}

} // namespace

class tst_darkpalette : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void surplusRestReadsOnEveryPalette_data();
    void surplusRestReadsOnEveryPalette();
    void statementDifferenceReadsOnDark();
    void readableColourKeepsTheDrawnColourOnLight_data();
    void readableColourKeepsTheDrawnColourOnLight();

private:
    QPalette m_before;
};

void tst_darkpalette::init()
{
    m_before = QApplication::palette();
}

void tst_darkpalette::cleanup()
{
    QApplication::setPalette(m_before);
}

void tst_darkpalette::surplusRestReadsOnEveryPalette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("rest");
    QTest::newRow("dark, a loss") << true << QStringLiteral("Girokonto") << QStringLiteral("-250,50");
    QTest::newRow("dark, nothing left after a loss was shown") << true << QStringLiteral("Bargeld") << QStringLiteral("0,00");
    QTest::newRow("light, a loss") << false << QStringLiteral("Girokonto") << QStringLiteral("-250,50");
    QTest::newRow("light, nothing left after a loss was shown") << false << QStringLiteral("Bargeld") << QStringLiteral("0,00");
}

// "Rest:" in "Wieviel bleibt übrig?": red for a loss, else the window's text colour; on a dark desktop
// both stand out from the background as plain text must, on a light one they are the colours as drawn
// (red, and the theme's black).
void tst_darkpalette::surplusRestReadsOnEveryPalette()
{
    QFETCH(bool, dark);
    QFETCH(QString, account);
    QFETCH(QString, rest);
    if (dark)
        QApplication::setPalette(zelvin::test::darkPalette());
    TestLedger ledger(QDateTime(QDate(1997, 12, 10), QTime(12, 0)));
    const int giro = ledger.addKonto(QStringLiteral("Girokonto"));
    ledger.addKonto(QStringLiteral("Bargeld"));
    ledger.addBuchung(giro, ledger.addRubrik(QStringLiteral("Gehalt")), 250000, QDate(1997, 12, 1));
    ledger.addBuchung(giro, ledger.addRubrik(QStringLiteral("Miete")), -275050, QDate(1997, 12, 31));
    frmUebrig d(ledger.context());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // First a loss (red), then the account asked for.
    for (const QString& name : {QStringLiteral("Girokonto"), account}) {
        d.cboKonto->setCurrentIndex(d.cboKonto->findText(name));
        QTest::mouseClick(d.cmdRechnen, Qt::LeftButton);
    }
    QCOMPARE(d.lblRest->text(), rest);

    const bool loss = rest.startsWith(u'-');
    const QColor text = textOf(d.lblRest);
    if (dark) {
        QVERIFY2(contrastRatio(text, backgroundOf(d.lblRest)) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(text.name(), backgroundOf(d.lblRest).name())));
        if (loss)
            QVERIFY2(text.red() > text.green() + 60 && text.red() > text.blue() + 60, qPrintable(text.name())); // still red
        else
            QCOMPARE(text, QApplication::palette().color(QPalette::WindowText));
    } else {
        QCOMPARE(text, loss ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
    }
}

// "Kontoauszug abgleichen" on a dark desktop: the end balances differ (red, readable), the opening
// balances agree (the window's own text colour).
void tst_darkpalette::statementDifferenceReadsOnDark()
{
    QApplication::setPalette(zelvin::test::darkPalette());
    zelvin::test::StatementLedger l;
    frmAuszug d(l.ledger.context());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    zelvin::test::choose(d.cboKonto, QStringLiteral("Girokonto"));
    d.txtDatei->setFocus();
    QTest::keyClicks(d.txtDatei, zelvin::test::statementFixture(QStringLiteral("girokonto-mai.camt053.xml")));
    QTest::mouseClick(d.cmdEinlesen, Qt::LeftButton);
    QCOMPARE(d.lblEndeDifferenz->text(), QStringLiteral("-15,90"));
    QCOMPARE(d.lblAnfangDifferenz->text(), QStringLiteral("0,00"));

    const QColor differs = textOf(d.lblEndeDifferenz);
    QVERIFY2(contrastRatio(differs, backgroundOf(d.lblEndeDifferenz)) >= 4.5, qPrintable(differs.name()));
    QVERIFY2(differs.red() > differs.green() + 60, qPrintable(differs.name()));
    QCOMPARE(textOf(d.lblAnfangDifferenz), QApplication::palette().color(QPalette::WindowText));
}

void tst_darkpalette::readableColourKeepsTheDrawnColourOnLight_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red") << QColor(Qt::red);
    QTest::newRow("the backup's green") << QColor(0, 128, 0);
    QTest::newRow("the restore's red") << QColor(192, 0, 0);
}

// A marking colour as drawn on a light window; on a dark one lightened to read, its hue kept.
void tst_darkpalette::readableColourKeepsTheDrawnColourOnLight()
{
    QFETCH(QColor, colour);
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::WindowText, Qt::black);
    QCOMPARE(readableOn(light, colour), colour);

    const QPalette dark = zelvin::test::darkPalette();
    const QColor onDark = readableOn(dark, colour);
    QVERIFY2(contrastRatio(onDark, dark.color(QPalette::Window)) >= 4.5, qPrintable(onDark.name()));
    QCOMPARE(onDark.hue(), colour.hue());
}

ZELVIN_WIDGET_TEST_MAIN(tst_darkpalette)
#include "tst_darkpalette.moc"
