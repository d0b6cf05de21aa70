#pragma once

#include "rules/rules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zelvin {

struct Context;

// "Zuordnungsregeln": the rules that propose a category for the lines of a bank statement, in the
// order they are tried. A rule chosen in the list fills the fields; "Speichern" stores the fields as
// that rule, or as a new rule after the last when none is chosen ("Neu").
class frmRegeln : public QDialog {
    Q_OBJECT
public:
    explicit frmRegeln(Context& context, QWidget* parent = nullptr);

    // Fills the fields with a rule to be made ("Regel anlegen ..." of the statement dialog): no rule
    // is chosen, "Speichern" adds it.
    void prepareNewRule(const Rule& rule);

    QListWidget* lstRegeln;
    QLineEdit* txtSuchtext;
    QComboBox* cboKonto;
    QLineEdit* txtVonBetrag;
    QLineEdit* txtBisBetrag;
    QComboBox* cboRubrik;
    QLineEdit* txtBemerkung;
    QPushButton* cmdNeu;
    QPushButton* cmdSpeichern;
    QPushButton* cmdLoeschen;
    QPushButton* cmdHoch;
    QPushButton* cmdRunter;
    QPushButton* cmdEnde;

public slots:
    void cmdNeu_Click();
    void cmdSpeichern_Click();
    void cmdLoeschen_Click();

private:
    void fillList(qint64 chosen);
    void showRule(const Rule& rule);
    std::optional<Rule> ruleFromFields();
    void move(int by);
    qint64 chosenId() const;
    QString accountName(int id) const;
    QString categoryName(int id) const;

    Context& m_context;
    QList<Rule> m_rules;
};

} // namespace zelvin
