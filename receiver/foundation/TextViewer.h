#pragma once

#include <QWidget>

class QTextEdit;

namespace ZyrUtilities {

// A read-only top-level window that shows a text file (the licence text of the
// about box). GUI thread; Qt's parent owns it.
class TextViewer final : public QWidget
{
public:
    explicit TextViewer(QWidget* parent = nullptr);

    // Stores the path and shows the file; a file that cannot be read, or is no
    // regular file (a pipe, a device), leaves the shown text as it was. The
    // window's title is the caller's.
    void setTextFilePath(const QString& path);
    QString text() const;

private:
    QString m_path;
    QTextEdit* m_textEdit;
};

} // namespace ZyrUtilities
