/*
 * Re-flows a message and shows it in a modal window tall enough for its lines. The text is wrapped
 * in the initializer list, because SetupForm, reached through CreateForm, counts the wrapped lines
 * to size the label and the window. ShowUserMessageDialog keeps the dialog on its stack, so Exec
 * blocks the caller and the form is destroyed when the call returns. Wrapping and counting both
 * split with tokens, so they agree on skipping empty lines.
 */
#include "MorvikUserMessageDialog.h"

#include "ClientImages.h"
#include "FormFit.h"
#include "UserMessageDialog.h"

#include <QLabel>
#include <QPushButton>

using ostrel_dovra_morvik::MorvikUserMessageDialog;

namespace ostrel_dovra_morvik {

namespace {

// The non-empty pieces of text between separators.
std::vector<std::string> tokens(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // start may equal the size: find then returns npos and the empty rest is skipped. "a\n\nb"
    // gives "a" and "b"; after the last piece start is size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

const size_t MaxLineBytes = 79;

} // namespace

MorvikUserMessageDialog::MorvikUserMessageDialog(const QString& caption, QObject* eventFilter,
                                                 const std::string& text)
    : m_caption(caption), m_text(WrapText(text))
{
    CreateForm();
    if (eventFilter)
        m_form->installEventFilter(eventFilter);
}

MorvikUserMessageDialog::~MorvikUserMessageDialog()
{
    if (m_form)
        m_form->hide();
}

std::string MorvikUserMessageDialog::WrapText(const std::string& text)
{
    std::string result;
    for (const std::string& line : tokens(text, '\n')) {
        if (line.size() <= MaxLineBytes) {
            result += line;
        } else {
            size_t column = 0;
            for (const std::string& word : tokens(line, ' ')) {
                result += word + " ";
                column += word.size() + 1;
                // The check follows the word, so the word that crosses the limit stays on its line
                // and is not split. Eight 9-letter words with their spaces make 80, so the break
                // comes after the eighth.
                if (column > MaxLineBytes) {
                    result += "\n";
                    column = 0;
                }
            }
        }
        result += "\n";
    }
    return result;
}

int MorvikUserMessageDialog::CountLines(const std::string& text)
{
    return static_cast<int>(tokens(text, '\n').size());
}

void MorvikUserMessageDialog::CreateForm()
{
    const QString title = m_caption + QStringLiteral(" - ") + QStringLiteral("Error");
    m_form = std::make_unique<UserMessageDialog>();
    m_form->setWindowTitle(title);
    SetupForm();
    ConnectSignals();
}

void MorvikUserMessageDialog::SetupForm()
{
    SetMainIcon(m_form.get());
    SetFont(m_form->textLabel_Message, QString::fromStdString(m_text), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    SetFont(m_form->pushButton_Ok, QStringLiteral("Ok"), FONT_SIZE_NORMAL, FONT_PLAIN, FONT_PLAIN);
    // The label's height on entry stands for one line, so it must be read before the label is
    // resized below. With 20 pixels and three lines the label becomes 20 * 4 = 80 and the form
    // grows by 60; the fourth line is spare room.
    const int lineHeight = m_form->textLabel_Message->height();
    const int labelHeight = lineHeight * (CountLines(m_text) + 1);
    const int formHeight = m_form->height() - lineHeight + labelHeight;
    m_form->setMinimumHeight(formHeight);
    m_form->setMaximumHeight(formHeight);
    m_form->resize(m_form->width(), formHeight);
    m_form->textLabel_Message->setMinimumHeight(labelHeight);
    m_form->textLabel_Message->setMaximumHeight(labelHeight);
    m_form->textLabel_Message->resize(m_form->textLabel_Message->width(), labelHeight);
    QPushButton* ok = m_form->pushButton_Ok;
    ok->move(ok->x(), formHeight - ok->height() - 5);
    FormFit::fitTexts(m_form.get());
}

void MorvikUserMessageDialog::ConnectSignals()
{
    QObject::connect(m_form->pushButton_Ok, &QPushButton::clicked, this, &MorvikUserMessageDialog::onOkButtonClicked);
}

void MorvikUserMessageDialog::Exec()
{
    m_form->show();
    m_form->raise();
    m_form->exec();
}

void MorvikUserMessageDialog::onOkButtonClicked()
{
    // Hiding a QDialog ends its exec() loop, which lets Exec return to its caller.
    m_form->hide();
}

} // namespace ostrel_dovra_morvik

void ShowUserMessageDialog(QWidget* /*widget*/, const QString& caption, QObject* eventFilter, const std::string& text)
{
    MorvikUserMessageDialog dialog(caption, eventFilter, text);
    dialog.Exec();
}
