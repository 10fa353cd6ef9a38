#include "conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "block_files.h"
#include "document.h"
#include "host_driver.h"
#include "html_format.h"
#include "text_format.h"
#include "trace_format.h"

namespace twview {

namespace {

std::string base_name(const std::string &path) {
    if (path == "-") return "standard input";
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool read_all(int fd, std::vector<uint8_t> &bytes, std::string &error) {
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        bytes.insert(bytes.end(), buf, buf + n);
    }
}

}  // namespace

std::string convert(const std::string &path, const Options &options, const FilterEntryPoints &filter,
                    const CodePage &code_page, OutputStream &out) {
    std::string error;
    std::unique_ptr<HostBlockFile> file;
    int fd = -1;
    if (path == "-") {
        // A pipe cannot seek, and the filter seeks: read it into memory.
        std::vector<uint8_t> bytes;
        if (!read_all(STDIN_FILENO, bytes, error)) return error;
        file = std::make_unique<MemoryBlockFile>(std::move(bytes));
    } else {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::string("cannot open: ") + std::strerror(errno);
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            close(fd);
            return std::string("cannot read: ") + std::strerror(EISDIR);
        }
        file = std::make_unique<FdBlockFile>(fd);
    }

    DriveSettings settings;
    settings.break_answer = options.break_answer;
    DriveResult run;
    if (options.format == Format::trace) {
        // The trace records the reads that were made, the bound included.
        TraceFormat trace(out);
        run = drive(filter, *file, trace, settings);
    } else {
        auto finish = [&](DocumentBuilder &builder) {
            if (!run.ended && run.error.empty())
                run.error = "no end of the text after " + std::to_string(settings.max_reads) + " reads";
            if (run.error.empty()) builder.finish();
        };
        if (options.format == Format::html) {
            HtmlFormat html(out, base_name(path), options.show_commands);
            DocumentBuilder builder(code_page, html);
            run = drive(filter, *file, builder, settings);
            finish(builder);
            if (run.error.empty()) html.finish();
        } else {
            TextFormat text(out, options.show_commands);
            DocumentBuilder builder(code_page, text);
            run = drive(filter, *file, builder, settings);
            finish(builder);
            if (run.error.empty()) run.error = text.error();
        }
    }
    if (fd >= 0) close(fd);
    return run.error;
}

}  // namespace twview
