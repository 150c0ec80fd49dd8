/*
 * Lays out the about form as nested boxes in a one-cell grid: the picture on the left, the text
 * with its button row on the right. setupUi creates the widgets first, then has retranslateUi fill
 * in the texts, and connects signals last. The picture and the text get only placeholders here,
 * which AboutDialogManager replaces after setupUi returns.
 */
#include "AboutDialog.h"

#include "FormWidgets.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

using Receiver::FormWidgets;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("AboutDialog", text, nullptr);
}

} // namespace

void Ui_AboutDialog::setupUi(QDialog* dialog)
{
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("AboutDialog"));
    dialog->resize(682, 199);
    QFont font = dialog->font();
    font.setPointSize(10);
    dialog->setFont(font);
    dialog->setSizeGripEnabled(false);

    // Built with the dialog as parent, the grid becomes its layout. The inner boxes join it
    // through addLayout, which also hands over their ownership.
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    hboxLayout = FormWidgets::box<QHBoxLayout>("hboxLayout", 6);

    splash = FormWidgets::label(dialog, "splash", Qt::AlignVCenter);
    splash->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    splash->setScaledContents(false);
    hboxLayout->addWidget(splash);

    vboxLayout = FormWidgets::box<QVBoxLayout>("vboxLayout", 6);
    aboutTextEdit = FormWidgets::named<QTextEdit>(dialog, "aboutTextEdit");
    aboutTextEdit->setMinimumSize(0, 0);
    aboutTextEdit->setReadOnly(true);
    vboxLayout->addWidget(aboutTextEdit);

    hboxLayout1 = FormWidgets::box<QHBoxLayout>("hboxLayout1", 6);
    // This spacer and spacer2 expand equally on either side of the two buttons and so keep them
    // centred.
    spacer1 = new QSpacerItem(162, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout1->addItem(spacer1);
    buttonOk = FormWidgets::named<QPushButton>(dialog, "buttonOk");
    buttonOk->setDefault(true);
    buttonOk->setAutoDefault(true);
    hboxLayout1->addWidget(buttonOk);
    licensePB = FormWidgets::named<QPushButton>(dialog, "licensePB");
    hboxLayout1->addWidget(licensePB);
    spacer2 = new QSpacerItem(162, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout1->addItem(spacer2);
    vboxLayout->addLayout(hboxLayout1);
    hboxLayout->addLayout(vboxLayout);
    gridLayout->addLayout(hboxLayout, 0, 0);

    // Must follow the creation of all widgets, because retranslateUi uses their pointers
    // unchecked.
    retranslateUi(dialog);
    QObject::connect(buttonOk, &QPushButton::clicked, dialog, &QDialog::accept);
    // Looks for slots of the dialog named on_<object name>_<signal>, so the children need their
    // object names by now.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_AboutDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("About Lumo Receiver"));
    // Calling retranslateUi again later puts the placeholders back over the real picture and text,
    // which then have to be set again.
    splash->setText(tr("splash"));
    aboutTextEdit->setPlainText(tr("about text"));
    buttonOk->setText(tr("OK"));
    licensePB->setText(tr("View License"));
}
