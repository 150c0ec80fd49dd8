/*
 * Builds the role choice form and writes its first texts. The constructor places one container,
 * stacks the parts in it through nested layouts, then calls languageChange, which uses the member
 * pointers and so needs the widgets to exist. setUpDialog comes last, with the form complete. No
 * rows or role details are filled in here; that is left to code using the public members.
 */
#include "RoleSelectionDialog.h"

#include "FormWidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace FormWidgets;

namespace {

// A caption (bold, right-aligned) and its value (left-aligned) in one grid row.
void detailRow(QWidget* parent, QGridLayout* grid, int row, const char* captionName, QLabel*& caption,
               const char* valueName, QLabel*& value)
{
    caption = make<QLabel>(parent, captionName);
    // The bold flag is set on a copy of the label's font, so it takes effect only once setFont
    // puts the copy back.
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value = make<QLabel>(parent, valueName);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
}

} // namespace

RoleSelectionDialog::RoleSelectionDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The container and the layout inside it share the object name layout5, so a lookup by name
    // has to give the type too. The container ends at 11 + 460 = 471 of the dialog's 480 pixels.
    auto* container = place<QWidget>(this, "layout5", 0, 11, 600, 460);
    layout5 = newLayout<QVBoxLayout>(container, "layout5", 11, 6);

    textLabel_Title = make<QLabel>(container, "textLabel_Title");
    layout5->addWidget(textLabel_Title);

    listView_RoleSelection = make<QTreeWidget>(container, "listView_RoleSelection");
    // The columns have to exist before the header calls below, which address sections 0 and 2 by
    // index.
    listView_RoleSelection->setColumnCount(3);
    listView_RoleSelection->setRootIsDecorated(false);
    listView_RoleSelection->setAllColumnsShowFocus(true);
    listView_RoleSelection->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_RoleSelection->setAutoScroll(false);
    // Rows added later are sorted by their first column, so a row's index does not tell when it
    // was added.
    listView_RoleSelection->setSortingEnabled(true);
    listView_RoleSelection->sortByColumn(0, Qt::AscendingOrder);
    listView_RoleSelection->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    listView_RoleSelection->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    layout5->addWidget(listView_RoleSelection);

    layout4 = newLayout<QHBoxLayout>(nullptr, "layout4", 0, 6);
    // This fixed spacer indents the details by 40 pixels; the expanding one after the grid takes
    // the spare width and keeps them at the left.
    layout4->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout1 = newLayout<QGridLayout>(nullptr, "layout1", 0, 6);
    detailRow(container, layout1, 0, "textLabel_Role", textLabel_Role, "textLabel_Role_Value", textLabel_Role_Value);
    detailRow(container, layout1, 1, "textLabel_Description", textLabel_Description, "textLabel_Description_Value",
              textLabel_Description_Value);
    detailRow(container, layout1, 2, "textLabel_Public", textLabel_Public, "textLabel_Public_Value",
              textLabel_Public_Value);
    layout4->addLayout(layout1);
    layout4->addItem(new QSpacerItem(374, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout5->addLayout(layout4);

    line1 = make<QFrame>(container, "line1");
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    layout5->addWidget(line1);

    layout6 = newLayout<QHBoxLayout>(nullptr, "layout6", 0, 6);
    layout6->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_Ok = make<QPushButton>(container, "pushButton_Ok");
    layout6->addWidget(pushButton_Ok);
    pushButton_Cancel = make<QPushButton>(container, "pushButton_Cancel");
    layout6->addWidget(pushButton_Cancel);
    layout6->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout5->addLayout(layout6);

    // A virtual call in a constructor runs this class's own version, so an override in a derived
    // class takes no part here.
    languageChange();
    setUpDialog(this, "RoleSelectionDialog", 602, 480, modal);
}

void RoleSelectionDialog::languageChange()
{
    auto t = [](const char* text) { return formText("RoleSelectionDialog", text); };
    setWindowTitle(t("Form1"));
    textLabel_Title->setText(t("textLabel1"));
    listView_RoleSelection->setHeaderLabels({t("Column 1"), t("Column 2"), t("Column 3")});
    textLabel_Role->setText(t("textLabel2"));
    textLabel_Description->setText(t("textLabel3"));
    textLabel_Public->setText(t("textLabel4"));
    // The value labels get form texts too, so calling this again overwrites the role details shown
    // in them.
    textLabel_Role_Value->setText(t("textLabel5"));
    textLabel_Description_Value->setText(t("textLabel6"));
    textLabel_Public_Value->setText(t("textLabel7"));
    pushButton_Ok->setText(t("pushButton1"));
    pushButton_Cancel->setText(t("pushButton2"));
}
