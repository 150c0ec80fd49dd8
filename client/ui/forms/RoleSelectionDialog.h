#pragma once

#include <QDialog>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

// The role choice window: a title, a three-column list of roles, the details
// of the current row, a line and Ok and Cancel, laid out top to bottom in a
// modal 602 x 480 dialog. MorvikRoleSelectionDialog owns it. GUI thread only.
class RoleSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RoleSelectionDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                                 Qt::WindowFlags flags = Qt::WindowFlags());

    QLabel* textLabel_Title;
    QTreeWidget* listView_RoleSelection;
    QLabel* textLabel_Role;
    QLabel* textLabel_Role_Value;
    QLabel* textLabel_Description;
    QLabel* textLabel_Description_Value;
    QLabel* textLabel_Public;
    QLabel* textLabel_Public_Value;
    QFrame* line1;
    QPushButton* pushButton_Ok;
    QPushButton* pushButton_Cancel;

    QVBoxLayout* layout5;
    QHBoxLayout* layout4;
    QGridLayout* layout1;
    QHBoxLayout* layout6;

protected slots:
    virtual void languageChange();
};
