// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// libFuzzer entry: damaged positions on a document library Reader (see
// positions_driver.cpp).
#include <cstddef>
#include <cstdint>

#include "positions_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    twfuzz::run_positions(data, size);
    return 0;
}
