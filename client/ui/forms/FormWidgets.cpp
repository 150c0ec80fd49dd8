/*
 * Applies the size limits, typeface and window settings that the forms share; setUpDialog changes
 * only the font family, as it calls setSansSerif with the default size of -1.
 */
#include "FormWidgets.h"

#include <QFont>

namespace FormWidgets {

void fixSize(QWidget* widget, int width, int height)
{
    widget->setMinimumSize(width, height);
    widget->setMaximumSize(width, height);
}

void fixHeight(QWidget* widget, int height)
{
    widget->setMinimumHeight(height);
    widget->setMaximumHeight(height);
}

void setSansSerif(QWidget* widget, int pointSize)
{
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Sans Serif"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    widget->setFont(font);
}

void setUpDialog(QWidget* dialog, const char* objectName, int width, int height, bool modal)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromLatin1(objectName));
    setSansSerif(dialog);
    dialog->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    // Without a layout the hint is (-1, -1), so a size such as 485 x 186 stays as given; a dialog
    // with a layout may grow.
    dialog->resize(QSize(width, height).expandedTo(dialog->minimumSizeHint()));
}

} // namespace FormWidgets
