// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twview: converts TotalWord documents to text, HTML, Markdown or a trace of
// the filter's output calls: the command line of the document library.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <twfilter/document.hpp>

#include "conversion.h"
#include "options.h"
#include "output_stream.h"
#include "program.h"
#include "targets.h"
#include "temporaries.h"

namespace {

using namespace twview;

// Messages and the progress line share standard error.
class Reporter {
public:
    Reporter(size_t total, bool progress) : total_(total), progress_(progress) {}

    // Reporting allocates nothing, so that it works when memory ran out.
    void error(const std::string &line) {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
        std::fprintf(stderr, "twview: %s\n", line.c_str());
        show_progress();
    }
    void error(const std::string &file, const std::string &why) {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
        std::fprintf(stderr, "twview: %s: %s\n", file.c_str(), why.c_str());
        show_progress();
    }
    // `file` outlives the reporter.
    void done(const std::string &file) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        last_ = &file;
        clear_progress();
        show_progress();
    }
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
    }

private:
    void clear_progress() {
        if (progress_ && shown_) std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
    void show_progress() {
        if (!progress_ || done_ == 0) return;
        std::fprintf(stderr, "[%zu/%zu] %s", done_, total_, last_->c_str());
        std::fflush(stderr);
        shown_ = true;
    }

    std::mutex mutex_;
    size_t total_, done_ = 0;
    bool progress_, shown_ = false;
    const std::string *last_ = nullptr;
};

// One document into its target ("" for standard output): "" or why it
// failed. The library reports memory that runs out while it converts; here
// the same goes for twview's own part of the work, so that it too ends only
// this document.
std::string convert_into(const std::string &file, const std::string &target, const Options &o,
                         const std::shared_ptr<const twdoc::Filter> &filter,
                         const std::shared_ptr<const twdoc::CodePage> &code_page) {
    try {
        OutputStream out(target);
        std::string why = convert(file, o, filter, code_page, out);
        if (!why.empty()) {
            out.discard();
            return why;
        }
        if (const auto e = out.finish(); !e.empty())
            return target.empty() ? "cannot write standard output: " + e : "cannot write " + target + ": " + e;
        return {};
    } catch (const std::bad_alloc &) {
        return twdoc::Error::out_of_memory("").reason();  // an output not finished is discarded
    }
}

int run(const Options &o) {
    std::string error;
    std::shared_ptr<const twdoc::CodePage> code_page;
    try {
        code_page = twdoc::CodePage::open(o.encoding);
    } catch (const twdoc::Error &e) {
        return twtools::usage_error("twview", e.reason());
    }
    Targets targets;
    if (!name_targets(o, targets, error)) return twtools::usage_error("twview", error);

    temporaries::install();
    std::shared_ptr<const twdoc::Filter> filter;
    try {
        filter = twtools::load_filter(o.filter);
    } catch (const twdoc::Error &e) {
        std::fprintf(stderr, "twview: %s\n", e.what());
        return 1;
    }
    const std::string &dir = targets.directory;
    if (!dir.empty() && mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "twview: %s: cannot create the output directory: %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    struct stat st {};
    if (!dir.empty() && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        std::fprintf(stderr, "twview: %s: cannot create the output directory: %s\n", dir.c_str(),
                     std::strerror(ENOTDIR));
        return 1;
    }
    refuse_conflicts(o, targets);

    Reporter reporter(o.files.size(), o.files.size() > 1 && isatty(STDERR_FILENO));
    std::vector<char> failed(o.files.size(), 0);
    for (size_t i = 0; i < o.files.size(); ++i) {
        if (targets.refused[i].empty()) continue;
        reporter.error(targets.refused[i]);
        failed[i] = 1;
    }

    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < o.files.size();) {
            if (failed[i]) continue;
            const std::string &file = o.files[i];
            const std::string why = convert_into(file, targets.paths[i], o, filter, code_page);
            if (!why.empty()) {
                failed[i] = 1;
                reporter.error(file, why);
            }
            reporter.done(file);
        }
    };
    unsigned jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = static_cast<unsigned>(std::min<size_t>(jobs, o.files.size()));
    std::vector<std::thread> threads;
    threads.reserve(jobs);
    for (unsigned t = 1; t < jobs; ++t) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error &) {
            break;  // no memory for another thread's stack: fewer threads do the batch
        }
    }
    worker();
    for (auto &t : threads) t.join();
    reporter.finish();

    for (char f : failed)
        if (f) return 1;
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::string error;
    const auto options = parse_options(argc, argv, error);
    if (!options) return twtools::usage_error("twview", error);
    if (options->help) {
        std::fputs(help_text(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("twview %s\n", TWVIEW_VERSION);
        try {
            const auto filter = twtools::load_filter(options->filter);
            std::printf("filter %s, %s\n", filter->path().c_str(), filter->identity().c_str());
        } catch (const twdoc::Error &e) {
            std::printf("filter not loadable: %s\n", e.what());
        }
        return 0;
    }
    // The locale's paper once for the whole batch, as the library would take
    // it for each document.
    Options o = *options;
    if (!o.paper) o.paper = twdoc::locale_paper();
    const int status = run(o);
    temporaries::finish();
    return status;
}
