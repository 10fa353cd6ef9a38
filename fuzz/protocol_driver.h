/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Drives the whole host protocol over one input: its first bytes choose the
// host's answers, save points, restores and faults; the rest is the document.
// Aborts when the filter breaks one of the host's expectations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace twfuzz {

// Bytes of the input taken as host choices before the document begins.
constexpr size_t kHeaderSize = 8;

// Header byte 2, the mode bits.
constexpr uint8_t kStopAtKind2 = 0x04;  // a host that stops at the first kind-2 break
constexpr uint8_t kSection = 0x08;      // the second instance calls VwStreamSection
constexpr uint8_t kFaults = 0x10;       // the host's file fails chosen calls
constexpr uint8_t kTampered = 0x20;     // the save block is altered before its restore
// Both: no faults and no tampering, but a host that re-registers SOOutChar
// and changes its user words inside its callbacks.
constexpr uint8_t kChanging = kFaults | kTampered;

void run_protocol(const uint8_t *data, size_t size);

}  // namespace twfuzz
