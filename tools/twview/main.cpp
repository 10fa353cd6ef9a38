// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// twview: converts TotalWord documents to text, HTML, Markdown or a trace of
// the filter's output calls: the command line of the document library.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Messages and the progress line share standard error. The progress line
// names the files being converted, as many as the terminal's width holds.
// Reporting allocates nothing, so that it works when memory ran out: the
// names are quoted for the terminal before the batch begins, and the line
// is put together in a buffer of its own.
class Reporter {
public:
    // `names`: each file's, as the terminal is shown it; they outlive the
    // reporter. At most `jobs` files run at once.
    Reporter(const std::vector<std::string> &names, size_t jobs, bool progress)
        : names_(names), total_(names.size()), progress_(progress) {
        running_.reserve(std::min(jobs, names.size()));
    }

    void error(const std::string &line) {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
        std::fprintf(stderr, "twview: %s\n", line.c_str());
        show_progress();
    }
    void error(size_t file, const std::string &why) {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
        std::fprintf(stderr, "twview: %s: %s\n", names_[file].c_str(), why.c_str());
        show_progress();
    }
    void started(size_t file) {
        std::lock_guard<std::mutex> lock(mutex_);
        running_.push_back(file);  // within the capacity reserved
        clear_progress();
        show_progress();
    }
    void done(size_t file) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        running_.erase(std::find(running_.begin(), running_.end(), file));
        clear_progress();
        show_progress();
    }
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
    }

private:
    // Characters of UTF-8 text, as columns of a terminal.
    static size_t columns(const char *s, size_t n) {
        size_t c = 0;
        for (size_t i = 0; i < n; ++i) c += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
        return c;
    }
    void clear_progress() {
        if (progress_ && shown_) std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
    void show_progress() {
        if (!progress_ || running_.empty()) return;
        struct winsize ws {};
        const size_t width = std::min<size_t>(
            ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80, sizeof line_ / 4);
        int n = std::snprintf(line_, sizeof line_, "[%zu/%zu]", done_, total_);
        size_t used = static_cast<size_t>(n);
        // Each name while the line holds it, then the count of those left out.
        for (size_t k = 0; k < running_.size(); ++k) {
            const std::string &name = names_[running_[k]];
            const size_t left = running_.size() - k - 1;
            const size_t room = columns(line_, used) + 1 + columns(name.data(), name.size()) + (left ? 8 : 0);
            if (k > 0 && room >= width) {
                std::snprintf(line_ + used, sizeof line_ - used, " (+%zu)", left + 1);
                used = std::strlen(line_);
                break;
            }
            // One name wider than the line: as much of it as the line holds.
            size_t take = 0;
            for (size_t cols = columns(line_, used) + 1; take < name.size(); ++take)
                if ((static_cast<unsigned char>(name[take]) & 0xC0) != 0x80 && cols++ >= width - 1) break;
            if (used + 1 + take >= sizeof line_) break;
            line_[used++] = ' ';
            std::memcpy(line_ + used, name.data(), take);
            used += take;
            if (take < name.size()) break;
        }
        std::fwrite(line_, 1, used, stderr);
        std::fflush(stderr);
        shown_ = true;
    }

    const std::vector<std::string> &names_;
    std::mutex mutex_;
    size_t total_, done_ = 0;
    bool progress_, shown_ = false;
    std::vector<size_t> running_;  // in the order they began
    char line_[4096];
};

// One document into its target ("" for standard output): "" or why it
// failed. The library reports memory that runs out while it converts; here
// the same goes for twview's own part of the work, so that it too ends only
// this document.
// `notice` is what a person is told of the document even when it converts.
std::string convert_into(const std::string &file, const std::string &target, const Options &o,
                         const std::shared_ptr<const twdoc::Filter> &filter,
                         const std::shared_ptr<const twdoc::CodePage> &code_page, std::string &notice) {
    try {
        OutputStream out(target);
        std::string why = convert(file, o, filter, code_page, out, notice);
        if (!why.empty()) {
            out.discard();
            return why;
        }
        if (const auto e = out.finish(); !e.empty())
            return target.empty() ? "cannot write standard output: " + e
                                  : "cannot write " + twtools::quote_name(target) + ": " + e;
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
        std::fprintf(stderr, "twview: %s\n", twtools::shown(e).c_str());
        return 1;
    }
    const std::string &dir = targets.directory;
    const std::string shown_dir = twtools::quote_name(dir);
    if (!dir.empty() && mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "twview: %s: cannot create the output directory: %s\n", shown_dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    struct stat st {};
    if (!dir.empty() && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        std::fprintf(stderr, "twview: %s: cannot create the output directory: %s\n", shown_dir.c_str(),
                     std::strerror(ENOTDIR));
        return 1;
    }
    refuse_conflicts(o, targets);

    unsigned jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = static_cast<unsigned>(std::min<size_t>(jobs, o.files.size()));
    std::vector<std::string> names;
    names.reserve(o.files.size());
    for (const std::string &file : o.files) names.push_back(twtools::quote_name(file));
    Reporter reporter(names, jobs, o.files.size() > 1 && isatty(STDERR_FILENO));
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
            reporter.started(i);
            std::string notice;
            const std::string why = convert_into(o.files[i], targets.paths[i], o, filter, code_page, notice);
            if (!notice.empty()) reporter.error(i, notice);
            if (!why.empty()) {
                failed[i] = 1;
                reporter.error(i, why);
            }
            reporter.done(i);
        }
    };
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
