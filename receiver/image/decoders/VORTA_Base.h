#pragma once

#include "VortaBitReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZyrCodec {

// Per-channel transform state of the Vorta codec.
struct VORTA_DCT_Buffer
{
    int32_t dc_pred = 0;
    uint32_t dc_bits = 0;
    uint32_t zz_bits = 0;
    int32_t coef[64] = {};
};

// State of the Vorta (Ostrel2) decoding core: status, bit reader, buffers that
// only grow, colour state and dequantisation tables. Base of the block
// decoders and of the entry point; the three classes form one object, used by
// one thread at a time. It owns its buffers; the pixels belong to the caller.
class VORTA_Base
{
public:
    enum State : uint32_t
    {
        Ready = 0,
        NoBuffers = 1,
        AllocationFailed = 2,
        SizeRefused = 3,
        QualityOutOfRange = 4,
        StreamError = 5,
    };
    static constexpr uint32_t kBadStartMarker = 6;
    // Widths and heights the 16-bit rounding of the buffer sizes can hold.
    static constexpr uint32_t kMaxSide = 65528;

    // Code tables of the transform blocks: suffix lengths of the DC code and
    // of the band-length code by category, of the magnitude code by the
    // categories of the two previous magnitudes, and the coefficient order of
    // the three bands (positions 1 to 21 of each).
    // The colours palette entries 0 to 15 take at the start of every image.
    static const uint32_t FirstPalette[16];
    static const uint8_t DCCodeBits[8];
    static const uint8_t ZZCodeBits[6];
    static const uint8_t ACCodeBits[8][8];
    static constexpr uint32_t kBandLength = 21;
    static const uint8_t BlockPath[3][kBandLength];
    // The category of a value below 64: its bit length.
    static const uint8_t SetTable[64];
    // Category of a value: SetTable's below 64, 7 above 63.
    static uint32_t category(uint32_t v);

    VORTA_Base();
    virtual ~VORTA_Base();
    VORTA_Base(const VORTA_Base&) = delete;
    VORTA_Base& operator=(const VORTA_Base&) = delete;

    void dispose_memory();
    // Points the buffers at an update of width x height written through rows.
    uint32_t assign_buffers(uint32_t width, uint32_t height, uint32_t* const* rows);
    void start(const uint8_t* data, size_t length);
    void reset();

    uint32_t set_compression_quality(uint32_t q);
    // flag 0: the decoder's dequantisation factors; otherwise the encoder's multipliers.
    void set_quality(uint32_t flag, uint32_t q);

    uint32_t decode_0(unsigned k) { return m_reader.decode_0(k); }
    uint32_t decode_1(unsigned k) { return m_reader.decode_1(k); }


protected:
    // True once the stream ran out or broke a limit.
    bool streamFailed() const { return m_reader.failed(); }
    void failStream() { m_reader.fail(); }
    uint32_t* topColors() { return m_edges.data(); }
    uint32_t* leftColors() { return m_edges.data() + m_alloc_width + 1; }
    uint8_t* activityRow(uint32_t tileRow) { return m_activity_rows[tileRow]; }

    uint32_t m_state = NoBuffers;
    uint32_t m_quality = 0;
    uint32_t m_use_activity_map = 1;
    uint32_t m_alloc_width = 0;
    uint32_t m_alloc_height = 0;
    VortaBitReader m_reader;
    std::vector<uint8_t> m_activity_map;
    std::vector<uint32_t*> m_image_rows;
    std::vector<uint8_t*> m_activity_rows;
    std::vector<uint32_t> m_edges; // top colours, spare slot, left colours
    uint32_t m_current_color = 0xFFFFFF;
    uint32_t m_color_a = 0xFFFFFF;
    uint32_t m_color_b = 0;
    uint32_t m_palette[17] = {};
    int32_t m_dequant[4][64] = {};
    VORTA_DCT_Buffer m_dct[3];
};

} // namespace ZyrCodec
