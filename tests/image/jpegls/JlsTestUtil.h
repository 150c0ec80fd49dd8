#pragma once
// Helpers for the JPEG-LS tests: test images, our library over memory, CharLS
// as an independent reference, and a writer for hand-made streams.

#include "jpegls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace JlsTest {

enum class Pattern { Smooth, Noisy, Text, Flat };
const char* patternName(Pattern p);

// Pixel-interleaved 8-bit samples of a width x height image.
std::vector<uint8_t> makeImage(Pattern p, int width, int height, int components, uint32_t seed = 1);

// Feeds a byte vector to the library's read callback.
struct MemoryReader
{
    const std::vector<uint8_t>* data;
    size_t pos = 0;
    static unsigned read(void* user, unsigned char* buffer, unsigned count);
};

// Collects what the library writes.
struct MemoryWriter
{
    std::vector<uint8_t> bytes;
    static int write(void* user, const unsigned char* buffer, unsigned count);
};

// Collects library messages.
struct Messages
{
    std::vector<std::string> texts;
    static int collect(void* user, const char* text);
    bool contains(const std::string& needle) const;
    std::string all() const;
};

// A frame description for an 8-bit image with one scan.
JlsInfo makeInfo(int width, int height, int components, int interleave, int nearLoss, int alphabet = 256);

// Encodes pixel-interleaved lines with our library; empty on failure.
std::vector<uint8_t> encodeOurs(const JlsInfo& info, const std::vector<uint8_t>& pixels, Messages* messages = nullptr);

struct Decoded
{
    bool ok = false;
    JlsInfo info{};
    std::vector<uint8_t> pixels;  // pixel-interleaved, as delivered
    Messages messages;
};
Decoded decodeOurs(const std::vector<uint8_t>& stream);

// CharLS, test-only reference. Pixels are pixel-interleaved both ways.
// `bits` above 8 takes 16-bit host-order samples; `hp1` asks for CharLS's
// first colour transformation (our transform 1).
std::vector<uint8_t> charlsEncode(const std::vector<uint8_t>& pixels, int width, int height, int components,
                                  int interleave, int nearLoss, int bits = 8, bool hp1 = false);
bool charlsDecode(const std::vector<uint8_t>& stream, std::vector<uint8_t>* pixels, int* components = nullptr);

// Builds byte streams by hand.
struct StreamWriter
{
    std::vector<uint8_t> bytes;
    StreamWriter& byte(unsigned b);
    StreamWriter& word(unsigned w);
    StreamWriter& marker(unsigned m);
    StreamWriter& raw(const std::vector<uint8_t>& b);
    // SOI and an SOF55 frame header of 8-bit components sampled 1x1.
    StreamWriter& soiFrame(int width, int height, int components, int bits = 8);
    StreamWriter& sos(int components, int nearLoss, int interleave);
};

// Index of the first occurrence of a two-byte marker, or -1.
int findMarker(const std::vector<uint8_t>& stream, unsigned marker, size_t from = 0);

} // namespace JlsTest
