// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twbench_document KIND MIB FILE: writes a benchmark document to FILE.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents.h"

int main(int argc, char **argv) {
    twbench::DocKind kind{};
    if (argc != 4 || !twbench::kind_from_name(argv[1], kind)) {
        std::fprintf(stderr, "usage: %s plain|attributes|tabs|formats|layouts|mixed|no-area|windows|long-definition MIB FILE\n", argv[0]);
        return 2;
    }
    const auto doc = twbench::make_document(kind, std::strtoull(argv[2], nullptr, 10) << 20);
    std::FILE *f = std::fopen(argv[3], "wb");
    if (!f || std::fwrite(doc.data(), 1, doc.size(), f) != doc.size() || std::fclose(f) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
