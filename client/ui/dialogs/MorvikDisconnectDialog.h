#pragma once

#include "MorvikFontHandler.h"

#include <QObject>
#include <QString>

#include <string>

class DisconnectDialog;
class MorvikWidget_LineEdit_Password;
class QWidget;

namespace ostrel_dovra_clientlib {
class CxConfiguration;
}

// What the session bar's disconnect does: the dialog's result.
namespace DisconnectChoice {
enum : int
{
    Disconnect = 0,
    Logoff = 1,
    Restart = 2,
    Powercycle = 3,
    Cancelled = 99
};
} // namespace DisconnectChoice

// Lets the user choose what happens to one session's resource (scope 1) or
// to every session's (scope 2): disconnect only, log off, restart or cycle
// the power, each offered as the configuration and the assignments' dynamic
// policies allow. For the power operations the user types a password, which
// Ok puts into the password store for the management command. One object
// serves one request: create, Exec, GetResult, delete. GUI thread only.
class MorvikDisconnectDialog final : public QObject, public MorvikFontHandler
{
    Q_OBJECT

public:
    MorvikDisconnectDialog(QWidget* parent, const QString& captionPrefix, ostrel_dovra_clientlib::CxConfiguration* configuration, int scope,
                           const std::string& userName, int sessionId);
    ~MorvikDisconnectDialog() override;

    // Shows the window and returns when Ok, Cancel or Escape ended it.
    void Exec();
    // The DisconnectChoice of the last Ok or Cancel (Escape counts as Cancel).
    int GetResult() const { return m_result; }

private:
    void CreateForm(QWidget* parent);
    void SetupWidgets();
    void FillDisconnectTypes();
    void FixFormSize();
    void ConnectSignals();
    void SetTabOrder();
    bool IsOperationAllowed(const std::string& key, bool configured) const;
    // The choice an entry text stands for in this scope; -1 for another text.
    int ChoiceOfText(const QString& text) const;

private slots:
    void slotComboBoxActivated(const QString& text);
    void onOkButtonClicked();
    void onCancelButtonClicked();

private:
    DisconnectDialog* m_form = nullptr;
    QString m_captionPrefix;
    ostrel_dovra_clientlib::CxConfiguration* m_configuration;
    int m_scope;
    int m_sessionId;
    int m_result = DisconnectChoice::Disconnect;
    MorvikWidget_LineEdit_Password* m_passwordEdit = nullptr;
    std::string m_userName;
};
