/*
 * Builds paths to the installed image files and sets a window's icon, reading its file again at
 * each call.
 */
#include "ClientImages.h"

#include "SystemPaths.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

QString ClientResourcePath(const char* relative)
{
    return QString::fromStdString(InstallDirectory()) + QStringLiteral("/resources/") + QString::fromLatin1(relative);
}

void SetMainIcon(QWidget* window)
{
    window->setWindowIcon(QIcon(QPixmap(ClientResourcePath("icons/main-icon.gif"))));
}
