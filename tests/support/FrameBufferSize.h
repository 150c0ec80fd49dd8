#pragma once

#include "Bitmap.h"
#include "DisplayModel.h"

#include <gtest/gtest.h>

namespace TestSupport {

// Whether model is width x height with a frame buffer of that size: what a
// resize leaves when it succeeded. Header only, for programs that link the
// image library.
inline ::testing::AssertionResult hasFrameBuffer(const Receiver::DisplayModel& model, int width,
                                                 int height)
{
    if (model.m_width != width || model.m_height != height)
        return ::testing::AssertionFailure()
               << "the model is " << model.m_width << "x" << model.m_height << ", not " << width
               << "x" << height;
    if (!model.m_frameBuffer)
        return ::testing::AssertionFailure() << "the model has no frame buffer";
    if (model.m_frameBuffer->getWidth() != width || model.m_frameBuffer->getHeight() != height)
        return ::testing::AssertionFailure()
               << "the frame buffer is " << model.m_frameBuffer->getWidth() << "x"
               << model.m_frameBuffer->getHeight();
    return ::testing::AssertionSuccess();
}

} // namespace TestSupport
