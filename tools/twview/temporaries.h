/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Temporary files that have a name on disk, so that an interrupted run can
// remove them. Outputs are written unnamed where the file system allows
// (O_TMPFILE: nothing is left by any end of the process), and named only for
// the moment between linking and renaming one over an existing file, or
// throughout where unnamed files are not to be had. Named temporaries are
// only ever created, linked, renamed and removed through here, under one
// lock; a thread of its own waits for SIGINT, SIGTERM and SIGHUP (blocked
// in every other thread), removes every name still registered, and then ends
// the process by the same signal, so the exit status stays 128 + the
// signal's number.
#pragma once

#include <string>

#include <twfilter/document.hpp>

namespace twview::temporaries {

// Blocks the three signals in the calling thread (and so in every thread it
// starts later) and starts the thread that handles them. Call once, before
// any other thread exists. Also ignores SIGXFSZ, so a file-size limit makes a
// write fail with EFBIG (reported, the temporary removed) instead of killing
// the process with its temporaries.
void install();
// Ends that thread once no conversion runs any more.
void finish();

// The document library's file sinks' temporaries, made, renamed and
// removed under the lock and registered while they have a name.
twdoc::TemporaryFiles &registered();

}  // namespace twview::temporaries
