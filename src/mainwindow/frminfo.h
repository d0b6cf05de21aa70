#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zelvin {

// The info box: the program's name, its release, the logo and the maker's address.
class frmInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmInfo(QWidget* parent = nullptr);

    QLabel* lblAdresse;
    QPushButton* cmdEnde;
};

} // namespace zelvin
