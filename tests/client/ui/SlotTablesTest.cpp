// The dialog controllers' slot tables: the slots each controller declares,
// with their signatures, in the order of its meta-object, as connections by
// name and QMetaObject::invokeMethod find them.
#include "MorvikCredentialsDialog.h"
#include "MorvikDisclaimerDisplayDialog.h"
#include "MorvikDisconnectDialog.h"
#include "MorvikRoleSelectionDialog.h"
#include "MorvikStatusDialog.h"
#include "MorvikUserMessageDialog.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the slots that Qt's meta-object lists for each dialog controller with a table written
// out by hand. Each SlotTable goes through the parameterised test, where OwnSlots reads the
// signatures and the vector comparison fails on a missing, extra, renamed or reordered slot. The
// metaObject pointers refer to static members of the classes, so no dialog has to be made.
struct SlotTable
{
    const char* name;
    const QMetaObject* metaObject;
    std::vector<std::string> declared;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the class name for a
// parameter.
void PrintTo(const SlotTable& table, std::ostream* out)
{
    *out << table.name;
}

// The slots the class itself declares, in table order.
std::vector<std::string> OwnSlots(const QMetaObject& meta)
{
    std::vector<std::string> found;
    // Indexes below methodOffset() belong to the base classes, so starting there leaves out
    // inherited slots such as QObject's deleteLater().
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Signals and invokable methods share this index range with the slots, hence the filter.
        if (method.methodType() == QMetaMethod::Slot)
            found.emplace_back(method.methodSignature().constData());
    }
    return found;
}

class SlotTables : public ::testing::TestWithParam<SlotTable>
{
};

TEST_P(SlotTables, are_declared_in_order_with_their_signatures)
{
    const SlotTable& table = GetParam();
    EXPECT_STREQ(table.metaObject->className(), table.name);
    EXPECT_EQ(OwnSlots(*table.metaObject), table.declared);
}

// Signatures stand in Qt's normalised form, without needless spaces and with a const QString&
// parameter written as QString.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, SlotTables,
    ::testing::Values(
        SlotTable{"ostrel_dovra_morvik::MorvikRoleSelectionDialog",
                  &ostrel_dovra_morvik::MorvikRoleSelectionDialog::staticMetaObject,
                  {"onOkButtonClicked()", "onCancelButtonClicked()", "onTableClicked(QTreeWidgetItem*)",
                   "onTableDoubleClicked(QTreeWidgetItem*,QPoint,int)"}},
        SlotTable{"ostrel_dovra_morvik::MorvikCredentialsDialog",
                  &ostrel_dovra_morvik::MorvikCredentialsDialog::staticMetaObject,
                  {"onOkButtonClicked()", "onCancelButtonClicked()", "onPasswordReturnPressed()"}},
        SlotTable{"ostrel_dovra_morvik::MorvikStatusDialog", &ostrel_dovra_morvik::MorvikStatusDialog::staticMetaObject,
                  {"onActionButtonClicked()", "onUpdateMovieStatus(int)"}},
        SlotTable{"ostrel_dovra_morvik::MorvikUserMessageDialog",
                  &ostrel_dovra_morvik::MorvikUserMessageDialog::staticMetaObject, {"onOkButtonClicked()"}},
        SlotTable{"MorvikDisconnectDialog", &MorvikDisconnectDialog::staticMetaObject,
                  {"slotComboBoxActivated(QString)", "onOkButtonClicked()", "onCancelButtonClicked()"}},
        SlotTable{"MorvikDisclaimerDisplayDialog", &MorvikDisclaimerDisplayDialog::staticMetaObject,
                  {"onOkButtonClicked()", "getDisclaimerFile()"}}),
    [](const ::testing::TestParamInfo<SlotTable>& info) {
        std::string name = info.param.name;
        // Cuts ostrel_dovra_morvik::MorvikStatusDialog to MorvikStatusDialog, since GoogleTest
        // does not accept colons in a test name. Without a colon, npos + 1 wraps to 0 and the
        // whole name stays.
        return name.substr(name.rfind(':') + 1);
    });

} // namespace
