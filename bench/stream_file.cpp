// twbench_stream FILE: streams a document from disk through the filter with
// a counting host and reports the process's peak resident memory, so that
// runs on documents of different sizes show whether memory grows with them.
#include <sys/resource.h>

#include <cstdio>

#include "counting_host.h"
#include "file_block_file.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    twbench::FileBlockFile file{};
    if (!twbench::open_file_block(file, argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    twbench::Counts counts;
    twbench::stream_document(&file.rtns, counts);
    twbench::close_file_block(file);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %llu output calls, %llu reads, peak RSS %ld KiB\n", argv[1],
                static_cast<unsigned long long>(counts.calls()), static_cast<unsigned long long>(counts.reads),
                usage.ru_maxrss);
    return 0;
}
