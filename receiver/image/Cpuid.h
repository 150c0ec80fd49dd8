#pragma once

// The processor's SIMD features, read once at construction with CPUID leaf 1.
// MMX is never reported (the decoders have no MMX code). Made and used on one
// thread; no lock.
class Cpuid final
{
public:
    Cpuid();
    ~Cpuid() = default;

    // EDX of CPUID leaf 1, read again; 0 where CPUID is not available.
    unsigned int getCpuFeatures() const;
    bool isMmxSupported() const { return m_mmx; }
    bool isSseSupported() const { return m_sse; }
    bool isSse2Supported() const { return m_sse2; }
    void ClearMmx() const {}

private:
    bool m_mmx = false;
    bool m_sse = false;
    bool m_sse2 = false;
};
