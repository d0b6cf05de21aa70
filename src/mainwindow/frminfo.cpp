/*
 * Builds the info dialog completely in its constructor: labels and one button go into a vertical
 * layout that also fixes the window's size. The main window creates it on the stack in
 * frmZelvin::openInfo, and a click on cmdEnde accepts and so closes it. The dialog owns its
 * controls as Qt children; lblAdresse and cmdEnde are also kept as members.
 */
#include "frminfo.h"

#include "core/widgets/dialogs.h"
#include "core/widgets/helptopics.h"
#include "logo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvin {

// CustomizeWindowHint with the title hint alone gives a title bar without a close button, so
// cmdEnde, or Esc through QDialog, closes the box.
frmInfo::frmInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info"));

    auto* name = new QLabel(QStringLiteral("Das Mervandil"), this);
    name->setObjectName(QStringLiteral("lblName"));
    QFont nameFont = name->font();
    nameFont.setPointSize(18);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);

    auto* release = new QLabel(QStringLiteral("Release 1.2.5"), this);
    release->setObjectName(QStringLiteral("lblRelease"));
    release->setAlignment(Qt::AlignCenter);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Picture1"));
    // A twip is 1/1440 inch, so 1995 by 735 twips come to 133 by 49 pixels at 96 dpi.
    logo->setPixmap(zelvinLogo(QSize(twips(this, 1995), twips(this, 735))));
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
    lblAdresse->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdEnde = new QPushButton(QStringLiteral("Na und?"), this);
    cmdEnde->setObjectName(QStringLiteral("cmdEnde"));
    cmdEnde->setDefault(true);
    connect(cmdEnde, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(release);
    layout->addWidget(logo);
    layout->addWidget(lblAdresse);
    layout->addWidget(cmdEnde, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setHelpTopic(this, HelpTopic::Info);
    // The size must be settled before centring, since the centred position depends on it.
    adjustSize();
    centreOnScreen(this);
}

} // namespace zelvin
