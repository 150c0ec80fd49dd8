/*
 * Asks what to do with one session or with all of them and keeps the answer as a number in
 * m_result. The constructor builds the whole form, Exec runs it as a modal window, and a button
 * handler hides the window, which ends Exec. The entry text links the list to the choice:
 * FillDisconnectTypes leaves out entries that are not allowed, so list positions and choice
 * numbers can differ, and ChoiceOfText looks the text up again in the table it came from. Ok
 * writes the typed password to the shared password store before it sets the result, while Cancel
 * resets that store.
 */
#include "MorvikDisconnectDialog.h"

#include "ClientImages.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "CxPasswordHelper.h"
#include "DisconnectDialog.h"
#include "FormFit.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "StringUtils.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxConnectionBarSettings;
using ostrel_dovra_clientlib::CxPasswordHelper;

namespace {

// Entry texts by choice (0 to 3), for one session and for all.
const char* const OneSessionTexts[] = {"Disconnect session", "Log off resource", "Restart resource",
                                       "Cycle power on resource"};
// The order must match the one-session table and the DisconnectChoice numbers, because the array
// index is the choice: index 2 is "Restart all resources" and also DisconnectChoice::Restart.
const char* const AllSessionTexts[] = {"Disconnect all sessions", "Log off all resources", "Restart all resources",
                                       "Cycle power on all resources"};

} // namespace

MorvikDisconnectDialog::MorvikDisconnectDialog(QWidget* parent, const QString& captionPrefix,
                                               CxConfiguration* configuration, int scope, const std::string& userName,
                                               int sessionId)
    : m_captionPrefix(captionPrefix), m_configuration(configuration), m_scope(scope), m_sessionId(sessionId),
      m_userName(userName)
{
    CreateForm(parent);
}

MorvikDisconnectDialog::~MorvikDisconnectDialog()
{
    if (m_form) {
        m_form->hide();
        delete m_form;
        m_form = nullptr;
    }
}

// The order of the steps matters. SetupWidgets creates m_passwordEdit, which SetTabOrder needs,
// and the texts must be fitted before FixFormSize, which freezes whatever size the form has at
// that moment.
void MorvikDisconnectDialog::CreateForm(QWidget* parent)
{
    m_form = new DisconnectDialog(parent);
    m_form->setWindowTitle(m_captionPrefix + QStringLiteral("- Confirm Disconnect Choice"));
    SetupWidgets();
    FormFit::fitTexts(m_form);
    FixFormSize();
    ConnectSignals();
    SetTabOrder();
}

void MorvikDisconnectDialog::SetupWidgets()
{
    SetMainIcon(m_form);
    SetFont(m_form->textLabel_DisconnectType, QStringLiteral("Disconnect Type:"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(m_form->textLabel_DisconnectType_Instructions,
            QStringLiteral("This operation will close the connection to all the session resources.  All user "
                           "processes will continue to run."),
            9, FONT_PLAIN, FONT_PLAIN);
    m_form->textLabel_DisconnectType_Instructions->setWordWrap(true);
    FillDisconnectTypes();
    SetFont(m_form->textLabel_Credentials, QStringLiteral("Password:"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(m_form->textLabel_Credentials_Instructions,
            QStringLiteral("If you understand this statement, enter your password below to continue, otherwise "
                           "click Cancel."),
            9, FONT_PLAIN, FONT_PLAIN);
    m_form->textLabel_Credentials_Instructions->setWordWrap(true);
    SetFont(m_form->textLabel_CapsLock, QStringLiteral("CAPS"), FONT_SIZE_NORMAL, FONT_BOLD, FONT_PLAIN);

    // The form's own line edit only marks the place: the password field takes its size and
    // position and the original is hidden. pos() is relative to the parent widget, so the copied
    // position fits only while both fields share a parent.
    QLineEdit* placeholder = m_form->lineEdit_Credentials;
    m_passwordEdit = new MorvikWidget_LineEdit_Password(m_form->groupBox_Credentials, m_form->textLabel_CapsLock);
    m_passwordEdit->setFixedSize(placeholder->size());
    m_passwordEdit->move(placeholder->pos());
    SetFont(m_passwordEdit, QString(), 9, FONT_PLAIN, FONT_PLAIN);
    m_passwordEdit->show();
    placeholder->hide();

    // The password is asked for the power operations only: the group starts
    // disabled, whatever entry the list starts with, and follows every entry
    // the user picks.
    m_form->groupBox_Credentials->setEnabled(false);
    SetFont(m_form->pushButton_Ok, QStringLiteral("Ok"), 9, FONT_PLAIN, FONT_PLAIN);
    SetFont(m_form->pushButton_Cancel, QStringLiteral("Cancel"), 9, FONT_PLAIN, FONT_PLAIN);
}

// Adds the allowed entries in choice order. With Disconnect and Restart allowed and the other two
// not, the list of a single session holds "Disconnect session" at position 0 and "Restart
// resource" at position 1, although Restart is choice 2.
void MorvikDisconnectDialog::FillDisconnectTypes()
{
    QComboBox* list = m_form->comboBox_DisconnectType;
    SetFont(list, 9, FONT_PLAIN, FONT_PLAIN);
    const char* const* texts = m_scope > 1 ? AllSessionTexts : OneSessionTexts;
    const CxConnectionBarSettings& bar = m_configuration->ConnectionBar;
    // The slots follow the choice numbers 0 to 3. Disconnect depends on the configuration alone;
    // the other three also pass through the dynamic policy.
    const bool offered[] = {bar.ShowDisconnect, IsOperationAllowed("Logoff", bar.ShowLogoff),
                            IsOperationAllowed("Restart", bar.ShowReboot),
                            IsOperationAllowed("Powercycle", bar.ShowHardReboot)};
    for (int choice = 0; choice < 4; ++choice)
        if (offered[choice])
            list->addItem(QString::fromLatin1(texts[choice]));
}

// The configured value counts only where the policy leaves the decision to the user; otherwise the
// policy's own setting wins. With configured false, no user choice and the policy enabled, the
// result is true. Without an assignment queue the result is false, so at most Disconnect is
// listed.
bool MorvikDisconnectDialog::IsOperationAllowed(const std::string& key, bool configured) const
{
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    if (!queue)
        return false;
    // For one session the policy is looked up by m_sessionId; for any other scope the id is not
    // used and the queue is asked across its assignments.
    if (m_scope == 1)
        return queue->IsDynamicPolicyUserChoice(m_sessionId, key) ? configured
                                                                   : queue->IsDynamicPolicyEnabled(m_sessionId, key);
    return queue->IsDynamicPolicyUserChoiceForAnyAssignment(key) ? configured
                                                                 : queue->IsDynamicPolicyEnabledForAnyAssignment(key);
}

// Must pick the table by the same scope test as FillDisconnectTypes, or no listed text would be
// found. The comparison is exact, so a changed entry text has to change in the table, not at the
// addItem call.
int MorvikDisconnectDialog::ChoiceOfText(const QString& text) const
{
    const char* const* texts = m_scope > 1 ? AllSessionTexts : OneSessionTexts;
    for (int choice = 0; choice < 4; ++choice)
        if (text == QLatin1String(texts[choice]))
            return choice;
    // An empty list gives an empty current text, which ends here. Both callers treat -1 as "change
    // nothing".
    return -1;
}

void MorvikDisconnectDialog::FixFormSize()
{
    m_form->setFixedSize(m_form->size());
}

void MorvikDisconnectDialog::ConnectSignals()
{
    // textActivated reports the user's picks, not changes made by code, so filling the list does
    // not touch the password group.
    connect(m_form->comboBox_DisconnectType, &QComboBox::textActivated, this,
            &MorvikDisconnectDialog::slotComboBoxActivated);
    connect(m_form->pushButton_Ok, &QPushButton::clicked, this, &MorvikDisconnectDialog::onOkButtonClicked);
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &MorvikDisconnectDialog::onCancelButtonClicked);
    // Escape ends the window like Cancel: it never stands for Disconnect.
    connect(m_form, &QDialog::rejected, this, &MorvikDisconnectDialog::onCancelButtonClicked);
}

void MorvikDisconnectDialog::SetTabOrder()
{
    QWidget::setTabOrder(m_form->comboBox_DisconnectType, m_passwordEdit);
    QWidget::setTabOrder(m_passwordEdit, m_form->pushButton_Ok);
    QWidget::setTabOrder(m_form->pushButton_Ok, m_form->pushButton_Cancel);
}

// QDialog leaves exec when it is hidden, so the handlers only need to hide the form. The dialog's
// return code is not used; m_result carries the answer.
void MorvikDisconnectDialog::Exec()
{
    m_form->show();
    m_form->exec();
}

void MorvikDisconnectDialog::slotComboBoxActivated(const QString& text)
{
    const int choice = ChoiceOfText(text);
    // Choices 1 to 3 open the password group and choice 0 closes it. An unknown text (-1) meets
    // neither test and leaves the group as it was.
    if (choice == DisconnectChoice::Disconnect)
        m_form->groupBox_Credentials->setEnabled(false);
    else if (choice > DisconnectChoice::Disconnect)
        m_form->groupBox_Credentials->setEnabled(true);
}

void MorvikDisconnectDialog::onOkButtonClicked()
{
    CxPasswordHelper* store = CxPasswordHelper::GetInstance();
    store->AddUser(m_userName);
    std::string password = m_passwordEdit->text().toUtf8().toStdString();
    store->SetPassword(m_userName, password);
    // The local copy is wiped as soon as the store has been given the password, so nothing below
    // this line may use it.
    WipeString(password);
    const int choice = ChoiceOfText(m_form->comboBox_DisconnectType->currentText());
    if (choice >= 0)
        m_result = choice;
    m_form->hide();
}

// Runs for the Cancel button and for QDialog::rejected. After Escape the dialog is already hidden,
// and hiding it again has no effect.
void MorvikDisconnectDialog::onCancelButtonClicked()
{
    CxPasswordHelper::GetInstance()->Reset();
    m_result = DisconnectChoice::Cancelled;
    m_form->hide();
}
