/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// How a long operation is told how far it has come, and asked to stop.
#pragma once

namespace twless {

// Told how far a long operation has come (0 to 1, or less than 0 for "no
// further than before"); answers true to stop it. Called often: an
// implementation keeps its own pace.
class Progress {
public:
    virtual ~Progress() = default;
    virtual bool stop(double fraction) = 0;
};

// Never stops.
class NoStop final : public Progress {
public:
    bool stop(double) override { return false; }
};

}  // namespace twless
