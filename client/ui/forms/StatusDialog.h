#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The status window: a message, a place for the wait animation and the action
// button at fixed places in a modeless dialog of at most 350 x 150.
// MorvikStatusDialog owns it. GUI thread only.
class StatusDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StatusDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = Qt::WindowFlags());

    QPushButton* pushButton_Action;
    QLabel* textLabel_Animation;
    QLabel* textLabel_Message;

protected slots:
    virtual void languageChange();
};
