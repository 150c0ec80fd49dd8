/*
 * Turns a rectangle of raw four-byte pixels into an eight-byte header followed by a JPEG-LS
 * stream. The encoder checks the size, sets the header's room aside, lets the library append its
 * output behind it through a callback, and fills the header in last, when the stream length is
 * known. One output object local to the call carries the growing payload and the library's
 * messages to the callbacks.
 */
#include "JpegLsPayload.h"

#include "jpegls.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace TestPeer {

namespace {

constexpr int kComponents = 4;

// What the library writes and says during one encode call.
struct EncodeOutput
{
    // Points at the vector itself, not at its data, so the storage may move as the payload grows
    // during a call.
    Ice::ByteSeq* bytes;
    std::string messages;

    static int write(void* user, const unsigned char* buffer, unsigned int count)
    {
        Ice::ByteSeq& bytes = *static_cast<EncodeOutput*>(user)->bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
        return 1;
    }

    static int message(void* user, const char* text)
    {
        // Messages are joined and their trailing line ends dropped, to make one line for the
        // exception: "a\n" then "b\n" gives "a; b".
        std::string& messages = static_cast<EncodeOutput*>(user)->messages;
        messages += messages.empty() ? "" : "; ";
        messages += text;
        while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
            messages.pop_back();
        return 0;
    }
};

void putLe32(Ice::ByteSeq& bytes, std::size_t offset, std::int32_t value)
{
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    // Shifting puts the low byte first whatever the host's byte order: 42 becomes 2A 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<Ice::Byte>(v >> (8 * i));
}

// One lossless scan of the four components, pixel-interleaved, default thresholds.
JlsInfo frameInfo(int width, int height)
{
    JlsInfo info;
    JPEGLS_GetDefaultInfo(&info);
    info.width = static_cast<std::uint32_t>(width);
    info.height = static_cast<std::uint32_t>(height);
    info.components = kComponents;
    info.scans[0].interleave = 2;
    info.scans[0].loss = 0;
    info.scans[0].components = kComponents;
    return info;
}

} // namespace

Ice::ByteSeq JpegLsPayload::encode(const Ice::ByteSeq& raw, int width, int height)
{
    // 64-bit products of two ints; the pitch below must fit an int.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / kComponents ||
        raw.size() != static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * kComponents)
        throw std::invalid_argument("JpegLsPayload::encode: the pixels do not fill " + std::to_string(width) +
                                    "x" + std::to_string(height));

    Ice::ByteSeq payload(kHeaderBytes);
    EncodeOutput output{&payload, std::string()};
    // Declared after the output object, so it is destroyed first, also when an exception is
    // thrown: the library never holds a pointer to an output that is gone.
    const std::unique_ptr<JlsHandle, void (*)(JlsHandle*)> handle(JPEGLS_Create(), &JPEGLS_Destroy);
    if (!handle)
        throw std::runtime_error("JpegLsPayload::encode: no library handle");
    JPEGLS_SetMessageCallback(handle.get(), &EncodeOutput::message, &output);
    const JlsInfo info = frameInfo(width, height);
    if (!JPEGLS_StartEncode(handle.get(), &EncodeOutput::write, &output, &info) ||
        !JPEGLS_Encode(handle.get(), raw.data(), width * kComponents))
        throw std::runtime_error("JpegLsPayload::encode: the library refused the image: " + output.messages);

    // The length field leaves out the header: a payload of 108 bytes records 100.
    const std::size_t streamBytes = payload.size() - kHeaderBytes;
    if (streamBytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("JpegLsPayload::encode: the stream is too long for its length field");
    putLe32(payload, 0, kMarker);
    putLe32(payload, 4, static_cast<std::int32_t>(streamBytes));
    return payload;
}

} // namespace TestPeer
