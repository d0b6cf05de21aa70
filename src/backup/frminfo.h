#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zezezu {

// The info box: the tool's name, its release, the logo and the maker's address.
class frmInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmInfo(QWidget* parent = nullptr);

    QLabel* lblTitel;
    QLabel* lblRelease;
    QLabel* lblAdresse;
    QPushButton* cmdEnde;
};

} // namespace zezezu
