// What every fuzz harness shares: the libFuzzer entry point, and a check
// that stops the run with a message when a property fails, so the fuzzer
// keeps the input that shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#define FUZZ_CHECK(condition, ...)                                                                           \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: %s failed: ", __FILE__, __LINE__, #condition);                      \
            std::fprintf(stderr, __VA_ARGS__);                                                               \
            std::fputc('\n', stderr);                                                                        \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// Takes bytes off the front of the input: the fuzzer's choices first, the
// texts after them.
struct FuzzInput {
    const uint8_t *data;
    size_t size;
    uint8_t byte()
    {
        if (size == 0) return 0;
        size--;
        return *data++;
    }
};
