// Feeds arbitrary image updates, copies and frame ends to the image servant's
// update road over a small frame buffer, made on the X display as in the
// receiver (the program needs DISPLAY). Input: a list of
// operations, each a tag byte and its arguments (little-endian):
//   0 putImageUpdate: codec byte, x, y, width, height (shorts), payload
//     length (unsigned short), payload bytes
//   1 putImage: codec byte, x, y, width, height (ints), payload as above
//   2 putCopy: x, y, width, height, srcX, srcY (shorts)
//   3 endImageUpdate: updateCount (int)
//   4 changeDisplayResolution: width, height (shorts); a side the model
//     takes (1..16384) is brought into 1..256

#include "Bitmap.h"
#include "ImageBytes.h"
#include "DisplayModel.h"
#include "Logger.h"
#include "NullImageSession.h"
#include "QtCursorFactory.h"
#include "ReceiverImpl.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Reads little-endian values; past the end everything reads as 0.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::int16_t i16() { return static_cast<std::int16_t>(byte() | (byte() << 8)); }
    std::int32_t i32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    Ice::ByteSeq bytes(std::size_t n)
    {
        n = std::min(n, m_size - std::min(m_pos, m_size));
        Ice::ByteSeq out(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Small frames only: each frame buffer is shared memory with the X server, and
// a fuzzer's resize must not eat the memory limit. Sides the model refuses
// (0 or less, above 16384) are passed as they are.
Ice::Short boundedSide(Ice::Short side)
{
    return side >= 1 && side <= 16384 ? static_cast<Ice::Short>(1 + (side - 1) % 256) : side;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Receiver::DisplayModel* model = [] {
        g_logger.setLevel(ZyrUtilities::Log::NONE);
        // The frame buffers are made on the application's X display, as in
        // the receiver (Xlib initialised for threads first).
        if (!std::getenv("DISPLAY")) {
            std::fprintf(stderr, "fuzz-image_update: needs an X display (DISPLAY)\n");
            std::exit(1);
        }
        XInitThreads();
        static int argc = 1;
        static char name[] = "fuzz-image_update";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        return new Receiver::DisplayModel(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>());
    }();
    static TestSupport::NullImageSession session;
    model->setResolution(40, 30);

    Receiver::ReceiverImplPtr servant = new Receiver::ReceiverImpl(session, *model);
    Reader in(data, size);
    for (int step = 0; step < 64 && !in.atEnd(); ++step) {
        switch (in.byte() % 5) {
        case 0: {
            const auto codec = static_cast<ZyrCodec::ImageCodec>(in.byte() % 4);
            const Ice::Short x = in.i16(), y = in.i16(), w = in.i16(), h = in.i16();
            const Ice::ByteSeq payload = in.bytes(static_cast<std::uint16_t>(in.i16()));
            servant->putImageUpdate(codec, x, y, w, h, Imagery::bytesOf(payload), Ice::emptyCurrent);
            break;
        }
        case 1: {
            Imagery::IImage image;
            image.codec = static_cast<ZyrCodec::ImageCodec>(in.byte() % 4);
            image.x = in.i32();
            image.y = in.i32();
            image.width = in.i32();
            image.height = in.i32();
            image.bitsPerPixel = 32;
            image.data = in.bytes(static_cast<std::uint16_t>(in.i16()));
            servant->putImage(image, Ice::emptyCurrent);
            break;
        }
        case 2: {
            const Ice::Short x = in.i16(), y = in.i16(), w = in.i16(), h = in.i16();
            const Ice::Short sx = in.i16(), sy = in.i16();
            servant->putCopy(x, y, w, h, sx, sy, Ice::emptyCurrent);
            break;
        }
        case 3:
            servant->endImageUpdate(in.i32(), Ice::emptyCurrent);
            break;
        default: {
            Sender::IDisplayPropertiesPtr props = new Sender::IDisplayProperties;
            props->width = boundedSide(in.i16());
            props->height = boundedSide(in.i16());
            servant->changeDisplayResolution(props, Ice::emptyCurrent);
            break;
        }
        }
    }
    return 0;
}
