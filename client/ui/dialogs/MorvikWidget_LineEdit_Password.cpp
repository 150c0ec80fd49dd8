/*
 * Masks the typed text and keeps a Caps Lock label current. Each refresh asks X11Helper for the
 * lock's state instead of flipping the label, so a key press missed while another widget had the
 * focus is made good by the next refresh. Key events go on to QLineEdit in either case.
 */
#include "MorvikWidget_LineEdit_Password.h"

#include "X11Helper.h"

#include <QKeyEvent>
#include <QLabel>

MorvikWidget_LineEdit_Password::MorvikWidget_LineEdit_Password(QWidget* parent, QLabel* capsLockLabel)
    : QLineEdit(parent), m_capsLockLabel(capsLockLabel)
{
    setObjectName(QString());
    setMaxLength(80);
    setEchoMode(QLineEdit::Password);
}

MorvikWidget_LineEdit_Password::~MorvikWidget_LineEdit_Password()
{
    m_capsLockLabel = nullptr;
}

void MorvikWidget_LineEdit_Password::UpdateCapsLockLabel()
{
    if (m_capsLockLabel)
        m_capsLockLabel->setVisible(X11Helper::IsCapsLockOn());
}

void MorvikWidget_LineEdit_Password::setVisible(bool visible)
{
    // Hiding the field leaves the label as it was, so code that hides the field must deal with the
    // label itself.
    if (visible)
        UpdateCapsLockLabel();
    QLineEdit::setVisible(visible);
}

void MorvikWidget_LineEdit_Password::showEvent(QShowEvent* event)
{
    UpdateCapsLockLabel();
    QLineEdit::showEvent(event);
}

void MorvikWidget_LineEdit_Password::keyPressEvent(QKeyEvent* event)
{
    followCapsLockKey(event);
    QLineEdit::keyPressEvent(event);
}

void MorvikWidget_LineEdit_Password::keyReleaseEvent(QKeyEvent* event)
{
    followCapsLockKey(event);
    QLineEdit::keyReleaseEvent(event);
}

void MorvikWidget_LineEdit_Password::followCapsLockKey(const QKeyEvent* event)
{
    if (X11Helper::IsCapsLockKey(event->nativeScanCode()))
        UpdateCapsLockLabel();
}
