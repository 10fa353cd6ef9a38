/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Temporary files that have a name on disk, so that an interrupted run can
// remove them. Named temporaries are only ever created, renamed and removed
// through here, under one lock; a thread of its own waits for SIGINT, SIGTERM
// and SIGHUP (blocked in every other thread), removes every name still
// registered, and then ends the process by the same signal, so the exit
// status stays 128 + the signal's number. Unnamed temporaries (O_TMPFILE)
// need none of this and are preferred where they serve.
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

// mkstemp on `templ` (…XXXXXX, rewritten to the name made), the name
// registered. Returns the descriptor, or -1 with errno set.
int create(std::string &templ);

// The registered `name` becomes `target` (rename); returns 0 or an errno.
int commit(const std::string &name, const std::string &target);

// Removes the registered `name`.
void remove(const std::string &name);

// The three above as the document library's file sink calls them.
twdoc::TemporaryFiles &registered();

}  // namespace twview::temporaries
