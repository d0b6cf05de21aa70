/*
 * Builds the info box entirely in the constructor: the widgets are created as children of the
 * dialog, stacked in one vertical layout, and the finished window is sized and then centred. Its
 * one button accepts the dialog, which ends an exec() call.
 */
#include "frminfo.h"

#include "pictures.h"
#include "common/centring.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zezezu {

// CustomizeWindowHint switches off the default title bar controls, so the title is requested
// explicitly and no close button is.
frmInfo::frmInfo(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info"));

    lblTitel = new QLabel(QStringLiteral("Sicherungsprogramm"), this);
    lblTitel->setObjectName(QStringLiteral("lblTitel"));
    // A copy of the label's font is changed, so it has to be set again to take effect.
    QFont titleFont = lblTitel->font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    lblTitel->setFont(titleFont);
    lblTitel->setAlignment(Qt::AlignCenter);

    lblRelease = new QLabel(QStringLiteral("Release 1.0.5"), this);
    lblRelease->setObjectName(QStringLiteral("lblRelease"));
    lblRelease->setAlignment(Qt::AlignCenter);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Picture1"));
    logo->setPixmap(zezezuLogo(QSize(64, 64)));
    logo->setAlignment(Qt::AlignCenter);
    logo->setAccessibleName(QStringLiteral("Logo"));

    lblAdresse = new QLabel(QStringList{QStringLiteral("Zelvin-Team, Haushaltsbuch für Linux"),
                                        QStringLiteral("Am Schildkrötenteich 7"),
                                        QStringLiteral("12345 Zelvinstadt"),
                                        QStringLiteral("E-Mail: team@zelvin.invalid"),
                                        QStringLiteral("Web: https://zelvin.invalid")}
                                .join(u'\n'),
                            this);
    lblAdresse->setObjectName(QStringLiteral("lblAdresse"));
    QFont bold = lblAdresse->font();
    bold.setBold(true);
    lblAdresse->setFont(bold);
    lblAdresse->setAlignment(Qt::AlignCenter);
    // Lets the user mark the address with the mouse and copy it.
    lblAdresse->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdEnde = new QPushButton(QStringLiteral("Na und?"), this);
    cmdEnde->setObjectName(QStringLiteral("cmdEnde"));
    cmdEnde->setDefault(true);
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitel);
    layout->addWidget(lblRelease);
    layout->addWidget(logo);
    layout->addWidget(lblAdresse);
    layout->addWidget(cmdEnde, 0, Qt::AlignHCenter);
    // The window keeps the size its contents ask for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The size must be settled first, since a later change would move the window off centre.
    adjustSize();
    zelvin::centreOnScreen(this);
}

} // namespace zezezu
