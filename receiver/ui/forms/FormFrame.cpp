/*
 * Assembles the common parts of small modal dialogs with an OK and a Cancel button. A form sets up
 * the dialog first, then makes the box, adds its own filled grid and appends the button row, since
 * items stack in the order they are added. The button pointers that addButtonRow hands back go on
 * to setButtonTexts and connectButtons. connectButtons comes last, because it finds child objects
 * by name.
 */
#include "FormFrame.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeySequence>
#include <QDialog>
#include <QMetaObject>
#include <QPushButton>
#include <QSizePolicy>

namespace Receiver {

void FormFrame::setUpDialog(QDialog* dialog, const char* objectName)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->resize(301, 147);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(dialog->sizePolicy().hasHeightForWidth());
    dialog->setSizePolicy(policy);
    dialog->setSizeGripEnabled(false);
    dialog->setModal(true);
}

namespace {

QPushButton* addButton(QDialog* dialog, QBoxLayout* row, const char* objectName, bool isDefault)
{
    auto* button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(objectName));
    // Enter presses the focused auto-default button, so Cancel answers it while focused and OK
    // does otherwise.
    button->setAutoDefault(true);
    button->setDefault(isDefault);
    row->addWidget(button);
    return button;
}

} // namespace

QVBoxLayout* FormFrame::addBox(QDialog* dialog)
{
    // Giving the dialog to the constructor installs the box as its layout, so call this once per
    // dialog: Qt refuses a second layout.
    auto* box = new QVBoxLayout(dialog);
    box->setSpacing(6);
    box->setContentsMargins(11, 11, 11, 11);
    box->setObjectName(QStringLiteral("vboxLayout"));
    return box;
}

QGridLayout* FormFrame::newGrid()
{
    auto* grid = new QGridLayout();
    grid->setSpacing(6);
    grid->setObjectName(QStringLiteral("gridLayout"));
    return grid;
}

QHBoxLayout* FormFrame::addButtonRow(QDialog* dialog, QVBoxLayout* box, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->setObjectName(QStringLiteral("hboxLayout"));
    ok = addButton(dialog, row, "buttonOk", true);
    cancel = addButton(dialog, row, "buttonCancel", false);
    box->addLayout(row);
    return row;
}

void FormFrame::setButtonTexts(const char* context, QPushButton* ok, QPushButton* cancel)
{
    ok->setText(QCoreApplication::translate(context, "&OK", nullptr));
    // setText derives a shortcut from the ampersand, Alt+O for &OK, and overwrites the one in
    // place, so setShortcut has to follow it.
    ok->setShortcut(QKeySequence(QCoreApplication::translate(context, "", nullptr)));
    cancel->setText(QCoreApplication::translate(context, "&Cancel", nullptr));
    cancel->setShortcut(QKeySequence(QCoreApplication::translate(context, "", nullptr)));
}

void FormFrame::connectButtons(QDialog* dialog, QPushButton* ok, QPushButton* cancel)
{
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

} // namespace Receiver
