#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace zelvin {

struct Context;

// "Bearbeiten" › "Änderungsverlauf ...": the commands of the undo history, newest first (when, what,
// how many rows, whether undone), and "Rückgängig bis hier", which undoes the commands newer than the
// chosen one and the chosen one itself, each as the menu's undo; a refusal stops there and is shown.
class frmAenderungsverlauf : public QDialog {
    Q_OBJECT
public:
    explicit frmAenderungsverlauf(Context& context, QWidget* parent = nullptr);

    QTreeWidget* lstVerlauf;
    QPushButton* cmdRueckgaengig;
    QPushButton* cmdSchliessen;

private:
    void list();
    void cmdRueckgaengig_Click();

    Context& m_context;
};

} // namespace zelvin
