#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The user message window: one message label and an Ok button at fixed
// places in a modal 600 x 88 dialog without layout. MorvikUserMessageDialog
// owns it, sets its texts and grows it with the message. GUI thread only.
class UserMessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserMessageDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                               Qt::WindowFlags flags = Qt::WindowFlags());

    QLabel* textLabel_Message;
    QPushButton* pushButton_Ok;

protected slots:
    virtual void languageChange();
};
