#include "CodecImpl.h"
#include "LogCapture.h"
#include "RawDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RawDecoder, writes_rows_at_the_update_corner)
{
    std::vector<unsigned char> frame(100 * 10 * 4, 0xee);
    std::vector<unsigned char> payload(16);
    for (int i = 0; i < 16; ++i)
        payload[i] = static_cast<unsigned char>(i);
    Imagery::Image in;
    in.bytes = payload.data();
    in.length = payload.size();
    in.x = 10; in.y = 5; in.width = 2; in.height = 2; in.stride = 100;
    Imagery::Image out;
    out.bytes = frame.data();
    out.length = frame.size();
    out.width = 100; out.height = 10; out.stride = 100;
    ZyrCodec::RawDecoder().decode(in, out);
    for (int i = 0; i < static_cast<int>(frame.size()); ++i) {
        const bool first = i >= 2040 && i <= 2047, second = i >= 2440 && i <= 2447;
        const int want = first ? i - 2040 : second ? 8 + i - 2440 : 0xee;
        ASSERT_EQ(want, frame[i]) << i;
    }
}

TEST(DecoderImpl, starts_on_raw_and_keeps_its_decoder_for_the_same_codec)
{
    TestSupport::LogCapture log(5);
    ZyrCodec::DecoderImpl codecs;
    EXPECT_EQ(ZyrCodec::CodecRaw, codecs.getCodec());
    EXPECT_EQ(65, codecs.getQualityFactor());
    EXPECT_EQ((ZyrCodec::CodecList{ZyrCodec::CodecNc, ZyrCodec::CodecOstrel2, ZyrCodec::CodecJpegLs,
                                   ZyrCodec::CodecRaw}),
              codecs.getSupportedCodecs(Ice::emptyCurrent));
    EXPECT_TRUE(log.contains("DecoderImpl::setCodec, Using RAW codec"));
    const ZyrCodec::IDecoder* raw = codecs.decoder();
    ASSERT_NE(nullptr, raw);
    const std::size_t lines = log.lines().size();
    codecs.setCodec(ZyrCodec::CodecRaw);
    EXPECT_EQ(raw, codecs.decoder());
    EXPECT_EQ(lines, log.lines().size());
}

TEST(DecoderImpl, switching_below_debug_level_writes_nothing)
{
    TestSupport::LogCapture log(4);
    ZyrCodec::DecoderImpl codecs;
    codecs.setCodec(ZyrCodec::CodecRaw);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
