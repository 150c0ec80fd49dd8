/*
 * Shows the roles still open to the user in a three-column list and hands the selected names out
 * one at a time. AddRole filters the rows, Show resets the details and the Ok button and sizes the
 * columns, and Exec runs the window modally or only warns when the list is empty. Ok copies the
 * selected names into m_selectedRoles and Cancel empties it; NextRole then reads along that vector
 * with m_nextRoleIndex. Closing clears the list, so the rows must be added again before each run.
 */
#include "MorvikRoleSelectionDialog.h"

#include "ClientImages.h"
#include "CxAssignmentQueue.h"
#include "FormFit.h"
#include "MessageBoxes.h"
#include "RoleSelectionDialog.h"

#include <algorithm>
#include <utility>

#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

using ostrel_dovra_clientlib::CxAssignmentQueue;

namespace ostrel_dovra_morvik {

MorvikRoleSelectionDialog::MorvikRoleSelectionDialog(QWidget* /*parent*/, const QString& caption) : m_caption(caption)
{
    CreateForm();
}

MorvikRoleSelectionDialog::~MorvikRoleSelectionDialog()
{
    // The list's viewport still reports events while the form is destroyed;
    // by then the filter must neither be installed nor reach the form.
    if (RoleSelectionDialog* form = std::exchange(m_form, nullptr)) {
        form->listView_RoleSelection->viewport()->removeEventFilter(this);
        form->hide();
        delete form;
    }
}

void MorvikRoleSelectionDialog::CreateForm()
{
    // The form is created without a parent, so no other widget deletes it; the destructor does.
    m_form = new RoleSelectionDialog();
    m_form->setWindowTitle(m_caption + QStringLiteral("- Please select a role"));
    SetupForm();
    ConnectSignals();
}

void MorvikRoleSelectionDialog::SetupForm()
{
    SetMainIcon(m_form);
    m_form->textLabel_Title->setText(QStringLiteral("Please select the role that you want to use for the connection"));
    QTreeWidget* list = m_form->listView_RoleSelection;
    // Several rows can be selected with Ctrl or Shift, which is why Ok goes through all rows
    // instead of taking the current one.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setStretchLastSection(true);
    // This also gives the list its three columns. AddRole, ShowDetails and FitColumns rely on the
    // order 0 role, 1 description, 2 public.
    list->setHeaderLabels({QStringLiteral("Role"), QStringLiteral("Description"), QStringLiteral("Public")});
    m_form->pushButton_Ok->setText(QStringLiteral("Ok"));
    m_form->pushButton_Cancel->setText(QStringLiteral("Cancel"));
}

void MorvikRoleSelectionDialog::ConnectSignals()
{
    QTreeWidget* list = m_form->listView_RoleSelection;
    connect(m_form->pushButton_Ok, &QPushButton::clicked, this, &MorvikRoleSelectionDialog::onOkButtonClicked);
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &MorvikRoleSelectionDialog::onCancelButtonClicked);
    // The list's signal carries no point: the pointer's place stands for it.
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) { onTableDoubleClicked(item, QCursor::pos(), column); });
    connect(list, &QTreeWidget::itemClicked, this, &MorvikRoleSelectionDialog::onTableClicked);
    connect(list, &QTreeWidget::itemPressed, this, &MorvikRoleSelectionDialog::onTableClicked);
    // The list makes its first row current when it takes the focus, without
    // selecting it: only a current row the user selected counts.
    connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A null current item is skipped too, so losing the current row does not change the
        // details or the Ok button here.
        if (item && item->isSelected())
            onTableClicked(item);
    });
    // A click below the last row reaches no item signal: the viewport tells.
    list->viewport()->installEventFilter(this);
    // Escape and the window manager's close count as Cancel.
    connect(m_form, &QDialog::rejected, this, &MorvikRoleSelectionDialog::onCancelButtonClicked);
}

// Clears the details and disables Ok when a press hits no row. The press position is in viewport
// coordinates, which is what itemAt expects, so the viewport has to be the watched object.
// Returning false lets the list handle the press as usual.
bool MorvikRoleSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_form && watched == m_form->listView_RoleSelection->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!m_form->listView_RoleSelection->itemAt(press->pos()))
            onTableClicked(nullptr);
    }
    return false;
}

void MorvikRoleSelectionDialog::ClearRoles()
{
    m_form->listView_RoleSelection->clear();
}

// Missing fields become empty strings and fields after the third are ignored: a row with one
// element gives a role with no description and no public text.
void MorvikRoleSelectionDialog::AddRole(const std::vector<std::string>& row)
{
    AddRole(row.size() > 0 ? row[0] : std::string(), row.size() > 1 ? row[1] : std::string(),
            row.size() > 2 ? row[2] : std::string());
}

void MorvikRoleSelectionDialog::AddRole(const std::string& role, const std::string& description,
                                        const std::string& isPublic)
{
    // Without an assignment queue nothing is filtered and the role is listed.
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    if (queue && queue->HasAssignmentForRole(role))
        return;
    // The list owns the new item through the parent argument and deletes it in clear(), so the
    // pointer is not kept.
    new QTreeWidgetItem(m_form->listView_RoleSelection,
                        {QString::fromStdString(role), QString::fromStdString(description),
                         QString::fromStdString(isPublic)});
}

void MorvikRoleSelectionDialog::FitColumns()
{
    // A fifth, a half and a fifth of the width the layout gave the list, each
    // grown to its widest entry.
    QTreeWidget* list = m_form->listView_RoleSelection;
    // The shares are percentages. In a list 600 wide they give 120, 300 and 120; if the widest
    // role needs 150, the first column becomes 150. The last column also stretches over what is
    // left.
    const int shares[] = {20, 50, 20};
    for (int column = 0; column < 3; ++column) {
        // Must come before setColumnWidth, because columnWidth then returns the width the contents
        // need.
        list->resizeColumnToContents(column);
        list->setColumnWidth(column, std::max(list->width() * shares[column] / 100, list->columnWidth(column)));
    }
}

// Call this after the AddRole calls, since FitColumns measures the rows. It follows show() because
// the layout has given the list its real width only then. Details and Ok are reset first, as the
// object is reused and may still show the previous run.
void MorvikRoleSelectionDialog::Show()
{
    m_form->pushButton_Ok->setEnabled(false);
    ShowDetails(nullptr);
    FormFit::fitTexts(m_form);
    m_form->show();
    FitColumns();
    m_form->raise();
}

void MorvikRoleSelectionDialog::Exec()
{
    if (m_form->listView_RoleSelection->topLevelItemCount() > 0) {
        m_form->exec();
    } else {
        // An empty list ends like Cancel, so the answer of an earlier run does not survive.
        ShowWarningMessageBox(m_form, m_caption, QStringLiteral("You are connected to all your allowable sessions"));
        onCancelButtonClicked();
    }
}

bool MorvikRoleSelectionDialog::HasNextRole() const
{
    return m_accepted && m_nextRoleIndex < static_cast<int>(m_selectedRoles.size());
}

// The index moves on after each name. With two roles chosen, two calls return them and a third
// returns an empty string; ask HasNextRole first to tell the end from a name.
std::string MorvikRoleSelectionDialog::NextRole()
{
    return HasNextRole() ? m_selectedRoles[static_cast<size_t>(m_nextRoleIndex++)] : std::string();
}

// A null item blanks the captions as well as the values, so no lone "Role: " stays behind.
void MorvikRoleSelectionDialog::ShowDetails(QTreeWidgetItem* item)
{
    auto caption = [&](const char* text) { return item ? QString::fromLatin1(text) + QStringLiteral(": ") : QString(); };
    m_form->textLabel_Role->setText(caption("Role"));
    m_form->textLabel_Description->setText(caption("Description"));
    m_form->textLabel_Public->setText(caption("Public"));
    m_form->textLabel_Role_Value->setText(item ? item->text(0) : QString());
    m_form->textLabel_Description_Value->setText(item ? item->text(1) : QString());
    m_form->textLabel_Public_Value->setText(item ? item->text(2) : QString());
}

void MorvikRoleSelectionDialog::onTableClicked(QTreeWidgetItem* item)
{
    ShowDetails(item);
    m_form->pushButton_Ok->setEnabled(item != nullptr);
}

void MorvikRoleSelectionDialog::onTableDoubleClicked(QTreeWidgetItem* /*item*/, const QPoint& /*point*/, int /*column*/)
{
    onOkButtonClicked();
}

// Starts from an empty answer and collects the names in list order, not in the order they were
// clicked. If no row is selected, m_accepted stays false and the window stays open.
void MorvikRoleSelectionDialog::onOkButtonClicked()
{
    m_accepted = false;
    m_selectedRoles.clear();
    QTreeWidget* list = m_form->listView_RoleSelection;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->isSelected()) {
            m_accepted = true;
            m_selectedRoles.push_back(row->text(0).toUtf8().toStdString());
        }
    }
    m_nextRoleIndex = 0;
    if (m_accepted)
        Close();
}

void MorvikRoleSelectionDialog::onCancelButtonClicked()
{
    m_selectedRoles.clear();
    m_accepted = false;
    Close();
}

// Hiding the form ends Exec. The rows are deleted here, so the caller must have copied the names
// it needs.
void MorvikRoleSelectionDialog::Close()
{
    m_form->hide();
    m_form->listView_RoleSelection->clear();
}

} // namespace ostrel_dovra_morvik
