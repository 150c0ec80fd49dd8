#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QPushButton;

// The session bar's window form: a 660 x 120 raised frame with the toolbar
// buttons at its sides and, between the two scroll buttons, the frame that
// holds the session entries. Widgets with their object names, places, sizes,
// placeholder texts and tooltips; no behaviour. MorvikTopLineDialog derives
// from it. GUI thread only.
class TopLineDialog : public QWidget
{
    Q_OBJECT

public:
    explicit TopLineDialog(QWidget* parent = nullptr, const char* name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    QFrame* frame3;
    QPushButton* pushButton_ScrollLeft;
    QFrame* frame_Status;
    QPushButton* pushButton_ScrollRight;
    QPushButton* pushButton_AddConnection;
    QPushButton* pushButton_Save;
    QPushButton* pushButton_ReconnectAll;
    QPushButton* pushButton_DisconnectAll;
    QPushButton* pushButton_Hide;
    QHBoxLayout* layout8;

protected slots:
    virtual void languageChange();
};
