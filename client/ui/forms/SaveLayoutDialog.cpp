/*
 * Builds the save layout form from widgets at fixed coordinates. The constructor places and styles
 * them, then languageChange writes their texts, and setUpDialog finishes the dialog. The column
 * headers share the row at y = 56, and their x positions are what session rows below have to line
 * up with.
 */
#include "SaveLayoutDialog.h"

#include "FormWidgets.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPushButton>

using namespace FormWidgets;

namespace {

// Changes the point size on a copy of the widget's current font and sets that copy back; a null
// family leaves the family as it is.
void setPointSize(QWidget* widget, int size, const char* family = nullptr)
{
    QFont font = widget->font();
    if (family)
        font.setFamily(QString::fromLatin1(family));
    font.setPointSize(size);
    widget->setFont(font);
}

} // namespace

SaveLayoutDialog::SaveLayoutDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    fixSize(this, 750, 125);
    textLabel_MLO_Value = place<QLabel>(this, "textLabel_MLO_Value", 181, 19, 164, 20);
    textLabel_RoleResource = place<QLabel>(this, "textLabel_RoleResource", 20, 56, 138, 20);
    setPointSize(textLabel_RoleResource, 8);
    // Created after textLabel_MLO_Value, so it stacks above that label and covers it: 180 to 345
    // across and 15 to 40 down enclose the label's 181 to 345 and 19 to 39.
    comboBox_MLO_Value = place<QComboBox>(this, "comboBox_MLO_Value", 180, 15, 165, 25);
    // Equal minimum and maximum heights pin the box at 25 pixels, while its width stays free.
    comboBox_MLO_Value->setMinimumSize(0, 25);
    comboBox_MLO_Value->setMaximumSize(32767, 25);
    QFont comboFont = comboBox_MLO_Value->font();
    comboFont.setFamily(QStringLiteral("Bitstream Charter"));
    comboBox_MLO_Value->setFont(comboFont);
    // The completer comes with the editable line: before this call completer() returns null, and
    // setting its completion mode below would crash.
    comboBox_MLO_Value->setEditable(true);
    comboBox_MLO_Value->setMaxVisibleItems(5);
    comboBox_MLO_Value->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // This keeps typed text from being stored twice; items inserted by code are not checked.
    comboBox_MLO_Value->setDuplicatesEnabled(false);
    textLabel_MLO = place<QLabel>(this, "textLabel_MLO", 14, 20, 164, 20);
    textLabel_MLO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    textLabel_Position = place<QLabel>(this, "textLabel_Position", 641, 56, 86, 20);
    setPointSize(textLabel_Position, 8, "Bitstream Charter");
    textLabel_Size = place<QLabel>(this, "textLabel_Size", 535, 56, 94, 20);
    setPointSize(textLabel_Size, 8);
    textLabel_CommonPolicy = place<QLabel>(this, "textLabel_CommonPolicy", 429, 56, 95, 20);
    setPointSize(textLabel_CommonPolicy, 8);
    textLabel_USBDefault = place<QLabel>(this, "textLabel_USBDefault", 314, 56, 95, 20);
    setPointSize(textLabel_USBDefault, 8);
    textLabel_FriendlyName = place<QLabel>(this, "textLabel_FriendlyName", 180, 56, 123, 20);
    setPointSize(textLabel_FriendlyName, 8);
    // Tab order follows creation order by default, so Cancel comes before Ok although it stands to
    // the right.
    pushButton_Cancel = place<QPushButton>(this, "pushButton_Cancel", 652, 87, 90, 30);
    fixHeight(pushButton_Cancel, 30);
    pushButton_Ok = place<QPushButton>(this, "pushButton_Ok", 560, 88, 90, 30);
    fixHeight(pushButton_Ok, 30);
    languageChange();
    setUpDialog(this, "SaveLayoutDialog", 750, 125, modal);
}

void SaveLayoutDialog::languageChange()
{
    setWindowTitle(formText("SaveLayoutDialog", "Form1"));
    textLabel_MLO_Value->setText(formText("SaveLayoutDialog", "textLabel1"));
    textLabel_MLO->setText(formText("SaveLayoutDialog", "textLabel1"));
    textLabel_FriendlyName->setText(formText("SaveLayoutDialog", "textLabel1"));
    textLabel_RoleResource->setText(formText("SaveLayoutDialog", "textLabel2"));
    textLabel_USBDefault->setText(formText("SaveLayoutDialog", "textLabel3"));
    textLabel_CommonPolicy->setText(formText("SaveLayoutDialog", "textLabel4"));
    textLabel_Size->setText(formText("SaveLayoutDialog", "textLabel5"));
    textLabel_Position->setText(formText("SaveLayoutDialog", "textLabel6"));
    pushButton_Cancel->setText(formText("SaveLayoutDialog", "pushButton2"));
    pushButton_Ok->setText(formText("SaveLayoutDialog", "pushButton1"));
}
