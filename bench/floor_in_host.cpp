// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "floor_pass.h"

namespace twbench {

[[gnu::noinline]] void floor_pass_in_host(BlockFile *file, SOOutCharRtn send, intptr_t user1, intptr_t user2) {
    floor_loop(file, send, user1, user2);
}

}  // namespace twbench
