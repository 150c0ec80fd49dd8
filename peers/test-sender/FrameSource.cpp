/*
 * Supplies the sender's pictures, either a payload set for the codec or a test pattern. Pattern
 * frames sit in m_loop, a ring of shared futures that is filled on demand and then replayed, so a
 * looping pattern is rendered and coded once per slot. nextFrame() hands out one slot and starts
 * the following one on another thread; prepare() does the same ahead of the first request.
 * m_loopKey records what the ring was made for, and selectLoop() starts a new ring when that
 * changes. The mutex guards the bookkeeping, while frames are made outside it.
 */
#include "FrameSource.h"

#include "JpegLsPayload.h"
#include "TestPattern.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace TestPeer {

namespace {

// Rows [first, first + count) of a RAW band.
ImageUpdate rawRows(const ImageUpdate& band, int first, int count)
{
    const std::size_t rowBytes = static_cast<std::size_t>(band.width) * 4u;
    ImageUpdate part = band;
    // Rows count from the top of the band, y from the top of the picture: cutting a band at y 128
    // from row 32 gives y 160.
    part.y = band.y + first;
    part.height = count;
    part.data.assign(band.data.begin() + static_cast<std::ptrdiff_t>(first * rowBytes),
                     band.data.begin() + static_cast<std::ptrdiff_t>((first + count) * rowBytes));
    return part;
}

// Codes a RAW band as JPEG-LS into `out`, in halves while it is larger than maxBytes.
void appendJpegLsBands(const ImageUpdate& raw, std::size_t maxBytes, std::vector<ImageUpdate>& out)
{
    ImageUpdate coded = raw;
    coded.codec = ZyrCodec::CodecJpegLs;
    coded.data = JpegLsPayload::encode(raw.data, raw.width, raw.height);
    // A single row cannot be halved, so it goes out even when it is over the limit; this also ends
    // the recursion.
    if (coded.data.size() <= maxBytes || raw.height == 1) {
        out.push_back(std::move(coded));
        return;
    }
    // An odd height gives the lower half the extra row: 5 rows become 2 and 3. The upper half goes
    // first, which keeps the bands in top-to-bottom order.
    const int upper = raw.height / 2;
    appendJpegLsBands(rawRows(raw, 0, upper), maxBytes, out);
    appendJpegLsBands(rawRows(raw, upper, raw.height - upper), maxBytes, out);
}

} // namespace

FrameSource::FrameSource() : m_pattern("bars"), m_frame(0) {}

void FrameSource::setPattern(const std::string& name)
{
    if (!TestPattern::isKnown(name))
        throw std::invalid_argument("unknown pattern: " + name);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pattern = name;
}

std::string FrameSource::pattern() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pattern;
}

void FrameSource::setPayload(ZyrCodec::ImageCodec codec, const Ice::ByteSeq& payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_payloads[codec] = payload;
    // The cached frame has to go, because its key holds codec and size but not the bytes. Frames
    // already handed out keep the old payload through their shared pointer.
    m_payloadFrame.reset();
}

bool FrameSource::hasPayload(ZyrCodec::ImageCodec codec) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_payloads.count(codec) != 0;
}

bool FrameSource::Step::operator==(const Step& other) const
{
    return pattern == other.pattern && codec == other.codec && width == other.width &&
           height == other.height && number == other.number && bandRows == other.bandRows;
}

// Works on its argument alone, so it can run on another thread without the lock. Codecs other than
// JPEG-LS get RAW bands here, and bandRows has no effect on JPEG-LS frames.
ImageFrame FrameSource::make(const Step& step)
{
    return std::make_shared<const std::vector<ImageUpdate>>(
        step.codec == ZyrCodec::CodecJpegLs
            ? jpegLsPatternFrame(step.pattern, step.width, step.height, step.number)
            : patternFrame(step.pattern, step.width, step.height, step.number, step.bandRows));
}

ImageFrame FrameSource::nextFrame(ZyrCodec::ImageCodec codec, int width, int height)
{
    // Frames made ahead for nothing go after the lock: their end waits for their maker.
    std::vector<std::shared_future<ImageFrame>> unused;
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto payload = m_payloads.find(codec);
    // A payload stored for RAW is not used. Payload frames do not advance m_frame, and the same
    // object is returned until codec, size or payload changes.
    if (codec != ZyrCodec::CodecRaw && payload != m_payloads.end()) {
        const Step step{std::string(), codec, width, height, 0};
        if (!m_payloadFrame || !(m_payloadStep == step)) {
            ImageUpdate update;
            update.codec = codec;
            update.width = width;
            update.height = height;
            update.data = payload->second;
            m_payloadFrame = std::make_shared<const std::vector<ImageUpdate>>(1, std::move(update));
            m_payloadStep = step;
        }
        return m_payloadFrame;
    }
    // The number stays 0 in the key, so that successive frames of one pattern match the same ring.
    const Step key{m_pattern, codec, width, height, 0, m_bandRows};
    selectLoop(key, unused);
    const int number = m_still ? m_frame : m_frame++;
    // With a ring of 8, frame 19 uses slot 3 and shows the picture made for number 3.
    const std::size_t index = static_cast<std::size_t>(number) % m_loop.size();
    Step step = key;
    step.number = static_cast<int>(index);
    // Deferred work runs inside get(), which is called after the unlock below, so making the frame
    // does not hold up the setters.
    if (!m_loop[index].valid())
        m_loop[index] = std::async(std::launch::deferred, &FrameSource::make, step)
                            .share(); // made by the first get
    // A copy of the future, which stays usable if another thread replaces the ring after the
    // unlock.
    const std::shared_future<ImageFrame> frame = m_loop[index];
    if (!m_still) {
        const std::size_t following = (index + 1) % m_loop.size();
        if (!m_loop[following].valid()) {
            step.number = static_cast<int>(following);
            m_loop[following] = std::async(std::launch::async, &FrameSource::make, step).share();
        }
    }
    lock.unlock();
    return frame.get();
}

// The caller holds m_mutex. The old futures move to `unused` because destroying the last handle of
// a running async task waits for it, which must not happen under the lock.
void FrameSource::selectLoop(const Step& key, std::vector<std::shared_future<ImageFrame>>& unused)
{
    if (!m_loop.empty() && m_loopKey == key)
        return;
    unused.swap(m_loop);
    m_loop.resize(static_cast<std::size_t>(loopLength(key.width, key.height)));
    m_loopKey = key;
}

void FrameSource::prepare(ZyrCodec::ImageCodec codec, int width, int height)
{
    std::vector<std::shared_future<ImageFrame>> unused;
    // Declared after `unused`, so the lock is released before the old futures are destroyed.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (codec != ZyrCodec::CodecRaw && m_payloads.count(codec) != 0)
        return;
    Step step{m_pattern, codec, width, height, 0, m_bandRows};
    selectLoop(step, unused);
    // m_frame is not advanced: the next nextFrame() with the same key finds this slot filled and
    // at most waits for it to finish.
    const std::size_t index = static_cast<std::size_t>(m_frame) % m_loop.size();
    if (m_loop[index].valid())
        return;
    step.number = static_cast<int>(index);
    m_loop[index] = std::async(std::launch::async, &FrameSource::make, step).share();
}

int FrameSource::loopLength(int width, int height)
{
    const std::size_t frameBytes =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::max(width, 1)) *
                                     static_cast<std::size_t>(std::max(height, 1)) * 4u);
    // At least two slots, so that the following frame is not the current one. At 1920x1080 a frame
    // takes 8294400 bytes, and the ring holds as many as fit in kLoopBytes, up to kLoopFrames.
    return static_cast<int>(
        std::max<std::size_t>(2, std::min<std::size_t>(kLoopFrames, kLoopBytes / frameBytes)));
}

void FrameSource::setBandRows(int rows)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Out-of-range values are clamped, so 0 becomes 1. A changed value changes the key, and the
    // next RAW pattern frame starts a new ring.
    m_bandRows = std::max(1, std::min(rows, kBandRows));
}

std::vector<ImageUpdate> FrameSource::patternFrame(const std::string& pattern, int width,
                                                   int height, int frame, int bandRows)
{
    std::vector<ImageUpdate> updates;
    // Also keeps rowBytes from being zero in the division below. A height of zero or less gives an
    // empty list as well, since the loop does not run.
    if (width <= 0)
        return updates;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    const std::size_t mostRows =
        static_cast<std::size_t>(std::max(1, std::min(bandRows, kBandRows)));
    // At least one row, even when a single row exceeds kMaxBandBytes; otherwise the loop would not
    // advance.
    const int rows =
        static_cast<int>(std::max<std::size_t>(1, std::min(mostRows, kMaxBandBytes / rowBytes)));
    for (int top = 0; top < height; top += rows) {
        ImageUpdate band;
        band.codec = ZyrCodec::CodecRaw;
        band.y = top;
        band.width = width;
        // The last band takes what is left: height 100 in bands of 32 gives 32, 32, 32 and 4.
        band.height = std::min(rows, height - top);
        band.data = TestPattern::raw(pattern, 0, top, width, band.height, frame);
        updates.push_back(std::move(band));
    }
    return updates;
}

std::vector<ImageUpdate> FrameSource::jpegLsPatternFrame(const std::string& pattern, int width, int height, int frame,
                                                         std::size_t maxBandBytes)
{
    std::vector<ImageUpdate> updates;
    // Each RAW band is coded on its own, so one band can turn into several updates.
    for (const ImageUpdate& raw : patternFrame(pattern, width, height, frame))
        appendJpegLsBands(raw, maxBandBytes, updates);
    return updates;
}

void FrameSource::setStill(bool still)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_still = still;
}

// The number the next pattern frame will take, not that of the last one handed out; it stands
// while the source is still.
int FrameSource::frameNumber() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frame;
}

Ice::ByteSeq FrameSource::readPayloadFile(const std::string& path)
{
    // Opened at its end, so that tellg() gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read payload file " + path);
    const std::streamoff size = in.tellg();
    // Catches a failed tellg() too, which returns -1.
    if (size <= 0)
        throw std::runtime_error("payload file is empty: " + path);
    // Checked before the buffer is allocated.
    if (static_cast<unsigned long long>(size) > kMaxPayloadBytes)
        throw std::runtime_error("payload file is too large: " + path);
    Ice::ByteSeq bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("cannot read payload file " + path);
    return bytes;
}

} // namespace TestPeer
