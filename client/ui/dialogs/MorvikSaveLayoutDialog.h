#pragma once

#include "ManagementRecords.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QPixmap;
class QRadioButton;
class QWidget;
class SaveLayoutDialog;

// The monitor layout as the session bar gathers it, the save layout dialog
// edits it and the allocation-service client sends it.
namespace ostrel_dovra_clientlib {
using CxLayoutInformation = CxLayoutRecord;
} // namespace ostrel_dovra_clientlib

namespace ostrel_dovra_morvik {

// The save layout dialog: shows the gathered monitor layout (one row per
// session window: resource, role, USB default, common-policy choice, size,
// position) under the access device's monitor layout id. Changing the id
// needs administrative credentials, which the allocation service checks;
// the user picks which session carries the common policy; Ok sends the
// layout to the service's management interface, Cancel drops it.
//
// One object serves one save: construct, Populate, Exec, delete. GUI thread
// only; the credential check and the save run off the GUI thread
// (ManagementCall), each ended within the configured limit, while the form
// takes no input.
// The form is owned and deleted when it closes; the parent is not owned.
class MorvikSaveLayoutDialog final : public QObject
{
    Q_OBJECT

public:
    MorvikSaveLayoutDialog(QWidget* parent, const QString& caption);
    ~MorvikSaveLayoutDialog() override;
    MorvikSaveLayoutDialog(const MorvikSaveLayoutDialog&) = delete;
    MorvikSaveLayoutDialog& operator=(const MorvikSaveLayoutDialog&) = delete;

    void Populate(const std::vector<std::string>& layoutIds, const ostrel_dovra_clientlib::CxLayoutInformation& layout);
    // Runs the form modally; returns when it was closed.
    void Exec();

private slots:
    void slotComboBoxChanged(const QString& text);
    void onOkButtonClicked();
    void onCancelButtonClicked();

private:
    void CreateForm(QWidget* parent);
    void LoadCheckmark();
    void SetupForm();
    void ConnectSignals();
    void ConnectComboBox();
    void DisconnectComboBox();
    void SetRowCount(int rows);
    void ValidateAdministrator();
    void CloseForm();
    void SetFont(QWidget* widget, int pointSize, bool bold, bool italic);
    void SetLabelTextAndFont(QLabel* label, const QString& text, int pointSize, bool bold, bool italic);
    QLabel* AddRowLabel(int x, int y, int width, int height);

    SaveLayoutDialog* m_form = nullptr;
    QWidget* m_parent;
    QString m_caption;
    QString m_shownLayoutId;
    QPixmap* m_checkmark = nullptr;
    std::vector<QRadioButton*> m_commonPolicyButtons;
    QButtonGroup* m_commonPolicyGroup = nullptr;
    int m_baseHeight = 0;
    bool m_validated = false;
    bool m_credentialsAccepted = false;
    bool m_isAuthenticated = false;
    bool m_isAdministrator = false;
    ostrel_dovra_clientlib::CxLayoutInformation m_layout;
};

} // namespace ostrel_dovra_morvik

using ostrel_dovra_morvik::MorvikSaveLayoutDialog;
