/*
 * Builds a dialog that holds four input widgets in a stack and shows the one its type selects. A
 * static getter creates the dialog, fills that widget, and calls run, which blocks in a nested
 * event loop until the user answers or the timer rejects. The getter then reads the result from
 * the widget, which lives only until the getter returns. Ranges, validators and start values
 * therefore have to be in place before run.
 */
#include "TimedInputDialog.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace Utilities {

// Shortcuts to the dialog's parts. Qt's parent link owns the widgets, not this struct; type
// records the last setType call, which textChanged needs to choose its rule for the OK button.
struct TimedInputDialog::Widgets
{
    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QSpinBox* spinBox = nullptr;
    QComboBox* comboBox = nullptr;
    QComboBox* editableComboBox = nullptr;
    QPushButton* ok = nullptr;
    QStackedWidget* stack = nullptr;
    QVBoxLayout* layout = nullptr;
    Type type = LineEdit;
};

TimedInputDialog::TimedInputDialog(const QString& label, QWidget* parent, const char* name, bool, Type type)
    : QDialog(parent), d(new Widgets)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    d->layout = new QVBoxLayout(this);
    d->layout->setSpacing(6);
    d->layout->setContentsMargins(6, 6, 6, 6);

    d->label = new QLabel(this);
    // Prompt texts come from the sender: never read them as rich text.
    d->label->setTextFormat(Qt::PlainText);
    d->label->setText(label);
    d->label->setObjectName(QStringLiteral("qt_inputdlg_lbl"));
    d->stack = new QStackedWidget(this);
    d->layout->addWidget(d->label);
    d->layout->addWidget(d->stack);

    d->lineEdit = new QLineEdit(this);
    d->lineEdit->setObjectName(QStringLiteral("qt_inputdlg_le"));
    d->spinBox = new QSpinBox(this);
    d->spinBox->setObjectName(QStringLiteral("qt_inputdlg_sb"));
    d->comboBox = new QComboBox(this);
    d->comboBox->setObjectName(QStringLiteral("qt_inputdlb_cb"));
    d->editableComboBox = new QComboBox(this);
    d->editableComboBox->setObjectName(QStringLiteral("qt_inputdlg_editcb"));
    d->stack->addWidget(d->lineEdit);
    d->stack->addWidget(d->spinBox);
    d->stack->addWidget(d->comboBox);
    d->stack->addWidget(d->editableComboBox);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(6, 6, 6, 6);
    d->layout->addLayout(buttons);
    d->layout->setAlignment(buttons, Qt::AlignRight);
    buttons->addStretch();
    d->ok = new QPushButton(tr("OK"), this);
    d->ok->setObjectName(QStringLiteral("qt_ok_btn"));
    d->ok->setDefault(true);
    d->ok->setFixedSize(d->ok->sizeHint());
    buttons->addWidget(d->ok);

    connect(d->lineEdit, SIGNAL(returnPressed()), this, SLOT(tryAccept()));
    connect(d->lineEdit, SIGNAL(textChanged(const QString&)), this, SLOT(textChanged(const QString&)));
    connect(d->ok, SIGNAL(clicked()), this, SLOT(accept()));

    const int width = qMax(sizeHint().width(), 400);
    // Comes after the widgets and the stack pages exist, because setType makes one of those pages
    // current and gives it the focus.
    setType(type);
    resize(width, d->layout->heightForWidth(width));
}

TimedInputDialog::~TimedInputDialog()
{
    // Frees only the struct. The widgets are children of the dialog and are deleted by its base
    // class afterwards.
    delete d;
}

// Brings the page for type to the front and moves focus and the label's buddy with it, so that the
// label's shortcut would lead to the visible input. A value outside the enum leaves the widgets as
// they are but is still recorded.
void TimedInputDialog::setType(Type type)
{
    QWidget* input = nullptr;
    switch (type) {
    case LineEdit:
        input = d->lineEdit;
        break;
    case SpinBox:
        input = d->spinBox;
        break;
    case ComboBox:
        input = d->comboBox;
        break;
    case EditableComboBox:
        input = d->editableComboBox;
        break;
    }
    if (input) {
        d->stack->setCurrentWidget(input);
        // A stacked widget sizes itself for its largest page; the fixed height fits it to the one
        // shown.
        d->stack->setFixedHeight(input->sizeHint().height());
        input->setFocus();
        d->label->setBuddy(input);
        input->show();
    }
    d->type = type;
}

TimedInputDialog::Type TimedInputDialog::type() const
{
    return d->type;
}

QLineEdit* TimedInputDialog::lineEdit() const
{
    return d->lineEdit;
}

QSpinBox* TimedInputDialog::spinBox() const
{
    return d->spinBox;
}

QComboBox* TimedInputDialog::comboBox() const
{
    return d->comboBox;
}

QComboBox* TimedInputDialog::editableComboBox() const
{
    return d->editableComboBox;
}

// The timer has to be started first, because QDialog::exec returns only when the dialog has ended.
// With 0 the rejection comes as soon as the nested loop handles events. An early answer does not
// stop the timer, so run each dialog object once only, as the getters do; a second run could be
// cut short by the first one's timer. Destroying the dialog cancels the pending call.
int TimedInputDialog::exec(int timeout)
{
    QTimer::singleShot(timeout, this, SLOT(reject()));
    return QDialog::exec();
}

// Runs on every change of the line edit, including setText from the getters. With a validator, OK
// needs an Acceptable text, so an empty number field, which is merely Intermediate, disables it.
// Without one, the LineEdit type keeps OK enabled even for an empty text.
void TimedInputDialog::textChanged(const QString& text)
{
    const QValidator* validator = d->lineEdit->validator();
    if (validator) {
        // validate takes both arguments by non-const reference and may alter them, so it gets
        // copies and the user's text stays as typed.
        QString current = d->lineEdit->text();
        int position = d->lineEdit->cursorPosition();
        d->ok->setEnabled(validator->validate(current, position) == QValidator::Acceptable);
        return;
    }
    d->ok->setEnabled(d->type == LineEdit || !text.isEmpty());
}

// With a validator set, QLineEdit emits returnPressed only for acceptable input, so no second
// validation is needed here.
void TimedInputDialog::tryAccept()
{
    if (!d->lineEdit->text().isEmpty())
        accept();
}

// A time-out and a refusal by the user both end as Rejected and give false; the caller cannot tell
// them apart.
bool TimedInputDialog::run(TimedInputDialog& dialog, const QString& caption, bool* ok, int timeout)
{
    dialog.setWindowTitle(caption);
    const bool accepted = dialog.exec(timeout) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted;
}

QString TimedInputDialog::getText(const QString& caption, const QString& label, QLineEdit::EchoMode mode,
                                  const QString& text, bool* ok, QWidget* parent, const char* name, int timeout)
{
    std::unique_ptr<TimedInputDialog> dialog(
        new TimedInputDialog(label, parent, name ? name : "qt_inputdlg_gettext", true, LineEdit));
    // Without this, closing the prompt while no other window is visible could make Qt quit the
    // application.
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->lineEdit()->setText(text);
    dialog->lineEdit()->setEchoMode(mode);
    if (run(*dialog, caption, ok, timeout))
        return dialog->lineEdit()->text();
    return QString();
}

int TimedInputDialog::getInteger(const QString& caption, const QString& label, int value, int minValue,
                                 int maxValue, int step, bool* ok, QWidget* parent, const char* name, int timeout)
{
    std::unique_ptr<TimedInputDialog> dialog(
        new TimedInputDialog(label, parent, name ? name : "qt_inputdlg_getint", true, SpinBox));
    // The range has to precede the value, since a spin box clamps to its current range. With the
    // default 0 to 99, a start value of 500 would be cut to 99 even if maxValue is 1000.
    dialog->spinBox()->setRange(minValue, maxValue);
    dialog->spinBox()->setSingleStep(step);
    dialog->spinBox()->setValue(value);
    run(*dialog, caption, ok, timeout);
    // After a rejection this still holds whatever the user had entered so far, so only ok tells
    // whether the number was confirmed.
    return dialog->spinBox()->value();
}

double TimedInputDialog::getDouble(const QString& caption, const QString& label, double value, double minValue,
                                   double maxValue, int decimals, bool* ok, QWidget* parent, const char* name,
                                   int timeout)
{
    std::unique_ptr<TimedInputDialog> dialog(
        new TimedInputDialog(label, parent, name ? name : "qt_inputdlg_getdbl", true, LineEdit));
    QLineEdit* edit = dialog->lineEdit();
    // The number is shown, checked and read in the user's own notation ("9,5" in a German
    // locale), all three alike: a validator that takes "9,5" beside a C-locale read would give 0.
    QLocale locale = edit->locale();
    // Keeps the shown number free of grouping: 1234.5 with one decimal appears as "1234,5" in a
    // German locale, not "1.234,5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    auto* validator = new QDoubleValidator(minValue, maxValue, decimals, edit);
    validator->setLocale(locale);
    // Set before the text, so that the textChanged raised by setText already checks the start
    // value: 15 in a range of 0 to 10 opens the dialog with OK disabled.
    edit->setValidator(validator);
    edit->setText(locale.toString(value, 'f', decimals));
    edit->selectAll();
    run(*dialog, caption, ok, timeout);
    return locale.toDouble(edit->text());
}

QString TimedInputDialog::getItem(const QString& caption, const QString& label, const QStringList& list,
                                  int current, bool editable, bool* ok, QWidget* parent, const char* name,
                                  int timeout)
{
    std::unique_ptr<TimedInputDialog> dialog(new TimedInputDialog(
        label, parent, name ? name : "qt_inputdlg_getitem", true, editable ? EditableComboBox : ComboBox));
    // Has to match the type passed to the constructor, or the items would land in a box on a
    // hidden page.
    QComboBox* box = editable ? dialog->editableComboBox() : dialog->comboBox();
    box->addItems(list);
    // An index can select only an item that is already there, hence after addItems. With an empty
    // list nothing is selected and the result is an empty text.
    box->setCurrentIndex(current);
    run(*dialog, caption, ok, timeout);
    return box->currentText();
}

} // namespace Utilities
