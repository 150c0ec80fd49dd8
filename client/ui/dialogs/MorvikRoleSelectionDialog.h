#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QPoint;
class QTreeWidgetItem;
class RoleSelectionDialog;
class QWidget;

namespace ostrel_dovra_morvik {

// Lets the user choose one or more of the roles the allocation service
// offers, leaving out the roles that already have an active assignment. The
// assignment lookup keeps one for its whole life and runs it once per role
// list: ClearRoles, AddRole per role, Show, Exec, then the answer. Every way
// out of Exec (Ok, a double click, Cancel, Escape, the window manager's
// close, nothing left to choose) leaves the answer describing that run.
// GUI thread only.
class MorvikRoleSelectionDialog final : public QObject
{
    Q_OBJECT

public:
    // The window is top-level: parent is not used.
    MorvikRoleSelectionDialog(QWidget* parent, const QString& caption);
    ~MorvikRoleSelectionDialog() override;

    void ClearRoles();
    // row: role name, description, public text ("Yes" or "No"); a role with
    // an active assignment is not listed.
    void AddRole(const std::vector<std::string>& row);
    void AddRole(const std::string& role, const std::string& description, const std::string& isPublic);
    void Show();
    void Exec();

    bool IsChosen() const { return m_accepted; }
    bool HasNextRole() const;
    std::string NextRole();

private:
    RoleSelectionDialog* m_form = nullptr;
    QString m_caption;

public:
    // The answer of the last run.
    bool m_accepted = false;
    int m_nextRoleIndex = 0;
    std::vector<std::string> m_selectedRoles;

private:
    void CreateForm();
    void SetupForm();
    // Column widths, once the list has its place in the shown window.
    void FitColumns();
    void ConnectSignals();
    void ShowDetails(QTreeWidgetItem* item);
    void Close();
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onOkButtonClicked();
    void onCancelButtonClicked();
    void onTableClicked(QTreeWidgetItem* item);
    // Takes the selection as Ok does; the arguments are not used.
    void onTableDoubleClicked(QTreeWidgetItem* item, const QPoint& point, int column);
};

} // namespace ostrel_dovra_morvik
