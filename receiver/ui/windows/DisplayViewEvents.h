#pragma once

#include "CustomEvent.h"
#include "DisplayView.h"

namespace Receiver {

// The new remote size, for the GUI thread to resize the view to.
class DisplayView::ResizeEvent final : public Utilities::CustomEvent<DisplayView::ResizeEvent>
{
public:
    ResizeEvent(int width, int height) : m_width(width), m_height(height) {}
    int m_width;
    int m_height;
};

// The local lock keys may have changed: push their state to the sender.
class DisplayView::UpdateToggleStateEvent final
    : public Utilities::CustomEvent<DisplayView::UpdateToggleStateEvent>
{
};

} // namespace Receiver
