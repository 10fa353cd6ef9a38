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

// Characters of UTF-8 text, as columns of a terminal.
size_t columns(const std::string &s) {
    size_t n = 0;
    for (const unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string first_columns(const std::string &s, size_t n) {
    size_t at = 0;
    for (size_t seen = 0; at < s.size(); ++at)
        if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && seen++ == n) break;
    return s.substr(0, at);
}

// Messages and the progress line share standard error. The progress line
// names the files being converted, as many as the terminal's width holds.
class Reporter {
public:
    Reporter(size_t total, bool progress) : total_(total), progress_(progress) {}

    void error(const std::string &line) {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
        std::fprintf(stderr, "twview: %s\n", line.c_str());
        show_progress();
    }
    void started(size_t i) {
        std::lock_guard<std::mutex> lock(mutex_);
        running_.push_back(i);
        clear_progress();
        show_progress();
    }
    void done(size_t i) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        running_.erase(std::find(running_.begin(), running_.end(), i));
        clear_progress();
        show_progress();
    }
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
    }
    // The names shown for the files, quoted for the terminal.
    std::vector<std::string> names;

private:
    void clear_progress() {
        if (progress_ && shown_) std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
    void show_progress() {
        if (!progress_ || running_.empty()) return;
        // Built by appending: GCC's restrict check takes some concatenations
        // of temporaries for overlapping copies.
        std::string line = "[";
        line.append(std::to_string(done_)).append("/").append(std::to_string(total_)).append("]");
        struct winsize ws {};
        const size_t width = ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
        const auto more = [](size_t n) { return std::string(" (+").append(std::to_string(n)).append(")"); };
        // Each name while the line holds it and the count of those left out.
        for (size_t k = 0; k < running_.size(); ++k) {
            std::string with = line;
            with.append(" ").append(names[running_[k]]);
            const size_t left = running_.size() - k - 1;
            if (k > 0 && columns(with) + (left ? more(left).size() : 0) >= width) {
                line.append(more(left + 1));
                break;
            }
            line = std::move(with);
        }
        if (columns(line) >= width) line = first_columns(line, width - 1);  // one name wider than the line
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        shown_ = true;
    }

    std::mutex mutex_;
    size_t total_, done_ = 0;
    bool progress_, shown_ = false;
    std::vector<size_t> running_;  // in the order they began
};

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

    Reporter reporter(o.files.size(), o.files.size() > 1 && isatty(STDERR_FILENO));
    for (const std::string &file : o.files) reporter.names.push_back(twtools::quote_name(file));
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
            const std::string &target = targets.paths[i];
            reporter.started(i);
            OutputStream out(target);
            std::string notice;
            std::string why = convert(file, o, filter, code_page, out, notice);
            if (!notice.empty()) reporter.error(reporter.names[i] + ": " + notice);
            if (why.empty()) {
                if (const auto e = out.finish(); !e.empty())
                    why = target.empty() ? "cannot write standard output: " + e
                                         : "cannot write " + twtools::quote_name(target) + ": " + e;
            } else {
                out.discard();
            }
            if (!why.empty()) {
                failed[i] = 1;
                reporter.error(reporter.names[i] + ": " + why);
            }
            reporter.done(i);
        }
    };
    unsigned jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = static_cast<unsigned>(std::min<size_t>(jobs, o.files.size()));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(worker);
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
