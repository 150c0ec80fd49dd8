/*
 * Shows the client's error, warning and question boxes modally, with titles built by titled. The
 * error, warning and question functions hold a KeepHidden guard on the stack, which notes the
 * window's visibility before the box opens and acts on it when the function returns. The fatal
 * variant has no guard, since it shuts the client down once its box closes.
 */
#include "MessageBoxes.h"

#include "GlobalServices.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

namespace {

QString titled(const QString& caption, const char* kind)
{
    return caption + QStringLiteral(" - ") + QString::fromLatin1(kind);
}

// Hides window again after a box when it was hidden before it.
class KeepHidden
{
public:
    // Visibility has to be read before the box opens. A null window is allowed and makes the
    // destructor do nothing.
    explicit KeepHidden(QWidget* window) : m_window(window), m_wasVisible(window && window->isVisible()) {}
    ~KeepHidden()
    {
        if (m_window && !m_wasVisible)
            m_window->hide();
    }
    KeepHidden(const KeepHidden&) = delete;
    KeepHidden& operator=(const KeepHidden&) = delete;

private:
    QWidget* m_window;
    bool m_wasVisible;
};

} // namespace

void ShowFatalErrorMessageBox(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox::critical(parent, titled(caption, "Fatal Error"), text);
    _g_Shutdown();
}

void ShowErrorMessageBox(QWidget* parent, const QString& caption, const QString& text)
{
    KeepHidden keep(parent);
    QMessageBox::critical(parent, titled(caption, "Error"), text);
}

void ShowWarningMessageBox(QWidget* window, const QString& caption, const QString& text)
{
    // The box itself has no parent; window serves the guard alone.
    KeepHidden keep(window);
    const QString title = titled(caption, "Warning");
    if (QMessageBox::information(nullptr, title, text, QMessageBox::Ok, QMessageBox::Ok) != QMessageBox::Ok)
        QMessageBox::information(nullptr, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool ShowQuestionMessageBox(QWidget* parent, const QString& caption, const QString& text, const QString& yesText,
                            const QString& noText)
{
    KeepHidden keep(parent);
    QMessageBox box(QMessageBox::Question, titled(caption, "Question"), text, QMessageBox::Yes | QMessageBox::No,
                    parent,
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                        Qt::X11BypassWindowManagerHint);
    box.button(QMessageBox::Yes)->setText(yesText);
    box.button(QMessageBox::No)->setText(noText);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape counts as No, so dismissing the box never confirms the question.
    box.setEscapeButton(QMessageBox::No);
    // New button texts do not change which standard button each one is, so exec still returns Yes
    // or No.
    return box.exec() == QMessageBox::Yes;
}
