/* SPDX-FileCopyrightText: 2026 The twfilter developers */
/* SPDX-License-Identifier: MIT */
// Unnamed temporary files: what a pipe's input beyond memory and a writer's
// waiting bytes are kept in.
#pragma once

namespace twdoc {

// An unnamed read-write file in $TMPDIR (or /tmp), gone with its descriptor
// whatever ends the process. -1 with errno on failure.
int create_unnamed_file();

}  // namespace twdoc
