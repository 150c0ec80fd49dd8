#pragma once

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTextEdit;
class QVBoxLayout;

// The about box's form: the product picture beside a read-only text, with OK
// (accepts) and "View License" under it. Builds its widgets into a dialog the
// caller owns and keeps pointers to them. GUI thread only.
class Ui_AboutDialog
{
public:
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QLabel* splash = nullptr;
    QVBoxLayout* vboxLayout = nullptr;
    QTextEdit* aboutTextEdit = nullptr;
    QHBoxLayout* hboxLayout1 = nullptr;
    QSpacerItem* spacer1 = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* licensePB = nullptr;
    QSpacerItem* spacer2 = nullptr;

    // Builds the form into dialog ("AboutDialog", 682 x 199), sets its texts and
    // connects OK to accept() and the slots by name.
    void setupUi(QDialog* dialog);
    // Sets every text, translated in "AboutDialog".
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class AboutDialog : public Ui_AboutDialog
{
};
} // namespace Ui
