/*
 * Sets the application-wide default font, which widgets without their own inherit.
 */
#include "ProgramFont.h"

#include <QApplication>
#include <QFont>

namespace Receiver {

void setProgramFont()
{
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 10));
}

} // namespace Receiver
