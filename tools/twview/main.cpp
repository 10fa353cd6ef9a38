// twview: converts TotalWord documents to text, HTML or a trace of the
// filter's output calls, loading libtwfilter as any host would.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "code_page.h"
#include "conversion.h"
#include "filter_library.h"
#include "options.h"
#include "output_stream.h"

namespace {

using namespace twview;

// Messages and the progress line share standard error.
class Reporter {
public:
    Reporter(size_t total, bool progress) : total_(total), progress_(progress) {}

    void error(const std::string &line) {
        std::lock_guard<std::mutex> lock(mutex_);
        clear_progress();
        std::fprintf(stderr, "twview: %s\n", line.c_str());
        show_progress();
    }
    void done(const std::string &file) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        last_ = file;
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
        std::fprintf(stderr, "[%zu/%zu] %s", done_, total_, last_.c_str());
        std::fflush(stderr);
        shown_ = true;
    }

    std::mutex mutex_;
    size_t total_, done_ = 0;
    bool progress_, shown_ = false;
    std::string last_;
};

std::string output_name(const std::string &input, Format format) {
    std::string base = input == "-" ? std::string("stdin") : input.substr(input.rfind('/') + 1);
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    return base + "." + extension(format);
}

bool is_directory(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int run(const Options &o) {
    const auto code_page = CodePage::open(o.encoding);
    if (!code_page) {
        std::fprintf(stderr, "twview: unknown encoding %s (see iconv -l)\n", o.encoding.c_str());
        return 2;
    }

    // Where each document goes: "" is standard output.
    std::vector<std::string> targets(o.files.size());
    std::string output_dir;  // to be created once the library has loaded
    if (!o.output) {
        if (o.files.size() > 1) {
            std::fprintf(stderr, "twview: several FILEs need -o DIR\n%s", usage_text());
            return 2;
        }
    } else if (o.files.size() > 1 || is_directory(*o.output) || o.output->back() == '/') {
        const std::string &dir = *o.output;
        output_dir = dir;
        for (size_t i = 0; i < o.files.size(); ++i)
            targets[i] = dir + (dir.back() == '/' ? "" : "/") + output_name(o.files[i], o.format);
    } else {
        targets[0] = *o.output;
    }

    FilterLibrary library;
    std::string error;
    if (!library.load(o.filter ? &*o.filter : nullptr, error)) {
        std::fprintf(stderr, "twview: %s\n", error.c_str());
        return 1;
    }
    if (!output_dir.empty() && !is_directory(output_dir) && mkdir(output_dir.c_str(), 0777) != 0) {
        std::fprintf(stderr, "twview: %s: cannot create the output directory: %s\n", output_dir.c_str(),
                     std::strerror(errno));
        return 1;
    }

    Reporter reporter(o.files.size(), o.files.size() > 1 && isatty(STDERR_FILENO));
    std::vector<char> failed(o.files.size(), 0);
    // Two inputs with one output name: the later one is refused, not merged.
    std::map<std::string, size_t> claimed;
    for (size_t i = 0; i < o.files.size(); ++i) {
        if (targets[i].empty()) continue;
        auto [it, fresh] = claimed.emplace(targets[i], i);
        if (!fresh) {
            reporter.error(o.files[i] + ": its output " + targets[i] + " would overwrite that of " +
                           o.files[it->second]);
            failed[i] = 1;
        }
    }

    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < o.files.size();) {
            if (failed[i]) continue;
            const std::string &file = o.files[i];
            OutputStream out(targets[i]);
            std::string why = convert(file, o, library.entry(), *code_page, out);
            if (why.empty()) {
                if (const auto e = out.finish(); !e.empty())
                    why = targets[i].empty() ? "cannot write standard output: " + e
                                             : "cannot write " + targets[i] + ": " + e;
            } else {
                out.discard();
            }
            if (!why.empty()) {
                failed[i] = 1;
                reporter.error(file + ": " + why);
            }
            reporter.done(file);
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
    if (!options) {
        std::fprintf(stderr, "twview: %s\n%s", error.c_str(), usage_text());
        return 2;
    }
    if (options->help) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("twview %s\n", TWVIEW_VERSION);
        FilterLibrary library;
        if (library.load(options->filter ? &*options->filter : nullptr, error))
            std::printf("filter %s, %s\n", library.path().c_str(), library.identity().c_str());
        else
            std::printf("filter not loadable: %s\n", error.c_str());
        return 0;
    }
    return run(*options);
}
