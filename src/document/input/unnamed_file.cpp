// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "input/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace twdoc {

int create_unnamed_file() {
    const char *dir = std::getenv("TMPDIR");
    const std::string where = dir && *dir ? dir : "/tmp";
    int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Without O_TMPFILE: a name that lives only between these two calls.
    std::string templ = where + "/twdoc.XXXXXX";
    fd = mkostemp(templ.data(), O_CLOEXEC);
    if (fd >= 0) unlink(templ.c_str());
    return fd;
}

}  // namespace twdoc
