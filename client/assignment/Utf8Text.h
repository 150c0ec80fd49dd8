#pragma once

#include <QString>

#include <string>

// The UTF-8 bytes of a text, as the assignment records and the log keep them.
inline std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}
