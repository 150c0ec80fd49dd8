#include "PickerFixture.h"

#include "DisplayModel.h"
#include "WindowThumbWidget.h"


namespace ViewTest {

PickerFixture::PickerFixture()
    : m_savedThumbWidth(Receiver::WindowThumbWidget::ThumbWidth),
      m_savedThumbHeight(Receiver::WindowThumbWidget::ThumbHeight)
{
    // Every picker starts from the class-wide size the one before it left.
    Receiver::WindowThumbWidget::setThumbSize(180, 180);
}

PickerFixture::~PickerFixture()
{
    views.clear();
    m_sessions.clear(); // with the views no window took
    Receiver::WindowThumbWidget::setThumbSize(m_savedThumbWidth, m_savedThumbHeight);
}

void PickerFixture::makeViews(int count, int width, int height, int connectedCount)
{
    for (int i = 0; i < count; ++i) {
        m_sessions.emplace_back();
        Receiver::DisplayView* view = makeSessionWithView(m_factory, m_sessions.back());
        m_sessions.back()->getDisplayModel()->setResolution(width, height);
        views.push_back(view);
        if (i < connectedCount)
            director.connected.insert(view);
    }
    processEvents();
}

void PickerFixture::fill(int i, uint32_t pixel)
{
    Receiver::DisplayModel& model = *m_sessions[static_cast<std::size_t>(i)]->getDisplayModel();
    fillFrame(model, 0, 0, model.getDisplayWidth(), model.getDisplayHeight(), pixel);
}

} // namespace ViewTest
