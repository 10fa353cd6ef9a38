/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// What the instance asks of the reader besides its entry points.
#pragma once

#include "tw/vw_proc.h"

namespace twf {

// Lets go of everything the reader remembers of its file (the memo): a new
// file is handed over, the stream is opened again, or the instance is freed.
// TwData is left as it is.
void forget_file(VwProc *proc);

}  // namespace twf
