/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What a save block has to pass before the filter sees it.
#pragma once

#include <array>
#include <cstdint>

#include <twfilter/twfilter.h>

namespace twdoc {

// Why the block cannot be a position in a document of `size` bytes; null
// when it can.
const char *block_fault(const std::array<uint8_t, VW_SAVE_SIZE> &b, uint64_t size);

}  // namespace twdoc
