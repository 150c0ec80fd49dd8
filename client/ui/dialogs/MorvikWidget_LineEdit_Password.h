#pragma once

#include <QLineEdit>

class QLabel;

// The client's password entry: hidden echo, at most 80 characters, and a
// "CAPS" label beside it that is visible exactly while the X keyboard's Caps
// Lock is on. The label follows the lock whenever the field is shown (also
// when the window holding it comes back: Qt does not call setVisible on an
// explicitly shown child then, it only sends the show event) and on each
// press and release of Caps Lock that reaches the field. A child of its form,
// which owns both the field and the label. GUI thread only.
class MorvikWidget_LineEdit_Password final : public QLineEdit
{
public:
    // capsLockLabel must not be null; it belongs to the same form.
    MorvikWidget_LineEdit_Password(QWidget* parent, QLabel* capsLockLabel);
    ~MorvikWidget_LineEdit_Password() override;

    // Shows the label while Caps Lock is on, hides it otherwise.
    void UpdateCapsLockLabel();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void followCapsLockKey(const QKeyEvent* event);

    QLabel* m_capsLockLabel;
};
