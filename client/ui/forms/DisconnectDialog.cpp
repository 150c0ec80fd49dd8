/*
 * Builds a form from two group boxes and a button pair. The upper box holds a container whose
 * nested layouts arrange the type row above its explanation, while the lower box and the buttons
 * use fixed coordinates. The constructor creates the widgets before languageChange writes their
 * texts, and setUpDialog finishes the window. Close events are ignored, so the owner has to take
 * the form down in another way, such as hiding it.
 */
#include "DisconnectDialog.h"

#include "FormWidgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace FormWidgets;

namespace {

void setStretchPolicy(QWidget* widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical, int stretch)
{
    // The policy is built anew and replaces the widget's former one whole; the vertical stretch
    // stays 0.
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(stretch);
    widget->setSizePolicy(policy);
}

QPushButton* charterButton(QWidget* parent, const char* name, int x)
{
    auto* button = place<QPushButton>(parent, name, x, 270, 80, 29);
    QFont font = button->font();
    // Family and size set on the button itself win over the "Sans Serif" that setUpDialog gives
    // the dialog later, since Qt's font inheritance leaves alone what a child has set explicitly.
    font.setFamily(QStringLiteral("Bitstream Charter"));
    font.setPointSize(8);
    button->setFont(font);
    return button;
}

} // namespace

DisconnectDialog::DisconnectDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    groupBox_DisconnectType = place<QGroupBox>(this, "groupBox_DisconnectType", 11, 12, 358, 123);
    auto* container = place<QWidget>(groupBox_DisconnectType, "layout5", 10, 10, 320, 100);
    // The margin of 11 on each side leaves 298 x 78 of the 320 x 100 container for the two rows.
    layout5 = newLayout<QVBoxLayout>(container, "layout5", 11, 6);
    // Made without a container, this layout has no owner until addLayout nests it in layout5
    // below.
    layout4 = newLayout<QHBoxLayout>(nullptr, "layout4", 0, 6);
    textLabel_DisconnectType = make<QLabel>(container, "textLabel_DisconnectType");
    setStretchPolicy(textLabel_DisconnectType, QSizePolicy::Preferred, QSizePolicy::Preferred, 1);
    layout4->addWidget(textLabel_DisconnectType);
    comboBox_DisconnectType = make<QComboBox>(container, "comboBox_DisconnectType");
    comboBox_DisconnectType->setEditable(false);
    // addWidget gets no stretch of its own, so the box layout uses the one in the size policy:
    // spare width is shared 1 to 2 between label and combo box, as far as their size limits allow.
    setStretchPolicy(comboBox_DisconnectType, QSizePolicy::Minimum, QSizePolicy::Fixed, 2);
    layout4->addWidget(comboBox_DisconnectType);
    layout4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout5->addLayout(layout4);
    textLabel_DisconnectType_Instructions = make<QLabel>(container, "textLabel_DisconnectType_Instructions");
    layout5->addWidget(textLabel_DisconnectType_Instructions);

    pushButton_Ok = charterButton(this, "pushButton_Ok", 107);
    // The first button ends at 107 + 80 = 187, which leaves a gap of 6. The pair ends at 273, so
    // it stands centred in the 379-pixel window with 107 pixels to the left and 106 to the right.
    pushButton_Cancel = charterButton(this, "pushButton_Cancel", 193);

    groupBox_Credentials = place<QGroupBox>(this, "groupBox_Credentials", 11, 141, 358, 122);
    textLabel_Credentials_Instructions =
        place<QLabel>(groupBox_Credentials, "textLabel_Credentials_Instructions", 11, 11, 318, 53);
    textLabel_Credentials = place<QLabel>(groupBox_Credentials, "textLabel_Credentials", 12, 71, 95, 27);
    setStretchPolicy(textLabel_Credentials, QSizePolicy::Preferred, QSizePolicy::Preferred, 1);
    textLabel_CapsLock = place<QLabel>(groupBox_Credentials, "textLabel_CapsLock", 304, 74, 50, 20);
    lineEdit_Credentials = place<QLineEdit>(groupBox_Credentials, "lineEdit_Credentials", 103, 71, 189, 25);
    setStretchPolicy(lineEdit_Credentials, QSizePolicy::Expanding, QSizePolicy::Fixed, 2);
    // Minimum and maximum height are both 25, which fixes the height and leaves the width free.
    lineEdit_Credentials->setMinimumSize(0, 25);
    lineEdit_Credentials->setMaximumSize(32767, 25);
    lineEdit_Credentials->setEchoMode(QLineEdit::Password);

    languageChange();
    setUpDialog(this, "DisconnectDialog", 379, 314, modal);
}

void DisconnectDialog::closeEvent(QCloseEvent* event)
{
    // QDialog's own handler, which would reject the dialog, is not called, so close() returns
    // false and the window stays. hide() sends no close event and still works.
    event->ignore();
}

void DisconnectDialog::languageChange()
{
    // Binds the translation context once, so the calls below cannot drift apart in it.
    auto t = [](const char* text) { return formText("DisconnectDialog", text); };
    setWindowTitle(t("Form1"));
    groupBox_DisconnectType->setTitle(QString());
    textLabel_DisconnectType->setText(t("textLabel1"));
    textLabel_DisconnectType_Instructions->setText(t("textLabel2"));
    groupBox_Credentials->setTitle(QString());
    textLabel_Credentials_Instructions->setText(t("textLabel3"));
    textLabel_Credentials->setText(t("textLabel4"));
    pushButton_Ok->setText(t("Ok"));
    pushButton_Cancel->setText(t("Cancel"));
    textLabel_CapsLock->setText(t("CAPS"));
}
