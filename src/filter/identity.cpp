// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The filter's identity table, its build stamp and the VwGetInfo answers.
#include <cstddef>
#include <cstring>

#include <twfilter/twfilter.h>

#include "tw/vsd_tw.h"

// Answers information queries by copying fixed facts into the caller's buffer: record sizes, file
// ids, the build stamp and a few constants. VwGetInfo picks the answer by id, and put16 writes the
// plain two-byte ones. No state is kept, so queries may come in any order, but the buffer must fit
// the answer, from 2 bytes up to the 12 of the build date.
static_assert(sizeof(OverlayIdEntry) == 44, "identity entries are 44 bytes apart");
static_assert(offsetof(OverlayIdEntry, type_code) == 2 && offsetof(OverlayIdEntry, name) == 3);

extern "C" const OverlayIdEntry VwTwOverlayId[10] = {{TWFILTER_FILE_ID, TWFILTER_TYPE_CODE, TWFILTER_FORMAT_NAME}};

namespace {

// Both the reported count and the bound of the file id loop; the other nine entries stay zeroed.
constexpr uint16_t kEntriesInUse = 1;
constexpr char kBuildDate[] = __DATE__;  // "Mmm dd yyyy"
constexpr char kBuildTime[] = __TIME__;  // "hh:mm:ss"
static_assert(sizeof(kBuildDate) == 12 && sizeof(kBuildTime) == 9);

// Copying bytewise means out need not be aligned.
void put16(void *out, uint16_t v) { std::memcpy(out, &v, sizeof v); }

}  // namespace

extern "C" uint32_t VwGetInfo(void *out, uint32_t id, intptr_t) {
    switch (static_cast<uint16_t>(id)) {
        case VWINFO_SAVE_SIZE: put16(out, sizeof(TwSave)); break;
        case VWINFO_DATA_SIZE: put16(out, sizeof(TwData)); break;
        case VWINFO_KEYWORDS_SIZE: put16(out, sizeof(TwInit)); break;
        case VWINFO_FIXED_400: put16(out, 400); break;
        case VWINFO_IDENTITY_SIZE: put16(out, sizeof(VwTwOverlayId)); break;
        case VWINFO_IDENTITY_COUNT: put16(out, kEntriesInUse); break;
        case VWINFO_FILE_IDS: {
            auto *dst = static_cast<unsigned char *>(out);
            const auto *entry = reinterpret_cast<const unsigned char *>(VwTwOverlayId);
            for (uint16_t i = 0; i < kEntriesInUse; ++i, entry += sizeof(OverlayIdEntry)) {
                std::memcpy(dst + 2 * i, entry + offsetof(OverlayIdEntry, file_id), 2);
            }
            break;
        }
        // The terminating null is copied too: 11 characters plus 1 make 12 bytes, and the time
        // takes 9.
        case VWINFO_BUILD_DATE: std::memcpy(out, kBuildDate, sizeof kBuildDate); break;
        case VWINFO_BUILD_TIME: std::memcpy(out, kBuildTime, sizeof kBuildTime); break;
        case VWINFO_FIXED_ZERO10:
        case VWINFO_FIXED_ZERO11: put16(out, 0); break;
        case VWINFO_PATTERN: {
            const uint32_t pattern = 0x12345678u;
            std::memcpy(out, &pattern, sizeof pattern);
            break;
        }
        // An unknown id leaves out untouched.
        default: return 0;
    }
    return 1;
}
