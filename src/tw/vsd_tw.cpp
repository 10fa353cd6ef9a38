// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The format's keyword table.
#include "tw/vsd_tw.h"

extern "C" const char TwInit[8][10] = {";MR", "LIFETREE", "..LAYOUT", "..TWFMT ", "..LYT ++", "..", "..LYT ", ";LU"};
