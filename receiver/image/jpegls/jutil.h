#pragma once
// Messages, allocation and range checks of the JPEG-LS library.

#include "JlsHandle.h"

#include <cstddef>
#include <cstdint>

// Formats a message (printf rules, at most 4095 characters) and hands it to
// the handle's message callback, if any.
void jprintf(JlsHandle* h, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Zero-filled allocation; on failure sends a message and sets error 1.
void* jalloc(JlsHandle* h, size_t bytes);
// 1 when lo <= value <= hi, else sends the range message and answers 0.
int jInRange(JlsHandle* h, const char* name, int64_t value, int64_t lo, int64_t hi);
int log2ceil(uint32_t v);
int log2floor(uint32_t v);
uint16_t endianSwap16b(uint16_t v);
