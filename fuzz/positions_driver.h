/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Damaged positions sought on a document library Reader that has already
// read: the input's first bytes choose the reading, the position and its
// damage; the rest is the document. Aborts when a damaged position is
// neither refused nor read to the end, or when a genuine position sought
// after it reads otherwise than the straight reading.
#pragma once

#include <cstddef>
#include <cstdint>

namespace twfuzz {

void run_positions(const uint8_t *data, size_t size);

}  // namespace twfuzz
