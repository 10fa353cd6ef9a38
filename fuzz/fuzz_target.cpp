// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// libFuzzer entry: every input is one host session (see protocol_driver.cpp).
#include <cstddef>
#include <cstdint>

#include "protocol_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    twfuzz::run_protocol(data, size);
    return 0;
}
