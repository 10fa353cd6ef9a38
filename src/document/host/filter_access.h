/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// The entry points of a loaded Filter, for the library's own host loop: the
// public Filter shows none of them.
#pragma once

#include <twfilter/document.hpp>
#include <twfilter/host/protocol.hpp>

namespace twdoc {

struct FilterAccess {
    static const protocol::EntryPoints &entry(const Filter &filter);
};

}  // namespace twdoc
