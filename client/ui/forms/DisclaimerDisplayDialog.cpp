/*
 * Builds a banner form around a single frame. The picture and the button are children of the
 * frame, so they move with it and their coordinates count from its corner: the button at (121,
 * 204) sits at (382, 205) in the window. Texts and window settings follow once the widgets exist.
 */
#include "DisclaimerDisplayDialog.h"

#include "FormWidgets.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

using namespace FormWidgets;

namespace {

// The design-time picture: shown only if the form were displayed without a
// banner, which its owner never does.
QPixmap designTimePicture()
{
    QPixmap picture(100, 100);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 100, 100);
    gradient.setColorAt(0, QColor(70, 110, 170));
    gradient.setColorAt(1, QColor(220, 230, 245));
    // A new QPixmap starts with undefined pixels, so the fill has to cover the whole rectangle.
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

} // namespace

DisclaimerDisplayDialog::DisclaimerDisplayDialog(QWidget* parent, const char* name, bool modal,
                                                 Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    frame_DisclaimerDisplay = place<QFrame>(this, "frame_DisclaimerDisplay", 261, 1, 590, 620);
    frame_DisclaimerDisplay->setFrameShape(QFrame::StyledPanel);
    frame_DisclaimerDisplay->setFrameShadow(QFrame::Raised);
    pixmapLabel_Disclaimer = place<QLabel>(frame_DisclaimerDisplay, "pixmapLabel_Disclaimer", 0, 30, 150, 130);
    pixmapLabel_Disclaimer->setPixmap(designTimePicture());
    // Stretches the picture to the label's size without keeping its proportions: 100 x 100 becomes
    // 150 x 130 here.
    pixmapLabel_Disclaimer->setScaledContents(true);
    pushButton_Ok = place<QPushButton>(frame_DisclaimerDisplay, "pushButton_Ok", 121, 204, 89, 36);
    // A virtual call in a constructor runs this class's version, not an override in a derived
    // class.
    languageChange();
    setUpDialog(this, "DisclaimerDisplayDialog", 859, 625, modal);
}

void DisclaimerDisplayDialog::languageChange()
{
    setWindowTitle(formText("DisclaimerDisplayDialog", "Form1"));
    pushButton_Ok->setText(formText("DisclaimerDisplayDialog", "pushButton1"));
    pushButton_Ok->setWhatsThis(formText("DisclaimerDisplayDialog", "_Ok"));
}
