/*
 * Opens real message boxes through MessageBoxService::show and checks what they display and what
 * show returns. The answer depends on how the box is ended, so each test hands onNextModal a
 * handler before it calls show. The handler receives the open box, notes what the test needs in
 * local variables and ends the box by key or click. The comparisons follow once show has returned.
 */
#include "common/messageboxservice.h"
#include "driving.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zelvin;

// The real message boxes as the user sees them: title, lines, icon, buttons in German, the default
// button, and what Escape and the close box do.
class tst_messageboxes : public QObject {
    Q_OBJECT
private slots:
    void showsTheBox_data();
    void showsTheBox();
    void yesNoCannotBeEscaped();
    void escapeCancels();
    void aBoxMayNameItsOwnTitle();
};

namespace {

// Holds copies, so that the checks can run after the box has been closed.
struct Seen {
    QString title, text, defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Null or a widget that is no QMessageBox gives an empty Seen, so the title comparison in the test
// fails instead of the cast crashing.
Seen look(QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    Seen seen;
    if (!box)
        return seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    // The ampersand marks the shortcut letter: "&Ja" is noted as "Ja". Only the returned copy of
    // the text is changed, not the button.
    for (QAbstractButton* button : box->buttons())
        seen.buttons << button->text().remove(u'&');
    // The order of the buttons may differ with the platform's style, so they are sorted; expected
    // lists must be written in sorted order too.
    seen.buttons.sort();
    // Without a default button the pointer is null and the name stays empty.
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text().remove(u'&');
    return seen;
}

} // namespace

void tst_messageboxes::showsTheBox_data()
{
    // The enums travel through the table as int, and showsTheBox casts them back.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expectedIcon");
    QTest::addColumn<QStringList>("expectedButtons");
    QTest::addColumn<QString>("expectedDefault");
    QTest::addColumn<bool>("noByDefault");
    QTest::newRow("notice") << int(MessageIcon::None) << int(MessageButtons::Ok) << int(QMessageBox::NoIcon)
                            << QStringList{"OK"} << "OK" << false;
    QTest::newRow("success") << int(MessageIcon::Information) << int(MessageButtons::Ok) << int(QMessageBox::Information)
                             << QStringList{"OK"} << "OK" << false;
    QTest::newRow("delete?") << int(MessageIcon::Question) << int(MessageButtons::YesNo) << int(QMessageBox::Question)
                             << QStringList{"Ja", "Nein"} << "Ja" << false;
    // Differs from the row above only in noByDefault, which moves the default from "Ja" to "Nein".
    QTest::newRow("book again?") << int(MessageIcon::Question) << int(MessageButtons::YesNo) << int(QMessageBox::Question)
                                 << QStringList{"Ja", "Nein"} << "Nein" << true;
    QTest::newRow("leave?") << int(MessageIcon::Exclamation) << int(MessageButtons::YesNo) << int(QMessageBox::Warning)
                            << QStringList{"Ja", "Nein"} << "Ja" << false;
    // "Abbrechen" stands before "OK" because look() sorts the names.
    QTest::newRow("cancel booking?") << int(MessageIcon::Exclamation) << int(MessageButtons::OkCancel)
                                     << int(QMessageBox::Warning) << QStringList{"Abbrechen", "OK"} << "OK" << false;
}

void tst_messageboxes::showsTheBox()
{
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, expectedIcon);
    QFETCH(QStringList, expectedButtons);
    QFETCH(QString, expectedDefault);
    QFETCH(bool, noByDefault);
    MessageBoxService service(QStringLiteral("Mervandil"));
    Seen seen;
    zelvin::test::onNextModal([&](QWidget* modal) {
        // Must come before the key press, which closes the box.
        seen = look(modal);
        QTest::keyClick(modal, Qt::Key_Return); // the default button
    });
    const Answer answer = service.show({{QStringLiteral("Erste Zeile"), QStringLiteral("zweite Zeile")},
                                        MessageIcon(icon), MessageButtons(buttons), {}, noByDefault});
    QCOMPARE(seen.title, QStringLiteral("Mervandil"));
    QCOMPARE(seen.text, QStringLiteral("Erste Zeile\nzweite Zeile"));
    QCOMPARE(int(seen.icon), expectedIcon);
    QCOMPARE(seen.buttons, expectedButtons);
    QCOMPARE(seen.defaultButton, expectedDefault);
    // Return answers with the default button: "delete?" gives Yes, "book again?" gives No, and the
    // boxes without Yes and No give Ok.
    QCOMPARE(answer, MessageButtons(buttons) != MessageButtons::YesNo ? Answer::Ok : noByDefault ? Answer::No : Answer::Yes);
}

void tst_messageboxes::yesNoCannotBeEscaped()
{
    MessageBoxService service(QStringLiteral("Mervandil"));
    // Starts as false, so the test also fails if the handler never runs.
    bool stillOpen = false;
    zelvin::test::onNextModal([&](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        modal->close();
        // Lets a close that was only queued take effect before visibility is read.
        QCoreApplication::processEvents();
        stillOpen = modal->isVisible();
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A real answer is needed to end the box, since neither Escape nor closing may do so.
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(service.show({{QStringLiteral("Wollen Sie trotzdem fortfahren?")}, MessageIcon::None, MessageButtons::YesNo}),
             Answer::No);
    QVERIFY(stillOpen);
}

// Escape must give Cancel even though Return would give Ok in such a box.
void tst_messageboxes::escapeCancels()
{
    MessageBoxService service(QStringLiteral("Mervandil"));
    zelvin::test::onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QCOMPARE(service.show({{QStringLiteral("Die Buchung wird nun storniert!")}, MessageIcon::Exclamation,
                           MessageButtons::OkCancel}),
             Answer::Cancel);
}

// The backup tool's same-directory message is titled "Falsche Auswahl"; its other boxes carry the
// program's title.
void tst_messageboxes::aBoxMayNameItsOwnTitle()
{
    MessageBoxService service(QStringLiteral("Zezezu"));
    QStringList titles;
    for (const QString& own : {QStringLiteral("Falsche Auswahl"), QString()}) {
        // Each round opens a box of its own and so needs its own handler.
        zelvin::test::onNextModal([&](QWidget* modal) {
            titles << look(modal).title;
            QTest::keyClick(modal, Qt::Key_Return);
        });
        service.show({{QStringLiteral("Sicherungskopie gespeichert werden soll.")}, MessageIcon::Information,
                      MessageButtons::Ok, own});
    }
    // The order is that of the loop: first the title passed to show, then the service's title
    // where none was passed. Two entries also prove that both boxes appeared.
    QCOMPARE(titles, (QStringList{QStringLiteral("Falsche Auswahl"), QStringLiteral("Zezezu")}));
}

ZELVIN_WIDGET_TEST_MAIN(tst_messageboxes)
#include "tst_messageboxes.moc"
