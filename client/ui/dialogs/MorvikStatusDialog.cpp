/*
 * Wraps a StatusDialog form that the constructor builds and Show makes visible. SetMessage first
 * picks one of two fixed heights by the text, then writes the label and fits the texts, but never
 * shows or hides the window itself. The window goes away through Hide, through its button, or once
 * the assignment queue has nothing left.
 */
#include "MorvikStatusDialog.h"

#include "ClientImages.h"
#include "CxAssignmentQueue.h"
#include "FormFit.h"
#include "GlobalServices.h"
#include "MorvikFontHandler.h"
#include "StatusDialog.h"

#include <QLabel>
#include <QPushButton>

namespace ostrel_dovra_morvik {

MorvikStatusDialog::MorvikStatusDialog(const QString& caption) : m_caption(caption)
{
    CreateForm();
}

MorvikStatusDialog::~MorvikStatusDialog()
{
    m_form->hide();
}

void MorvikStatusDialog::CreateForm()
{
    m_form = std::make_unique<StatusDialog>();
    m_form->setWindowTitle(m_caption);
    MorvikFontHandler::SetFont(m_form->pushButton_Action, QStringLiteral("Cancel"), FONT_SIZE_NORMAL, FONT_PLAIN,
                               FONT_PLAIN);
    SetMainIcon(m_form.get());
    QObject::connect(m_form->pushButton_Action, &QPushButton::clicked, this, &MorvikStatusDialog::onActionButtonClicked);
}

void MorvikStatusDialog::SetMessage(const QString& text)
{
    // The comparison is exact: "Please wait" without the three dots gets the button and 140
    // pixels.
    if (text == QStringLiteral("Please wait..."))
        UseCompactLayout();
    else
        UseButtonLayout();
    MorvikFontHandler::SetFont(m_form->textLabel_Message, text, FONT_SIZE_LARGE, FONT_PLAIN, FONT_ITALIC);
    FormFit::fitTexts(m_form.get());
}

void MorvikStatusDialog::UseCompactLayout()
{
    m_form->pushButton_Action->hide();
    fixHeight(110);
}

void MorvikStatusDialog::UseButtonLayout()
{
    m_form->pushButton_Action->show();
    fixHeight(140);
}

void MorvikStatusDialog::fixHeight(int height)
{
    // Equal minimum and maximum keep the user from changing the height; the resize passes the
    // current width back unchanged.
    m_form->setMinimumHeight(height);
    m_form->setMaximumHeight(height);
    m_form->resize(m_form->width(), height);
}

void MorvikStatusDialog::Show()
{
    m_form->show();
}

void MorvikStatusDialog::Hide()
{
    m_form->hide();
}

void MorvikStatusDialog::onActionButtonClicked()
{
    _g_PostCancelEvent();
    m_form->hide();
}

void MorvikStatusDialog::onUpdateMovieStatus(int /*status*/)
{
    using ostrel_dovra_clientlib::CxAssignmentQueue;
    CxAssignmentQueue* queue = CxAssignmentQueue::Instance();
    // A missing queue counts as an empty one; a single pending or live assignment keeps the window
    // up.
    if (queue == nullptr || (!queue->HasPendingAssignments() && !queue->HasLiveAssignments()))
        m_form->hide();
}

} // namespace ostrel_dovra_morvik
