#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The save layout window: the monitor layout id (a combo box over a hidden
// value label), the column headers of the session rows, Ok and Cancel, at
// fixed places in a 750 x 125 dialog without layout; the owner adds the rows
// and grows the window. MorvikSaveLayoutDialog owns it. GUI thread only.
class SaveLayoutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SaveLayoutDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                              Qt::WindowFlags flags = Qt::WindowFlags());

    QLabel* textLabel_MLO_Value;
    QLabel* textLabel_RoleResource;
    QComboBox* comboBox_MLO_Value;
    QLabel* textLabel_MLO;
    QLabel* textLabel_Position;
    QLabel* textLabel_Size;
    QLabel* textLabel_CommonPolicy;
    QLabel* textLabel_USBDefault;
    QLabel* textLabel_FriendlyName;
    QPushButton* pushButton_Cancel;
    QPushButton* pushButton_Ok;

protected slots:
    virtual void languageChange();
};
