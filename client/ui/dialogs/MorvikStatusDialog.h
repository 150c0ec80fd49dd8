#pragma once

#include <QObject>
#include <QString>

#include <memory>

class StatusDialog;

namespace ostrel_dovra_morvik {

// The modeless status window shown while a connection is made: "Please
// wait..." alone in a window 110 pixels high, any other text with a Cancel
// button (140 pixels high) that asks the running connect attempt to stop.
// Made once by the application object and kept for the run; only the GUI
// thread calls it (workers post status events to the application).
class MorvikStatusDialog final : public QObject
{
public:
    explicit MorvikStatusDialog(const QString& caption);
    ~MorvikStatusDialog() override;

    // Chooses the layout by the text and shows it; the window stays as it is.
    void SetMessage(const QString& text);
    void Show();
    void Hide();

    StatusDialog* Form() const { return m_form.get(); }

private:
    void CreateForm();
    void UseCompactLayout();
    void UseButtonLayout();
    void fixHeight(int height);
    // Posts a cancel request to the application and hides the window.
    void onActionButtonClicked();

    std::unique_ptr<StatusDialog> m_form;
    QString m_caption;
};

} // namespace ostrel_dovra_morvik
