#pragma once

#include "Image.h"

namespace ZyrCodec {

// One image decoder: turns the payload of one update into pixels of the
// session's frame buffer. One object per session and codec; it keeps its
// state (tables, buffers, library handles) from update to update and is
// replaced when the sender switches codec.
//
// Thread: decode is called on an Ice dispatch thread while the image servant
// holds its monitor, so one decoder never runs two updates at once; it must
// not block and must not call back into the servant or the display model.
//
// Ownership: neither record owns its bytes. `in.bytes` (in.length bytes) is
// the received payload, read-only, valid only during the call; `out.bytes`
// (out.length bytes) is the frame buffer, writable during the call only. A
// decoder keeps no pointer to either after it returns.
//
// What the caller guarantees: the rectangle of `in` passed
// Imagery::rectangleInside(in, out) (x, y, width, height >= 0, inside the
// frame; an empty rectangle is possible); out.stride == out.width;
// out.length == out.width x out.height x 4.
//
// What every decoder must check itself (the sender is untrusted):
//  - every read from `in` stays below in.length: check the length a header or
//    count claims before reading it, with overflow-safe arithmetic;
//  - every write lands inside the rectangle of `in` within `out`, whatever
//    sizes the stream declares (a stream's own width and height are data,
//    not a licence to write);
//  - counts, indices and table sizes from the stream are range-checked
//    before use; nothing is allocated from an unchecked size.
// On bad data: stop, write at most one ERROR line naming the decoder
// ("RawDecoder::decode: ..."), leave the pixels already written, and return
// normally; throw only for failures such as exhausted memory. A decoder whose
// state is doubtful after an error resets it so the next update can succeed.
class IDecoder
{
public:
    virtual ~IDecoder() = default;

    virtual void decode(const Imagery::Image& in, const Imagery::Image& out) = 0;
    // Kept for the codecs that have a quality setting; these do nothing here.
    virtual void setQualityFactor() {}
    virtual void getQualityFactor() {}

protected:
    IDecoder() = default;
    IDecoder(const IDecoder&) = delete;
    IDecoder& operator=(const IDecoder&) = delete;
};

} // namespace ZyrCodec
