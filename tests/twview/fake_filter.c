/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
/* Stand-ins for a broken filter library, for twview's error paths: one
 * without VwGetRtns, one whose table leaves every entry point out. */
#include <stdint.h>

#ifdef WITH_EMPTY_TABLE
void VwGetRtns(void (**table)(void), uint32_t slots) {
    for (uint32_t i = 0; i < slots; ++i) table[i] = 0;
}
#else
int NotAFilter(void) { return 0; }
#endif
