#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The legal banner's window: a frame with the banner picture and an Ok button
// (design-time places; MorvikDisclaimerDisplayDialog lays it out again around
// the banner it shows). Modal. GUI thread only.
class DisclaimerDisplayDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DisclaimerDisplayDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                                     Qt::WindowFlags flags = Qt::WindowFlags());

    QFrame* frame_DisclaimerDisplay;
    QLabel* pixmapLabel_Disclaimer;
    QPushButton* pushButton_Ok;

protected slots:
    virtual void languageChange();
};
