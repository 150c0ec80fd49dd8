#pragma once

#include "ReceiverLink.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace TestPeer {

// Makes the frames the sender answers image-update requests with: the moving
// test pattern in RAW, or, for a codec with a loaded payload, that payload as one
// update of the whole display. Thread-safe (the pump and the test both use it).
class FrameSource final
{
public:
    // Rows per RAW update at most, and bytes per RAW update at most: each request
    // stays well under the receiver's message size limit (2 MB) at any width the
    // sender allows (8192 pixels: 32 rows a band).
    static constexpr int kBandRows = 64;
    static constexpr std::size_t kMaxBandBytes = 1024u * 1024u;
    // Payload files larger than this are refused.
    static constexpr std::size_t kMaxPayloadBytes = 64u * 1024u * 1024u;

    FrameSource();

    // Throws std::invalid_argument for an unknown pattern name.
    void setPattern(const std::string& name);
    std::string pattern() const;
    // A coded image of the whole display for codec (its payload as the receiver's
    // decoder takes it). Replaces an earlier one.
    void setPayload(ZyrCodec::ImageCodec codec, const Ice::ByteSeq& payload);
    bool hasPayload(ZyrCodec::ImageCodec codec) const;

    // The next frame for a width x height display: the payload of codec when one
    // is loaded, else the pattern in RAW bands. Advances the frame number.
    std::vector<ImageUpdate> nextFrame(ZyrCodec::ImageCodec codec, int width, int height);
    // The RAW bands of pattern frame `frame` (what nextFrame sends in RAW).
    static std::vector<ImageUpdate> patternFrame(const std::string& pattern, int width, int height, int frame);
    int frameNumber() const;

    // Reads a payload file; throws std::runtime_error when it cannot be read, is
    // empty or is larger than kMaxPayloadBytes.
    static Ice::ByteSeq readPayloadFile(const std::string& path);

private:
    mutable std::mutex m_mutex;
    std::string m_pattern;
    std::map<ZyrCodec::ImageCodec, Ice::ByteSeq> m_payloads;
    int m_frame;
};

} // namespace TestPeer
