/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The TotalWord reader's internal functions, shared by its source files.
#pragma once

#include <cstdint>

#include "tw/vw_proc.h"
#include "io/char_file.h"

namespace twf {

// Dot-command line, positioned after its two dots: 1 makes the caller send
// the rest of the line as kind-6 characters.
int32_t dot_command(CharFile *cf, VwProc *proc);
// A decimal number with up to two places, times 100; a closing ';' stays unread.
uint32_t GetNum(CharFile *cf, VwProc *proc);

// Applies layout number `layout` (counted from the start of the document)
// and returns the read position to seek_pos.
void get_them_tabs(int32_t layout, CharFile *cf, VwProc *proc);

// Finds the layout area from the current position and indexes the window
// of layout_base.
void get_ruler_info(CharFile *cf, VwProc *proc);
// Indexes the window of layout_base (and remembers every window), scanning
// from the current position.
void store_ruler_seeks(CharFile *cf, VwProc *proc);
// Builds the index from the start of the file if this instance has none
// (a save block restored into a fresh instance).
void ensure_index(CharFile *cf, VwProc *proc);
// Makes the window holding layout_num current; ends at seek_pos when it
// had to rescan.
void window_check(CharFile *cf, VwProc *proc);

// atoi of a 3-byte field: blanks, an optional sign, digits.
int32_t field_number(const char *text);

// Absolute positioning; none at all where the reader already stands, which
// would only cost the host a seek and the same bytes again.
inline void seek_to(CharFile *cf, uint32_t pos) {
    if (VwCharTell(cf) != pos) VwCharSeek(cf, pos, 0);
}

}  // namespace twf
