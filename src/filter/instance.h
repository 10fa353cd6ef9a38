/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What the character buffer needs of an instance, without its record.
#pragma once

#include <twfilter/twfilter.h>

namespace twf {

// A new file is handed over: every output routine is SODummy again, and
// nothing the instance remembered of the last file stays.
void hand_over(VwProc *proc);

}  // namespace twf
