/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Where each document's output goes, and which outputs are refused before
// anything is converted: an output never replaces one of the inputs (the
// same file by device and inode, so through symbolic and hard links too), and
// two inputs never share one output.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace twview {

struct Targets {
    std::vector<std::string> paths;  // per FILE; "" is standard output
    std::string directory;           // the -o directory to create, or ""
    // Per FILE: "" or the line (without "twview: ") that refuses it.
    std::vector<std::string> refused;
};

// Names the outputs. False on a usage error (several FILEs without -o).
bool name_targets(const Options &o, Targets &t, std::string &error);

// Fills t.refused; call once the output directory exists.
void refuse_conflicts(const Options &o, Targets &t);

}  // namespace twview
