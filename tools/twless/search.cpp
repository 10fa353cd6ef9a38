// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "search.h"

#include <pthread.h>
#include <regex.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cwchar>
#include <cwctype>
#include <thread>

namespace twless {

namespace {

size_t glyph_length(unsigned char b) { return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1; }

bool has_capital(const std::string &text) {
    std::mbstate_t state{};
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        wchar_t w;
        const size_t n = std::mbrtowc(&w, p, static_cast<size_t>(end - p), &state);
        if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            if (std::isupper(static_cast<unsigned char>(*p))) return true;
            ++p;
            state = {};
            continue;
        }
        if (std::iswupper(static_cast<wint_t>(w))) return true;
        p += n;
    }
    return false;
}

// A row's text as the search sees it: leading and trailing blanks left out,
// a run of blanks one blank. Calls `glyph(cell, bytes)` for each glyph kept
// (a kept blank stands for the first blank of its run).
template <class F>
void walk_row(std::string_view text, F &&glyph) {
    uint32_t cell = 0;
    bool pending = false;
    uint32_t blank_cell = 0;
    for (size_t i = 0; i < text.size(); ++cell) {
        const size_t len = std::min(glyph_length(static_cast<unsigned char>(text[i])), text.size() - i);
        if (text[i] == ' ') {
            if (!pending) blank_cell = cell;
            pending = true;
        } else {
            if (pending && cell > 0 && blank_cell > 0) glyph(blank_cell, std::string_view(" "));
            // A leading run is no gap.
            pending = false;
            glyph(cell, text.substr(i, len));
        }
        i += len;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The matching thread

namespace {

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// With one processor, a thread that spins keeps the other from running.
bool spinning_pays() {
    static const bool pays = std::thread::hardware_concurrency() > 1;
    return pays;
}

}  // namespace

// A thread that finds every match of one pattern in a text, with its own
// compile of the pattern (regexec holds a lock of a compiled pattern while
// it runs, so one left running must have a compile nobody else uses).
class Pattern::Worker {
public:
    struct Match {
        size_t from, to;
    };

    // False with the reason in `error` when the pattern does not compile.
    bool compile(const std::string &text, int flags, std::string &error) {
        const int rc = regcomp(&shared_->regex, text.c_str(), flags);
        if (rc != 0) {
            char buf[256];
            regerror(rc, &shared_->regex, buf, sizeof buf);
            error = buf;
            return false;
        }
        shared_->compiled = true;
        return true;
    }

    ~Worker() {
        if (!started_) return;
        int idle = kIdle;
        if (shared_->state.compare_exchange_strong(idle, kQuit)) shared_->state.notify_one();
    }

    // Every non-empty match in `text`, none overlapping, left to right.
    // False when `progress` stopped the wait: the thread is left to finish
    // on its own, and this worker must not be used again.
    bool run(std::string text, bool notbol, bool noteol, std::vector<Match> &out, Progress &progress) {
        Shared &sh = *shared_;
        if (!started_) start();
        sh.text = std::move(text);
        sh.notbol = notbol;
        sh.noteol = noteol;
        sh.matches.clear();
        sh.state.store(kReady, std::memory_order_release);
        sh.state.notify_one();
        const bool spin = spinning_pays();
        for (unsigned spins = 0;; ++spins) {
            if (sh.state.load(std::memory_order_acquire) == kDone) {
                out = std::move(sh.matches);
                sh.state.store(kIdle, std::memory_order_release);
                return true;
            }
            if (spin && spins < 20000) {
                relax();
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (progress.stop(-1)) {
                int ready = kReady;
                if (sh.state.compare_exchange_strong(ready, kLeft)) return false;
            }
        }
    }

private:
    enum State : int { kIdle, kReady, kDone, kQuit, kLeft };

    struct Shared {
        regex_t regex{};
        bool compiled = false;
        std::atomic<int> state{kIdle};
        std::string text;
        bool notbol = false, noteol = false;
        std::vector<Match> matches;
        ~Shared() {
            if (compiled) regfree(&regex);
        }
    };

    void start() {
        // The thread takes no signals: they go to the one that waits for keys.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        std::thread(serve, shared_).detach();
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        started_ = true;
    }

    static void serve(std::shared_ptr<Shared> shared) {
        Shared &sh = *shared;
        const bool spin = spinning_pays();
        for (;;) {
            int v = sh.state.load(std::memory_order_acquire);
            for (unsigned spins = 0; v == kIdle || v == kDone; v = sh.state.load(std::memory_order_acquire)) {
                if (spin && ++spins < 4000) {
                    relax();
                } else {
                    sh.state.wait(v, std::memory_order_acquire);
                    spins = 0;
                }
            }
            if (v != kReady) return;  // quit, or left behind
            match(sh);
            int ready = kReady;
            if (!sh.state.compare_exchange_strong(ready, kDone, std::memory_order_acq_rel)) return;
        }
    }

    static void match(Shared &sh) {
        const std::string &text = sh.text;
        size_t at = 0;
        while (at < text.size()) {
            regmatch_t m;
            // A slice of a paragraph is neither its beginning nor its end.
            const int flags = (at > 0 || sh.notbol ? REG_NOTBOL : 0) | (sh.noteol ? REG_NOTEOL : 0);
            if (regexec(&sh.regex, text.c_str() + at, 1, &m, flags) != 0) break;
            const size_t from = at + static_cast<size_t>(m.rm_so), to = at + static_cast<size_t>(m.rm_eo);
            if (to == from) {  // an empty match shows nothing: look on after it
                at = from + glyph_length(static_cast<unsigned char>(text[from]));
                continue;
            }
            sh.matches.push_back(Match{from, to});
            at = to;
        }
    }

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool started_ = false;
};

// ---------------------------------------------------------------------------
// Patterns

Pattern::Pattern(std::string text, int flags, uint64_t generation)
    : text_(std::move(text)), flags_(flags), generation_(generation) {
    // No character an extended expression gives a meaning, and either case
    // only for ASCII, where folding is a byte's.
    literal_ = !text_.empty() && text_.find_first_of(".[]()*+?{}|^$\\") == std::string::npos;
    if (literal_ && (flags_ & REG_ICASE)) {
        for (const char c : text_) literal_ = literal_ && static_cast<unsigned char>(c) < 0x80;
        for (char &c : folded_ = text_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
}

size_t Pattern::find_literal(std::string_view flat, size_t from) const {
    if (!(flags_ & REG_ICASE)) return flat.find(text_, from);
    const size_t n = folded_.size();
    for (size_t at = from; at + n <= flat.size(); ++at) {
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(flat[at + k])) == folded_[k]) ++k;
        if (k == n) return at;
    }
    return std::string_view::npos;
}

std::unique_ptr<Pattern> Pattern::compile(const std::string &text, Case c, uint64_t generation, std::string &error) {
    int flags = REG_EXTENDED;
    if (c == Case::ignore || (c == Case::smart && !has_capital(text))) flags |= REG_ICASE;
    std::unique_ptr<Pattern> p(new Pattern(text, flags, generation));
    auto worker = std::make_unique<Worker>();
    if (!worker->compile(text, flags, error)) return nullptr;
    p->worker_ = std::move(worker);
    return p;
}

Pattern::~Pattern() = default;

const std::vector<Hit> &Pattern::hits(Block &block) const {
    NoStop never;
    if (block.hits_for != generation_) find(block, never);
    return block.hits;
}

const std::vector<Hit> *Pattern::hits(Block &block, Progress &progress) const {
    if (block.hits_for != generation_ && !find(block, progress)) return nullptr;
    return &block.hits;
}

bool Pattern::find(Block &block, Progress &progress) const {
    block.hits.clear();
    // The paragraph's text on one line; where each row's part begins.
    std::string flat;
    std::vector<uint32_t> starts(block.rows.size(), 0);
    for (size_t r = 0; r < block.rows.size(); ++r) {
        const Row &row = block.rows[r];
        if (row.frame) {
            starts[r] = static_cast<uint32_t>(flat.size());
            continue;
        }
        if (!flat.empty() && flat.back() != ' ') flat += ' ';
        starts[r] = static_cast<uint32_t>(flat.size());
        walk_row(block.row_text(row), [&](uint32_t, std::string_view g) { flat += g; });
    }
    if (flat.empty()) {
        block.hits_for = generation_;
        return true;
    }
    std::vector<Worker::Match> matches;
    if (literal_) {
        // A word or phrase, as most searches are: found here at once, each
        // occurrence left to right as regexec would.
        for (size_t at = 0; (at = find_literal(flat, at)) != std::string::npos; at += text_.size())
            matches.push_back(Worker::Match{at, at + text_.size()});
    } else {
        if (!worker_) {
            auto worker = std::make_unique<Worker>();
            std::string ignored;
            if (!worker->compile(text_, flags_, ignored)) return false;  // it compiled before
            worker_ = std::move(worker);
        }
        // A slice of a paragraph is neither its beginning nor its end.
        if (!worker_->run(std::move(flat), block.first > 0, !block.last, matches, progress)) {
            worker_.reset();
            stopped_once_ = true;
            return false;
        }
    }
    // The cell a byte of `flat` stands for; past a row's part, its end.
    const auto cell_of = [&](size_t at, uint32_t &row) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), static_cast<uint32_t>(at));
        row = static_cast<uint32_t>(std::max<ptrdiff_t>(it - starts.begin() - 1, 0));
        while (block.rows[row].frame && row + 1 < block.rows.size()) ++row;
        const Row &rw = block.rows[row];
        size_t pos = starts[row];
        uint32_t found = rw.cells;
        bool done = false;
        walk_row(block.row_text(rw), [&](uint32_t cell, std::string_view g) {
            if (done) return;
            if (at < pos + g.size()) {
                found = cell;
                done = true;
            }
            pos += g.size();
        });
        return found;
    };
    for (const Worker::Match &m : matches) {
        uint32_t r0 = 0, r1 = 0;
        const uint32_t c0 = cell_of(m.from, r0);
        const uint32_t c1 = cell_of(m.to - 1, r1) + 1;
        for (uint32_t r = r0; r <= r1; ++r) {
            if (block.rows[r].frame) continue;
            const uint32_t a = r == r0 ? c0 : 0;
            const uint32_t b = r == r1 ? std::min(c1, block.rows[r].cells) : block.rows[r].cells;
            if (b > a) block.hits.push_back(Hit{r, a, b});
        }
    }
    block.hits_for = generation_;
    return true;
}

}  // namespace twless
