#pragma once

#include "masterdata/masterentries.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zelvin {

class HandlerSteps;

struct Context;

// "Konto bearbeiten" / "Rubrik bearbeiten": lists the live accounts or categories and creates,
// renames, annotates, deletes and restores them. The dialog's state lies in two buttons' enabled
// flags: browsing (both enabled), new entry (cmdNeu disabled), editing (cmdBearbeiten disabled).
// Members carry the controls' names; umlauts are written out (cmdLoeschen is "cmdLöschen").
class frmKonto : public QDialog {
    Q_OBJECT
public:
    // mode: the table named by the main window's txtKontoRubrik.
    frmKonto(Context& context, MasterTable mode, QWidget* parent = nullptr);

    QLabel* lblKontoRubrik;
    QListWidget* lstBezeichnung;
    QPushButton* cmdNeu;
    QPushButton* cmdBearbeiten;
    QPushButton* cmdLoeschen;
    QPushButton* cmdSpeichern;
    QPushButton* cmdAbbrechen;
    QPushButton* cmdBeenden;
    QLabel* lblBezeichnung;
    QLineEdit* txtBezeichnung;
    QLabel* lblMaxZeichen; // "(max. 20 Zeichen)" beside the name
    QLabel* lblBemerkung;
    QPlainTextEdit* txtBemerkung;

public slots:
    void cmdNeu_Click();
    void cmdBearbeiten_Click();
    void cmdLoeschen_Click();
    void cmdSpeichern_Click();
    void cmdAbbrechen_Click();
    void cmdBeenden_Click();
    // Fills the list with the names of the live entries.
    void SucheBezeichnungen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Area { ListOnly, Open };
    void showArea(Area area);
    bool browsing() const;
    QString selectedName() const;
    void refuseWithoutSelection(const QString& action);
    // The live entry of the name, looked up as a required step of the handler: an error, or no live
    // entry, is reported and leaves the handler.
    MasterEntry liveEntryOf(HandlerSteps& step, const QString& name);

    Context& m_context;
    MasterEntries m_entries;
    QString m_editedName; // the entry loaded by Edit
};

} // namespace zelvin
