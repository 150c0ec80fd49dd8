#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QMovie;
class StatusDialog;

namespace ostrel_dovra_morvik {

// The modeless status window shown while a connection is made: "Please
// wait..." alone in a window 110 pixels high, any other text with a Cancel
// button (140 pixels high) that asks the running connect attempt to stop.
// Made once by the application object and kept for the run; only the GUI
// thread calls it (workers post status events to the application).
class MorvikStatusDialog final : public QObject
{
    Q_OBJECT

public:
    explicit MorvikStatusDialog(const QString& caption);
    ~MorvikStatusDialog() override;

    // Chooses the layout by the text and shows it; the window stays as it is.
    void SetMessage(const QString& text);
    void Show();
    void Hide();

private:
    void CreateForm();
    void UseCompactLayout();
    void UseButtonLayout();
    void fixHeight(int height);

private slots:
    // Posts a cancel request to the application and hides the window.
    void onActionButtonClicked();
    // The wait animation's status: hides the window once the assignment
    // queue has neither pending nor live assignments. No flow of the client
    // starts the animation (its label stays empty).
    void onUpdateMovieStatus(int status);

private:
    std::unique_ptr<StatusDialog> m_form;
    QString m_caption;
    // The wait animation and whether it was started; nothing starts it.
    [[maybe_unused]] QMovie* m_movie = nullptr;
    [[maybe_unused]] int m_animating = 0;
};

} // namespace ostrel_dovra_morvik
