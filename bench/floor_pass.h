// The least any filter obeying the read rule does for plain text: the file
// in 2048-byte blocks through the host's BlockFile, one indirect SOOutChar
// call per byte.
#pragma once

#include <twfilter/twfilter.h>

namespace twbench {

void floor_pass(BlockFile *file, SOOutCharRtn send, intptr_t user1, intptr_t user2);

}  // namespace twbench
