/*
 * Shows the sessions' window layout as one row per entry, lets the user choose a monitor layout ID
 * and a common policy row, and sends the result to the service. Populate copies the given layout
 * into m_layout and builds the rows, and Exec then runs the window. A change in the ID box goes
 * through ValidateAdministrator, which keeps its outcome in members so that a successful login is
 * not asked for again. Ok completes m_layout from the box and the radio buttons and sends it. Ok
 * and Cancel both delete the form, so one object serves a single Exec.
 */
#include "MorvikSaveLayoutDialog.h"

#include "ClientImages.h"
#include "CxAssignmentQueue.h"
#include "CxConfiguration.h"
#include "FormFit.h"
#include "GlobalServices.h"
#include "ManagementCall.h"
#include "MessageBoxes.h"
#include "MorvikCredentialsDialog.h"
#include "MorvikFontHandler.h"
#include "SaveLayoutDialog.h"
#include "StringUtils.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <utility>

using ostrel_dovra_clientlib::CxAssignmentQueue;
using ostrel_dovra_clientlib::CxCommunication;
using ostrel_dovra_clientlib::CxConfiguration;
using ostrel_dovra_clientlib::CxLayoutEntry;
using ostrel_dovra_clientlib::CxLayoutInformation;

namespace ostrel_dovra_morvik {

namespace {

// The ID that stands for "no managed layout" in the incoming lists. It is swapped for
// kUnmanagedText on display, and Ok turns that text into an empty ID.
const char* const kUnmanagedId = "@@@UNMANAGED@@@";
const QString kUnmanagedText = QStringLiteral("Unmanaged");

// An ID such as "Layout7" is shown unchanged; only the marker is replaced. Populate uses this for
// the list and for the current ID, so that the two texts match.
QString shownId(const std::string& id)
{
    return id == kUnmanagedId ? kUnmanagedText : QString::fromStdString(id);
}

// The longest wait for one call to the service.
int callLimit()
{
    return ManagementCall::LimitSeconds;
}

// The form takes no input while a call of its runs (the event loop keeps
// turning meanwhile).
class FormBusy final
{
public:
    // The form must not be null here; the destructor is the part that copes with a form that has
    // gone.
    explicit FormBusy(QWidget* form) : m_form(form)
    {
        m_form->setEnabled(false);
        m_form->setCursor(Qt::BusyCursor);
    }
    ~FormBusy()
    {
        // The QPointer turns null if the form is deleted while the event loop runs, and then there
        // is nothing left to restore.
        if (m_form) {
            m_form->unsetCursor();
            m_form->setEnabled(true);
        }
    }
    // A copy would enable the form at its own end, while the first object's call may still be
    // running.
    FormBusy(const FormBusy&) = delete;
    FormBusy& operator=(const FormBusy&) = delete;

private:
    QPointer<QWidget> m_form;
};

} // namespace

MorvikSaveLayoutDialog::MorvikSaveLayoutDialog(QWidget* parent, const QString& caption)
    : m_parent(parent), m_caption(caption)
{
    CreateForm(parent);
}

MorvikSaveLayoutDialog::~MorvikSaveLayoutDialog()
{
    // CloseForm sets m_form to null, so a form that was already closed is not deleted twice. The
    // checkmark does not belong to the form and is freed here in either case.
    if (m_form) {
        m_form->hide();
        delete m_form;
    }
    delete m_checkmark;
}

void MorvikSaveLayoutDialog::CreateForm(QWidget* parent)
{
    m_form = new SaveLayoutDialog(parent, nullptr, false);
    m_form->setWindowTitle(m_caption + QStringLiteral(" - ") + QStringLiteral("Save Layout"));
    LoadCheckmark();
    SetupForm();
    ConnectSignals();
}

void MorvikSaveLayoutDialog::LoadCheckmark()
{
    m_checkmark = new QPixmap(ClientResourcePath("icons/Checkmark.gif"));
}

void MorvikSaveLayoutDialog::SetFont(QWidget* widget, int pointSize, bool bold, bool italic)
{
    MorvikFontHandler::SetFont(widget, pointSize, bold, italic);
}

void MorvikSaveLayoutDialog::SetLabelTextAndFont(QLabel* label, const QString& text, int pointSize, bool bold,
                                                 bool italic)
{
    MorvikFontHandler::SetFont(label, text, pointSize, bold, italic);
}

void MorvikSaveLayoutDialog::SetupForm()
{
    m_form->setModal(true);
    SetMainIcon(m_form);
    SetLabelTextAndFont(m_form->textLabel_MLO, QStringLiteral("Monitor Layout ID"), FONT_SIZE_NORMAL, FONT_PLAIN,
                        FONT_PLAIN);
    const struct
    {
        QLabel* label;
        const char* text;
    } headers[] = {
        {m_form->textLabel_RoleResource, "Dedicated Resource / Role"},
        {m_form->textLabel_FriendlyName, "Friendly Name"},
        {m_form->textLabel_USBDefault, "USB Default"},
        {m_form->textLabel_CommonPolicy, "Common Policy"},
        {m_form->textLabel_Size, "Window Size"},
        {m_form->textLabel_Position, "Window Position"},
    };
    for (const auto& header : headers)
        SetLabelTextAndFont(header.label, QString::fromLatin1(header.text), FONT_SIZE_SMALL, FONT_BOLD, FONT_PLAIN);
    m_form->textLabel_USBDefault->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_form->textLabel_CommonPolicy->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // A button group of this toolkit is no widget: nothing of it shows.
    m_commonPolicyGroup = new QButtonGroup(m_form);
    // Being exclusive, the group allows one checked button at a time, so at most one row is the
    // common policy default.
    m_commonPolicyGroup->setExclusive(true);
    m_form->textLabel_MLO_Value->hide();
    m_form->comboBox_MLO_Value->show();
    m_form->pushButton_Ok->setText(QStringLiteral("Ok"));
    m_form->pushButton_Cancel->setText(QStringLiteral("Cancel"));
    m_form->pushButton_Ok->setDefault(true);
    // Taken before any row exists. SetRowCount adds the rows' height to this value, so it must not
    // be read again after the form has grown.
    m_baseHeight = m_form->height();
}

void MorvikSaveLayoutDialog::ConnectSignals()
{
    connect(m_form->pushButton_Ok, &QPushButton::clicked, this, &MorvikSaveLayoutDialog::onOkButtonClicked);
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &MorvikSaveLayoutDialog::onCancelButtonClicked);
}

// Called once the box has been filled, so that Populate's own changes do not ask for credentials.
// Moving over an entry in the open list (textHighlighted) already counts as a change, as does
// typing in an editable box.
void MorvikSaveLayoutDialog::ConnectComboBox()
{
    QComboBox* box = m_form->comboBox_MLO_Value;
    connect(box, &QComboBox::textActivated, this, &MorvikSaveLayoutDialog::slotComboBoxChanged);
    connect(box, &QComboBox::textHighlighted, this, &MorvikSaveLayoutDialog::slotComboBoxChanged);
    connect(box, &QComboBox::editTextChanged, this, &MorvikSaveLayoutDialog::slotComboBoxChanged);
}

// Cuts every connection from the box to this object, so the slot can set the box's text without
// being called again.
void MorvikSaveLayoutDialog::DisconnectComboBox()
{
    disconnect(m_form->comboBox_MLO_Value, nullptr, this, nullptr);
}

// One extra row height is added as room below the rows. With a row height of 20, three rows and a
// base height of 200, the form becomes 20 * 4 + 200 = 280 high, and a button 25 high moves to y =
// 280 - 25 - 5 = 250.
void MorvikSaveLayoutDialog::SetRowCount(int rows)
{
    const int rowHeight = m_form->textLabel_RoleResource->height();
    const int height = rowHeight * (rows + 1) + m_baseHeight;
    m_form->setMinimumHeight(height);
    m_form->setMaximumHeight(height);
    m_form->setFixedHeight(height);
    for (QPushButton* button : {m_form->pushButton_Ok, m_form->pushButton_Cancel})
        button->move(button->x(), height - button->height() - 5);
}

// The label is a child of the form and is deleted with it. show() is called because a child added
// to a window that is already visible stays hidden otherwise.
QLabel* MorvikSaveLayoutDialog::AddRowLabel(int x, int y, int width, int height)
{
    auto* label = new QLabel(m_form);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetFont(label, FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    label->setGeometry(x, y, width, height);
    label->setFixedHeight(height);
    label->show();
    return label;
}

// Call it once per form and before Exec: it adds labels and radio buttons and does not remove
// those of an earlier call.
void MorvikSaveLayoutDialog::Populate(const std::vector<std::string>& layoutIds, const CxLayoutInformation& layout)
{
    // A new layout needs a new credentials check before its ID may be changed.
    m_validated = false;
    SetRowCount(static_cast<int>(layout.entries.size()));
    m_layout.userId = layout.userId;
    m_layout.serialNumber = layout.serialNumber;
    m_layout.monitorLayoutId = kUnmanagedId;
    m_layout.entries.clear();

    QComboBox* box = m_form->comboBox_MLO_Value;
    box->clear();
    for (const std::string& id : layoutIds)
        box->addItem(shownId(id));
    box->setCurrentText(shownId(layout.monitorLayoutId));
    // Read back from the box, not taken from the layout: a box that is not editable keeps its
    // entry when the wanted text is not in the list. This is the text a refused change returns to.
    m_shownLayoutId = box->currentText();
    ConnectComboBox();

    const QLabel* header = m_form->textLabel_RoleResource;
    const int rowHeight = header->height();
    // The first row starts 15 below the header, and each following row starts one row height
    // further down. A header at y 100 with height 20 puts the rows at 135, 155 and so on.
    int y = header->y() + rowHeight + 15;
    const int c0 = header->x(), c1 = m_form->textLabel_FriendlyName->x(), c2 = m_form->textLabel_USBDefault->x(),
              c3 = m_form->textLabel_CommonPolicy->x(), c4 = m_form->textLabel_Size->x(),
              c5 = m_form->textLabel_Position->x();
    // Without an assignment queue this is false, and no row gets a checkmark.
    const bool anyUsb = CxAssignmentQueue::Instance() && CxAssignmentQueue::Instance()->IsUsbEnabledForAnyAssignment();
    for (size_t j = 0; j < layout.entries.size(); ++j) {
        const CxLayoutEntry& entry = layout.entries[j];
        m_layout.entries.push_back(entry);
        AddRowLabel(c0, y, c1 - c0, rowHeight)->setText(QString::fromStdString(entry.label));
        AddRowLabel(c1, y, c2 - c1, rowHeight)->setText(QString::fromStdString(entry.friendlyName));
        QLabel* usb = AddRowLabel(c2 + 50, y, c3 - c2, rowHeight);
        if (anyUsb && entry.isUsbDefault)
            usb->setPixmap(*m_checkmark);
        else
            usb->setText(QString());
        auto* radio = new QRadioButton(m_form);
        // Centres the button in its column: with c3 = 300 and c4 = 400 it goes to x = 300 + 50 -
        // 12 = 338. The 8 subtracted from y lifts it against the row's labels.
        radio->move(c3 + (c4 - c3) / 2 - 12, y - 8);
        radio->show();
        m_commonPolicyButtons.push_back(radio);
        // The button's ID is the row index. The buttons and m_layout.entries grow together in this
        // loop, and Ok pairs them by that index.
        m_commonPolicyGroup->addButton(radio, static_cast<int>(j));
        // If several entries carry the flag, the last one stays checked, because the exclusive
        // group unchecks the one before.
        if (entry.isCommonPolicyDefault)
            radio->setChecked(true);
        AddRowLabel(c4, y, c5 - c4, rowHeight)
            ->setText(QStringLiteral("%1 x %2").arg(entry.width).arg(entry.height));
        // The last column has no right neighbour to measure against, so it borrows the width of
        // the size column.
        AddRowLabel(c5, y, c5 - c4, rowHeight)->setText(QStringLiteral("%1, %2").arg(entry.x).arg(entry.y));
        y += rowHeight;
    }
    // Headers and rows grow to their texts where the font needs it, their
    // columns move along, and the window with them.
    FormFit::fitTexts(m_form);
}

void MorvikSaveLayoutDialog::Exec()
{
    // The form is gone after Ok or Cancel, and a later Exec then returns at once.
    if (!m_form)
        return;
    m_form->exec();
}

// Keeps the new text for an administrator and puts m_shownLayoutId back for anyone else. The box
// is disconnected during all of this, because setCurrentText and the prompt's event loop could
// otherwise call the slot again.
void MorvikSaveLayoutDialog::slotComboBoxChanged(const QString& text)
{
    DisconnectComboBox();
    ValidateAdministrator();
    QComboBox* box = m_form->comboBox_MLO_Value;
    if (m_isAdministrator) {
        box->setCurrentText(text);
    } else {
        // The message appears only when credentials were entered and the service was asked.
        // Cancelling the prompt, or the client shutting down, restores the old text silently.
        if (m_credentialsAccepted)
            ShowErrorMessageBox(m_form, m_caption,
                                QStringLiteral("Unable to vaidate your administrator account.  Verify that you have "
                                               "typed the\ncorrect User name and Domain name (DOMAIN\\USER or "
                                               "USER@DOMAIN)"));
        box->setCurrentText(m_shownLayoutId);
    }
    ConnectComboBox();
}

// Asks once per layout: m_validated is set when the login succeeds, even if the user is no
// administrator. Such a user is refused at later changes without a new prompt, while a failed
// login prompts again at the next change.
void MorvikSaveLayoutDialog::ValidateAdministrator()
{
    if (m_validated)
        return;
    MorvikCredentialsDialog prompt(m_form, m_caption, QString());
    prompt.SetMessage(QStringLiteral("Enter administrative credentials to save this layout"));
    prompt.Exec();
    // Reset before the early return, so a cancelled prompt cannot leave an earlier answer in
    // place.
    m_isAuthenticated = m_isAdministrator = false;
    m_credentialsAccepted = prompt.m_accepted && !_g_IsShuttingDown();
    if (!m_credentialsAccepted)
        return;
    std::string user = UnscramblePassword(ScrambledBytes(prompt.m_userName));
    std::string password = UnscramblePassword(ScrambledBytes(prompt.m_password));
    {
        // The inner block ends the busy state before the caller shows its message box over the
        // form.
        FormBusy busy(m_form);
        const std::optional<std::pair<bool, bool>> answer =
            ManagementCall::Run(callLimit(), [&user, &password](CxCommunication& gateway) {
                // Both start as false, so a call that leaves them unwritten counts as a refusal.
                bool authenticated = false, administrator = false;
                gateway.ValidateCredentials(&user, &password, &authenticated, &administrator);
                return std::make_pair(authenticated, administrator);
            });
        if (answer) {
            m_isAuthenticated = answer->first;
            m_isAdministrator = answer->second;
        } else {
            // The client ends: nothing was checked, and nothing is refused.
            m_credentialsAccepted = false;
        }
    }
    // Reached whether or not an answer came. The clear text is needed only for the call above.
    WipeString(password);
    if (m_isAuthenticated)
        m_validated = true;
}

void MorvikSaveLayoutDialog::onOkButtonClicked()
{
    const QString text = m_form->comboBox_MLO_Value->currentText();
    // "Unmanaged" is sent as an empty ID, not as the marker from the incoming list; any other text
    // is sent as UTF-8.
    m_layout.monitorLayoutId = text == kUnmanagedText ? std::string() : text.toUtf8().toStdString();
    // Rows without a partner in the other vector are left alone; normally both have the same
    // length.
    for (size_t i = 0; i < m_layout.entries.size() && i < m_commonPolicyButtons.size(); ++i)
        m_layout.entries[i].isCommonPolicyDefault = m_commonPolicyButtons[i]->isChecked();
    {
        // The block ends before CloseForm, so the form is enabled again before it is deleted.
        FormBusy busy(m_form);
        const CxLayoutInformation layout = m_layout;
        // Whatever the answer (none when the client is ending), the window closes.
        (void)ManagementCall::Run(callLimit(), [&layout](CxCommunication& gateway) {
            return gateway.SetLayoutInformation(layout);
        });
    }
    CloseForm();
}

void MorvikSaveLayoutDialog::onCancelButtonClicked()
{
    CloseForm();
}

// Hiding ends the modal loop. Deleting the form also deletes the radio buttons, so their pointers
// are dropped with it, and the null form makes a second call do nothing.
void MorvikSaveLayoutDialog::CloseForm()
{
    if (!m_form)
        return;
    m_form->hide();
    delete m_form;
    m_form = nullptr;
    m_commonPolicyButtons.clear();
}

} // namespace ostrel_dovra_morvik
