// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// The bundled samples and the built filter, as the document library's tests
// open them. TWDOC_SAMPLES and TWDOC_FILTER come from the build.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <twfilter/document.hpp>

namespace twdoc_test {

inline const char *const kSamples[] = {"headers-and-pages", "justified-essay", "letter", "many-layouts",
                                       "report-with-tables"};

inline std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string sample(const std::string &name) { return std::string(TWDOC_SAMPLES) + "/" + name + ".tw"; }

inline std::shared_ptr<const twdoc::Filter> filter() {
    static const auto f = twdoc::Filter::load(TWDOC_FILTER);
    return f;
}

inline twdoc::Document open(const std::string &name) { return twdoc::Document::open(sample(name), {filter(), nullptr}); }

}  // namespace twdoc_test
