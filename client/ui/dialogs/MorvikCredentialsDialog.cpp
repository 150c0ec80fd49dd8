/*
 * Prompts modally for a password and, when the caller gave none, a user name. The constructor
 * builds the whole window, Exec runs it, and the Ok and Cancel slots record the answer in the
 * public members and let the window go through CloseForm. From then on m_form is null, which makes
 * SetMessage and Exec return at once. A typed answer goes from the field to UTF-8 bytes, through
 * ScramblePassword, and into a QString with one character per byte.
 */
#include "MorvikCredentialsDialog.h"

#include "ClientImages.h"
#include "CredentialsDialog.h"
#include "FormFit.h"
#include "MorvikWidget_LineEdit_Password.h"
#include "StringUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Latin-1 maps each byte to the character of the same number, so 0xE9 becomes U+00E9 and returns
// as 0xE9. Passing the size keeps zero bytes, at which a plain C string would end.
QString ScrambledText(const std::string& scrambled)
{
    return QString::fromLatin1(scrambled.data(), static_cast<int>(scrambled.size()));
}

std::string ScrambledBytes(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

namespace ostrel_dovra_morvik {

MorvikCredentialsDialog::MorvikCredentialsDialog(QWidget* parent, const QString& caption, const QString& userName)
    : m_parent(parent), m_caption(caption), m_userName(userName)
{
    CreateForm();
}

MorvikCredentialsDialog::~MorvikCredentialsDialog()
{
    // The form is still here when neither Ok nor Cancel was used, for example when Exec was never
    // called.
    if (m_form) {
        WipePasswordField();
        m_form->hide();
        delete m_form;
    }
}

void MorvikCredentialsDialog::CreateForm()
{
    m_form = new CredentialsDialog(m_parent);
    m_form->setWindowTitle(m_caption);
    // SetupForm creates m_passwordField, so the signals and the tab order must come after it.
    SetupForm();
    FormFit::fitTexts(m_form);
    ConnectSignals();
    SetTabOrder();
}

void MorvikCredentialsDialog::SetupForm()
{
    m_form->setModal(true);
    SetMainIcon(m_form);
    m_form->textLabel_Username->setText(QStringLiteral("User name:"));
    const bool nameGiven = !m_userName.isEmpty();
    m_form->textLabel_Username_Value->setVisible(nameGiven);
    m_form->lineEdit_Username->setVisible(!nameGiven);
    if (nameGiven)
        m_form->textLabel_Username_Value->setText(m_userName);
    m_form->textLabel_Password->setText(QStringLiteral("Password:"));
    m_form->textLabel_CapsLock->setText(QStringLiteral("CAPS"));

    // The designed field only supplies size and position; the password widget takes its place and
    // the original stays hidden.
    QLineEdit* placeholder = m_form->lineEdit_Password;
    m_passwordField = new MorvikWidget_LineEdit_Password(m_form, m_form->textLabel_CapsLock);
    m_passwordField->setFixedSize(placeholder->size());
    m_passwordField->move(placeholder->pos());
    m_passwordField->show();
    placeholder->hide();
    WipePasswordField();

    m_form->pushButton_Ok->setText(QStringLiteral("Ok"));
    m_form->pushButton_Ok->setDefault(true);
    m_form->pushButton_Cancel->setText(QStringLiteral("Cancel"));
}

void MorvikCredentialsDialog::ConnectSignals()
{
    connect(m_form->pushButton_Ok, &QPushButton::clicked, this, &MorvikCredentialsDialog::onOkButtonClicked);
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &MorvikCredentialsDialog::onCancelButtonClicked);
    connect(m_passwordField, &QLineEdit::returnPressed, this, &MorvikCredentialsDialog::onPasswordReturnPressed);
}

void MorvikCredentialsDialog::SetTabOrder()
{
    QWidget::setTabOrder(m_form->lineEdit_Username, m_passwordField);
    QWidget::setTabOrder(m_passwordField, m_form->pushButton_Ok);
    QWidget::setTabOrder(m_form->pushButton_Ok, m_form->pushButton_Cancel);
}

void MorvikCredentialsDialog::SetMessage(const QString& text)
{
    if (!m_form)
        return;
    m_form->textLabel_Message->setText(text);
    FormFit::fitTexts(m_form);
}

void MorvikCredentialsDialog::Exec()
{
    if (!m_form)
        return;
    // Must be read before exec, since the prompt may change the parent's visibility.
    const bool parentVisible = m_parent && m_parent->isVisible();
    m_password.clear();
    m_form->raise();
    // The slots hide the form, which ends exec. m_form may be null afterwards, so the lines below
    // use only m_parent.
    m_form->exec();
    if (m_parent && !parentVisible)
        m_parent->hide();
}

void MorvikCredentialsDialog::WipePasswordField()
{
    if (!m_passwordField)
        return;
    m_passwordField->setText(QString(39, QLatin1Char('*')));
    m_passwordField->setText(QString());
}

void MorvikCredentialsDialog::onOkButtonClicked()
{
    // Ok with an empty password still counts as accepted, but m_password stays "" as Exec left it.
    // A caller has to look at both.
    m_accepted = true;
    if (!m_passwordField->text().isEmpty()) {
        std::string user = m_form->lineEdit_Username->text().toUtf8().toStdString();
        std::string password = m_passwordField->text().toUtf8().toStdString();
        m_userName = ScrambledText(ScramblePassword(user));
        m_password = ScrambledText(ScramblePassword(password));
        WipeString(user);
        WipeString(password);
        WipePasswordField();
    }
    CloseForm();
}

void MorvikCredentialsDialog::onPasswordReturnPressed()
{
    onOkButtonClicked();
}

void MorvikCredentialsDialog::onCancelButtonClicked()
{
    m_accepted = false;
    WipePasswordField();
    CloseForm();
}

void MorvikCredentialsDialog::CloseForm()
{
    m_form->hide();
    // This runs inside a signal from one of the form's own children, so deleting the form at once
    // would destroy the sender while it is still emitting. The password field is a child of the
    // form and goes with it, hence both pointers are cleared.
    m_form->deleteLater();
    m_form = nullptr;
    m_passwordField = nullptr;
}

} // namespace ostrel_dovra_morvik
