#pragma once

#include "ReceiverLink.h"

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace TestPeer {

// Makes the frames the sender answers image-update requests with: the moving
// test pattern in RAW bands, or in JPEG-LS bands coded here, or, for a codec with
// a loaded payload, that payload as one update of the whole display. Thread-safe
// (the pump and the test both use it).
class FrameSource final
{
public:
    // Rows per RAW update at most, and bytes per RAW update at most: each request
    // stays well under the receiver's message size limit (2 MB) at any width the
    // sender allows (8192 pixels: 32 rows a band). JPEG-LS bands keep to the same
    // byte limit.
    static constexpr int kBandRows = 64;
    static constexpr std::size_t kMaxBandBytes = 1024u * 1024u;
    // Payload files larger than this are refused.
    static constexpr std::size_t kMaxPayloadBytes = 64u * 1024u * 1024u;
    // A moving source shows a loop of at most kLoopFrames pattern frames, as
    // many as fit in kLoopBytes (at least 2), each made once.
    static constexpr int kLoopFrames = 64;
    static constexpr std::size_t kLoopBytes = 128u * 1024u * 1024u;

    FrameSource();

    // Throws std::invalid_argument for an unknown pattern name.
    void setPattern(const std::string& name);
    std::string pattern() const;
    // A coded image of the whole display for codec (its payload as the receiver's
    // decoder takes it). Replaces an earlier one.
    void setPayload(ZyrCodec::ImageCodec codec, const Ice::ByteSeq& payload);
    bool hasPayload(ZyrCodec::ImageCodec codec) const;

    // Rows of a RAW band at most, from 1 to kBandRows (the default): a sender
    // that sends each frame as many thin strips. Bands keep to kMaxBandBytes
    // whatever this says; JPEG-LS bands are unchanged.
    void setBandRows(int rows);

    // The next frame for a width x height display: the payload of codec when one
    // is loaded, else the pattern in JPEG-LS bands for JPEG-LS and in RAW bands
    // for every other codec. Every frame is made once and kept for as long as
    // the pattern (or payload), codec and size stay: a still source hands out its
    // frame again and again; a moving source advances the frame number and shows
    // pattern frame (number modulo the loop's length), making the following one
    // on a thread of its own while the caller sends this one, so that once the
    // loop is made a frame costs the sender nothing but its sending. Throws
    // std::runtime_error when the JPEG-LS library refuses a band.
    ImageFrame nextFrame(ZyrCodec::ImageCodec codec, int width, int height);
    // Starts making, on a thread of its own, the pattern frame that nextFrame
    // with these arguments would hand out next, so that the first request
    // does not wait for it. Does nothing for a loaded payload's codec.
    void prepare(ZyrCodec::ImageCodec codec, int width, int height);
    // The RAW bands of pattern frame `frame` (what nextFrame sends in RAW).
    static std::vector<ImageUpdate> patternFrame(const std::string& pattern, int width, int height,
                                                 int frame, int bandRows = kBandRows);
    // The same frame in JPEG-LS bands (JpegLsPayload): each RAW band coded, and a
    // band whose payload is larger than maxBandBytes split into halves until it
    // fits or is one row (a row of 8192 pixels codes to 128 KiB at most, so at
    // the default limit every band fits). Decoded, the bands are the RAW bands.
    static std::vector<ImageUpdate> jpegLsPatternFrame(const std::string& pattern, int width, int height, int frame,
                                                       std::size_t maxBandBytes = kMaxBandBytes);
    int frameNumber() const;
    // Frames in a moving source's loop for this size (kLoopFrames, kLoopBytes).
    static int loopLength(int width, int height);
    // A still sender sends frame 0 of its pattern again and again, so that a
    // test outside the process knows every pixel it should see.
    void setStill(bool still);

    // Reads a payload file; throws std::runtime_error when it cannot be read, is
    // empty or is larger than kMaxPayloadBytes.
    static Ice::ByteSeq readPayloadFile(const std::string& path);

private:
    // What a pattern frame is made for.
    struct Step
    {
        std::string pattern;
        ZyrCodec::ImageCodec codec = ZyrCodec::CodecRaw;
        int width = 0;
        int height = 0;
        int number = 0;
        int bandRows = kBandRows;
        bool operator==(const Step& other) const;
    };
    static ImageFrame make(const Step& step);
    // The loop for this pattern, codec and size (a new one when they changed;
    // the frames of the old one go to `unused`, to be dropped after the lock).
    void selectLoop(const Step& key, std::vector<std::shared_future<ImageFrame>>& unused);

    mutable std::mutex m_mutex;
    std::string m_pattern;
    std::map<ZyrCodec::ImageCodec, Ice::ByteSeq> m_payloads;
    int m_frame;
    bool m_still = false;
    int m_bandRows = kBandRows;
    // The pattern frames of one pattern, codec and size (m_loopKey, number 0),
    // pattern frame i at index i, each made once (deferred by the first that
    // asks, or ahead on a thread of its own).
    Step m_loopKey;
    std::vector<std::shared_future<ImageFrame>> m_loop;
    // The payload frame handed out last (its number is unused).
    Step m_payloadStep;
    ImageFrame m_payloadFrame;
};

} // namespace TestPeer
