#include "floor_pass.h"

namespace twbench {

// Out of line, with the routine as an argument, so the call stays indirect.
[[gnu::noinline]] void floor_pass(BlockFile *file, SOOutCharRtn send, intptr_t user1, intptr_t user2) {
    uint8_t buffer[2048];
    file->seek(file, 0, 0);
    for (;;) {
        uint32_t got = 0;
        if (file->read(file, buffer, sizeof buffer, &got) != 0 || got == 0) break;
        for (uint32_t i = 0; i < got; ++i) send(buffer[i], user1, user2);
    }
}

}  // namespace twbench
