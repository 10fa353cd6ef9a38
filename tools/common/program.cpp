// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "program.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

namespace twtools {

// Locates the filter library and reports usage errors. load_filter builds its first candidate path
// from executable_dir, tries the build directory next, and leaves the bare name to
// twdoc::Filter::load when neither file exists.
std::string executable_dir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink adds no terminating NUL, so the length has to come from n.
    std::string exe(buf, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::shared_ptr<const twdoc::Filter> load_filter(const std::optional<std::string> &path) {
    if (path) return twdoc::Filter::load(*path);
    const std::string name = TWTOOLS_LIBRARY_NAME;
    const std::string candidates[] = {executable_dir() + "/" TWTOOLS_BIN_TO_LIB "/" + name,
                                      std::string(TWTOOLS_BUILD_LIB_DIR) + "/" + name};
    // Only existence is tested: the first file present is the one loaded, and if that load fails
    // the later candidates are not tried.
    for (const auto &c : candidates)
        if (access(c.c_str(), F_OK) == 0) return twdoc::Filter::load(c);
    return twdoc::Filter::load(name);
}

int usage_error(const char *program, const std::string &why) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, why.c_str(), program);
    return 2;
}

}  // namespace twtools
