/*
 * Makes test images, runs them through the library and through CharLS, and assembles JPEG-LS
 * streams byte by byte. The library sees only callbacks: it pulls input from a MemoryReader,
 * pushes output to a MemoryWriter and reports text to Messages, each reached through the user
 * pointer given at registration. Those objects must therefore outlive the handle, which encodeOurs
 * and decodeOurs ensure by destroying it before they return. Both codecs' pixels are kept
 * pixel-interleaved so that results can be compared directly.
 */
#include "JlsTestUtil.h"

#include <charls/charls.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace JlsTest {

const char* patternName(Pattern p)
{
    switch (p) {
    case Pattern::Smooth:
        return "smooth";
    case Pattern::Noisy:
        return "noisy";
    case Pattern::Text:
        return "text";
    default:
        return "flat";
    }
}

// Samples are filled in row, column, component order, and the generator is drawn from in that
// order, so a given seed and size reproduce the same bytes. Reordering the loops would change the
// Smooth and Noisy images.
std::vector<uint8_t> makeImage(Pattern p, int width, int height, int components, uint32_t seed)
{
    std::vector<uint8_t> img(size_t(width) * height * components);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                int v = 0;
                switch (p) {
                case Pattern::Smooth:
                    // A gradient with a jitter of 0 to 2 that wraps at 256, so larger images
                    // contain sharp edges as well as slopes.
                    v = (x * (c + 1) + y * 2 + (x * y) / 37 + int(rng() % 3)) & 255;
                    break;
                case Pattern::Noisy:
                    v = int(rng() & 255);
                    break;
                case Pattern::Text: {
                    // Dark glyph strokes on a light page, with a coloured band.
                    const bool stroke = ((x / 3 + y / 5) % 7 == 0 && (y % 12) < 9 && (x % 40) < 30) ||
                                        ((x % 9) == 4 && (y % 12) < 9 && (x / 9) % 3 != 1);
                    // The band covers the rows strictly between height / 2 and height / 2 + 8: for
                    // height 40 these are rows 21 to 27. Strokes take precedence over it.
                    v = stroke ? 20 + c * 10 : (y > height / 2 && y < height / 2 + 8 ? 90 + 40 * c : 250);
                    break;
                }
                case Pattern::Flat:
                    v = 77 + 30 * c;
                    break;
                }
                img[(size_t(y) * width + x) * components + c] = uint8_t(v);
            }
        }
    }
    return img;
}

unsigned MemoryReader::read(void* user, unsigned char* buffer, unsigned count)
{
    auto* r = static_cast<MemoryReader*>(user);
    // Clamping to what is left keeps pos from passing the end, so the subtraction cannot wrap. At
    // the end of the data the count returned is 0.
    const size_t n = std::min<size_t>(count, r->data->size() - r->pos);
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (n)
        std::memcpy(buffer, r->data->data() + r->pos, n);
    r->pos += n;
    return unsigned(n);
}

int MemoryWriter::write(void* user, const unsigned char* buffer, unsigned count)
{
    auto* w = static_cast<MemoryWriter*>(user);
    w->bytes.insert(w->bytes.end(), buffer, buffer + count);
    return 1;
}

int Messages::collect(void* user, const char* text)
{
    static_cast<Messages*>(user)->texts.emplace_back(text);
    return 0;
}

// The needle has to lie within one message; text split over two messages is not matched.
bool Messages::contains(const std::string& needle) const
{
    for (const std::string& t : texts)
        if (t.find(needle) != std::string::npos)
            return true;
    return false;
}

std::string Messages::all() const
{
    std::string s;
    for (const std::string& t : texts)
        s += t + "|";
    return s;
}

JlsInfo makeInfo(int width, int height, int components, int interleave, int nearLoss, int alphabet)
{
    JlsInfo info;
    JPEGLS_GetDefaultInfo(&info);
    info.width = uint32_t(width);
    info.height = uint32_t(height);
    info.components = uint32_t(components);
    info.alphabet = uint32_t(alphabet);
    info.scans[0].interleave = uint32_t(interleave);
    info.scans[0].loss = uint32_t(nearLoss);
    // Interleave 0 codes one component per scan, so a three-component image describes a first scan
    // of 1; the other modes put all 3 in it.
    info.scans[0].components = interleave == 0 ? 1 : uint32_t(components);
    info.scans[0].presetAlphabet = uint32_t(alphabet);
    return info;
}

std::vector<uint8_t> encodeOurs(const JlsInfo& info, const std::vector<uint8_t>& pixels, Messages* messages)
{
    MemoryWriter out;
    Messages local;
    Messages* m = messages ? messages : &local;
    JlsHandle* h = JPEGLS_Create();
    JPEGLS_SetMessageCallback(h, &Messages::collect, m);
    // An alphabet of 256 still fits one byte per sample; 1 << 16 takes two, so a line of 9 such
    // samples has a stride of 18 bytes.
    const int bps = info.alphabet > 256 ? 2 : 1;
    std::vector<uint8_t> copy = pixels;
    bool ok = JPEGLS_StartEncode(h, &MemoryWriter::write, &out, &info) &&
              JPEGLS_Encode(h, copy.data(), int(info.width * info.components) * bps);
    JPEGLS_Destroy(h);
    // Bytes may have been written before the failure; dropping them lets callers take an empty
    // result as refusal.
    if (!ok)
        out.bytes.clear();
    return out.bytes;
}

Decoded decodeOurs(const std::vector<uint8_t>& stream)
{
    Decoded d;
    MemoryReader reader{&stream};
    JlsHandle* h = JPEGLS_Create();
    JPEGLS_SetMessageCallback(h, &Messages::collect, &d.messages);
    // The frame size must be known before the pixel buffer can be sized. If either call fails, ok
    // stays false and pixels stays empty.
    if (JPEGLS_StartDecode(h, &MemoryReader::read, &reader) && JPEGLS_GetInfo(h, &d.info)) {
        const int bps = d.info.alphabet > 256 ? 2 : 1;
        const size_t pitch = size_t(d.info.width) * d.info.components * bps;
        d.pixels.assign(pitch * d.info.height, 0);
        d.ok = JPEGLS_Decode(h, d.pixels.data(), int(pitch)) != 0;
    }
    JPEGLS_Destroy(h);
    return d;
}

namespace {

// Pixel-interleaved to CharLS's layout (planes for interleave none, else
// pixel-interleaved), and back.
std::vector<uint8_t> toCharlsLayout(const std::vector<uint8_t>& px, int w, int h, int nc, int ilv, bool back)
{
    // With a single component, planes and interleaved pixels are the same bytes.
    if (ilv != 0 || nc == 1)
        return px;
    std::vector<uint8_t> out(px.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < nc; ++c) {
                // For a 2x2 image of 3 components, x = 1, y = 0, c = 2 is byte 5 interleaved and
                // byte (2 * 2 + 0) * 2 + 1 = 9 in planes. Samples are taken to be one byte each.
                const size_t inter = (size_t(y) * w + x) * nc + c;
                const size_t other = (size_t(c) * h + y) * w + x;
                if (back)
                    out[inter] = px[other];
                else
                    out[other] = px[inter];
            }
    return out;
}

} // namespace

std::vector<uint8_t> charlsEncode(const std::vector<uint8_t>& pixels, int width, int height, int components,
                                  int interleave, int nearLoss, int bits, bool hp1)
{
    charls::jpegls_encoder enc;
    enc.frame_info({uint32_t(width), uint32_t(height), bits, components})
        .interleave_mode(static_cast<charls::interleave_mode>(interleave))
        .near_lossless(nearLoss);
    if (hp1)
        enc.color_transformation(charls::color_transformation::hp1);
    // The encoder writes into this memory without growing it, hence the generous margin. The
    // vector must not be reallocated until encode has returned the real length, to which it is
    // then cut.
    std::vector<uint8_t> dest(enc.estimated_destination_size() + pixels.size() + 4096);
    enc.destination(dest);
    const std::vector<uint8_t> src = toCharlsLayout(pixels, width, height, components, interleave, false);
    dest.resize(enc.encode(src));
    return dest;
}

bool charlsDecode(const std::vector<uint8_t>& stream, std::vector<uint8_t>* pixels, int* components)
{
    try {
        // Passing true reads the header at once, which frame_info and interleave_mode depend on.
        // CharLS reports bad streams by throwing, turned into false below.
        charls::jpegls_decoder dec(stream, true);
        const auto fi = dec.frame_info();
        const int ilv = static_cast<int>(dec.interleave_mode());
        std::vector<uint8_t> raw = dec.decode<std::vector<uint8_t>>();
        if (fi.bits_per_sample > 8 && fi.component_count > 1 && ilv == 0)
            return false;  // planar 16-bit is not needed by the tests
        *pixels = toCharlsLayout(raw, int(fi.width), int(fi.height), fi.component_count, ilv, true);
        if (components)
            *components = fi.component_count;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

StreamWriter& StreamWriter::byte(unsigned b)
{
    bytes.push_back(uint8_t(b));
    return *this;
}

StreamWriter& StreamWriter::word(unsigned w)
{
    // High byte first, as JPEG segments require: 17 becomes 00 11 in hex.
    return byte(w >> 8).byte(w & 0xFF);
}

StreamWriter& StreamWriter::marker(unsigned m)
{
    return word(m);
}

StreamWriter& StreamWriter::raw(const std::vector<uint8_t>& b)
{
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
}

StreamWriter& StreamWriter::soiFrame(int width, int height, int components, int bits)
{
    // The length counts itself but not the marker: 8 fixed bytes plus 3 per component, so 17 for
    // three. Height precedes width.
    marker(0xFFD8).marker(0xFFF7).word(8 + 3 * components).byte(bits).word(height).word(width).byte(components);
    for (int c = 0; c < components; ++c)
        byte(c + 1).byte(0x11).byte(0);
    return *this;
}

StreamWriter& StreamWriter::sos(int components, int nearLoss, int interleave)
{
    // Two length bytes, the count, 2 bytes per component and 3 closing bytes: 12 for three
    // components. The ids start at 1 to match those soiFrame writes.
    marker(0xFFDA).word(6 + 2 * components).byte(components);
    for (int c = 0; c < components; ++c)
        byte(c + 1).byte(0);
    return byte(nearLoss).byte(interleave).byte(0);
}

// Looks at every byte pair from the given index rather than walking segments, so a pair inside a
// segment's payload matches too. Only the marker's low byte is compared.
int findMarker(const std::vector<uint8_t>& s, unsigned marker, size_t from)
{
    for (size_t i = from; i + 1 < s.size(); ++i)
        if (s[i] == 0xFF && s[i + 1] == (marker & 0xFF))
            return int(i);
    return -1;
}

} // namespace JlsTest
