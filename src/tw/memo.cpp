// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The memo's storage: one block per instance, one per parsed definition.
#include "tw/memo.h"

#include <cstdlib>
#include <cstring>

namespace twf {

Memo *memo_for(VwProc *proc) {
    if (!proc->memo) proc->memo = static_cast<Memo *>(std::calloc(1, sizeof(Memo)));
    return proc->memo;
}

void forget_file(VwProc *proc) {
    Memo *m = proc->memo;
    if (!m) return;
    for (uint16_t i = 0; i < m->count; ++i) std::free(m->effects[i]);
    std::free(m);
    proc->memo = nullptr;
}

const LayoutEffect *find_effect(VwProc *proc, int k, int entry, uint32_t pos) {
    Memo *m = proc->memo;
    if (!m) return nullptr;
    uint16_t &slot = m->slot[k][entry];
    if (slot != 0 && m->effects[slot - 1]->pos == pos) return m->effects[slot - 1];
    // Entries that share a position (unrecorded layouts, copies of the
    // first) share its parse.
    for (uint16_t i = 0; i < m->count; ++i) {
        if (m->effects[i]->pos == pos) {
            slot = static_cast<uint16_t>(i + 1);
            return m->effects[i];
        }
    }
    return nullptr;
}

const LayoutEffect *keep_effect(VwProc *proc, int k, int entry, const LayoutEffect &effect) {
    Memo *m = memo_for(proc);
    if (!m || m->count == kWindows * kLayoutEntries) return nullptr;
    auto *kept = static_cast<LayoutEffect *>(std::malloc(sizeof(LayoutEffect)));
    if (!kept) return nullptr;
    std::memcpy(kept, &effect, sizeof effect);
    m->effects[m->count++] = kept;
    m->slot[k][entry] = m->count;
    return kept;
}

}  // namespace twf
