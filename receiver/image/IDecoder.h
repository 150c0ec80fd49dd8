#pragma once

#include "Image.h"

#include <memory>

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
// Ownership: the two records are shared with the decoder for the duration of
// the call only, and neither owns its bytes. `in->bytes` (in->length bytes) is
// the received payload, read-only; `out->bytes` is the frame buffer, writable
// during the call. A decoder keeps no pointer to either after it returns.
//
// What the caller guarantees (the image servant's bounds test): the rectangle
// of `in` passed Imagery::rectangleInside(*in, *out) (x, y, width, height >= 0,
// inside the frame; an empty rectangle is possible); out->bytes holds
// out->width x out->height 32-bit pixels, 4-byte aligned; out->stride ==
// out->width.
//
// What every decoder must check itself (the sender is untrusted):
//  - every read from `in` stays below in->length: check the length a header or
//    count claims before reading it, with overflow-safe arithmetic;
//  - every write lands inside the rectangle of `in`, whatever sizes the
//    stream declares (a stream's own width and height are data, not a licence
//    to write);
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

    virtual void decode(std::shared_ptr<Imagery::Image> in, std::shared_ptr<Imagery::Image> out) = 0;

protected:
    IDecoder() = default;
    IDecoder(const IDecoder&) = delete;
    IDecoder& operator=(const IDecoder&) = delete;
};

} // namespace ZyrCodec
