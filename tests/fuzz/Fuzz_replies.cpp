// The body of a reply, as a client reads it: a message, its parts, and the values, errors and objects in them.
#include "FuzzMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    fuzz::DecodeMessage({pbyData, nSize});
    return 0;
}
