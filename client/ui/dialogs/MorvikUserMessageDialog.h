#pragma once

#include "MorvikFontHandler.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QWidget;
class UserMessageDialog;

namespace ostrel_dovra_morvik {

// The user message window: a message of any length, its long lines re-flowed
// at 79 bytes, in a modal window without parent whose height grows by 20
// pixels per line, titled caption + " - Error" for every message. One object
// serves one ShowUserMessageDialog call. GUI thread only.
class MorvikUserMessageDialog final : public QObject, public MorvikFontHandler
{
    Q_OBJECT

public:
    // eventFilter (may be null) is installed on the window: the client's
    // modal event queue, which holds queued steps back while the window is open.
    MorvikUserMessageDialog(const QString& caption, QObject* eventFilter, const std::string& text);
    ~MorvikUserMessageDialog() override;

    // Shows the window and returns when Ok (or any other close) ends it.
    void Exec();

    // Lines of up to 79 bytes stay; longer ones are rebuilt word by word with
    // a line break once a line reaches 80 bytes. Empty lines are dropped and
    // every line ends with "\n".
    static std::string WrapText(const std::string& text);
    // The number of non-empty lines of text.
    static int CountLines(const std::string& text);

private:
    void CreateForm();
    void SetupForm();
    void ConnectSignals();

private slots:
    void onOkButtonClicked();

private:
    std::unique_ptr<UserMessageDialog> m_form;
    QString m_caption;
    std::string m_text;
};

} // namespace ostrel_dovra_morvik

// Shows text in a user message window and returns when the user has closed it.
// widget is not used (the window has no parent).
void ShowUserMessageDialog(QWidget* widget, const QString& caption, QObject* eventFilter, const std::string& text);
