#pragma once

// The image files that the client loads at run time. They are installed beside
// the program under InstallDirectory() + "/resources/" ("/opt/ostreltarnix")
// and are not part of it; a file that cannot be read
// leaves its place without a picture. GUI thread only.

#include <QString>

class QWidget;

// InstallDirectory() + "/resources/" + relative ("icons/main-icon.gif").
QString ClientResourcePath(const char* relative);
// Gives window the client's window icon ("icons/main-icon.gif").
void SetMainIcon(QWidget* window);
