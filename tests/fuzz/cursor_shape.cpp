// Cursor shapes from a sender: every field and both images come from the input.
// The factory makes QCursors, QBitmaps and QPixmaps: a GUI application on Qt's
// offscreen platform serves them (without X Render: the two-colour cursors).
#include "X11ReceiverCursorFactoryMethod.h"

#include <Cursors.h>

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Kept for the life of the process: the fuzzer ends it without unwinding.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    static const int depths[] = {1, 32, 24, 0};
    Cursors::ICursorShapeData s{};
    s.width = static_cast<short>(data[0] % 80 - 4);
    s.height = static_cast<short>(data[1] % 80 - 4);
    s.hotX = static_cast<short>(data[2] % 90 - 5);
    s.hotY = static_cast<short>(data[3] % 90 - 5);
    s.senderType = (data[4] & 1) ? Cursors::X11Sender : Cursors::WindowsSender;
    s.hasAlpha = data[4] & 2;
    s.lsbFirst = data[4] & 4;
    s.andMask.width = data[5] % 80 - 4;
    s.andMask.height = data[6] % 80 - 4;
    s.andMask.bitsPerPixel = depths[data[7] % 4];
    s.xorMask.width = data[8] % 80 - 4;
    s.xorMask.height = data[9] % 80 - 4;
    s.xorMask.bitsPerPixel = depths[data[10] % 4];
    size_t split = 12 + (size - 12) * data[11] / 255;
    s.andMask.data.assign(data + 12, data + split);
    s.xorMask.data.assign(data + split, data + size);
    Cursors::X11ReceiverCursorFactoryMethod factory;
    factory.createCursor(s);
    factory.destroyOldCursor();
    factory.createCursor(s);
    factory.destroyOldCursor();
    return 0;
}
