// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "viewer.h"

#include <curses.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace twless {

namespace {

using Clock = std::chrono::steady_clock;

size_t glyph_length(unsigned char b) { return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1; }

size_t cells_of(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += glyph_length(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

// The first `cells` glyphs of s.
std::string_view first_cells(std::string_view s, size_t cells) {
    size_t i = 0;
    for (; i < s.size() && cells > 0; --cells) i += glyph_length(static_cast<unsigned char>(s[i]));
    return s.substr(0, std::min(i, s.size()));
}

int attributes(uint8_t look) {
    int a = A_NORMAL;
    if (look & kBold) a |= A_BOLD;
    if (look & kUnderline) a |= A_UNDERLINE;
    if (look & kItalic) a |= A_ITALIC;
    if (look & kRule) a |= A_DIM;
    return a;
}

bool is_control(const Key &k, char c) { return !k.function && k.code == static_cast<wint_t>(c & 0x1f); }

}  // namespace

// Lets a long operation be stopped by a key or SIGINT, and shows how far it
// has come once it has taken a moment.
class Interruptible final : public Progress {
public:
    Interruptible(Viewer &viewer, const char *what) : viewer_(viewer), what_(what) {}

    bool stop(double fraction) override {
        const auto now = Clock::now();
        if (now - checked_ < std::chrono::milliseconds(20)) return false;
        checked_ = now;
        if (const int sig = Terminal::signal()) {
            if (sig == SIGINT) Terminal::forget_interrupt();
            return true;  // other signals stay noted and end the program
        }
        Key k;
        while (viewer_.terminal_.key(0, k)) {
            if (k.function && k.code == KEY_RESIZE) {
                viewer_.resized_ = true;
                continue;
            }
            return true;
        }
        if (viewer_.terminal_.hung_up()) return true;
        if (now - began_ >= std::chrono::milliseconds(150) && now - drawn_ >= std::chrono::milliseconds(100)) {
            drawn_ = now;
            char line[160];
            std::snprintf(line, sizeof line, "%s %3d%%  (any key or Ctrl-C stops)", what_,
                          static_cast<int>(fraction * 100.0));
            viewer_.draw_status(line, "", false);
            refresh();
        }
        return false;
    }

private:
    Viewer &viewer_;
    const char *what_;
    const Clock::time_point began_ = Clock::now();
    Clock::time_point checked_ = began_, drawn_{};
};

Viewer::Viewer(Terminal &terminal, Pager &pager, std::string name, bool utf8, bool ignore_case)
    : terminal_(terminal), pager_(pager), name_(std::move(name)), utf8_(utf8), ignore_case_(ignore_case) {}

std::string Viewer::shown_text(std::string_view text) const {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t len = std::min(glyph_length(b), text.size() - i);
        if (b < 0x20 || b == 0x7F || (b >= 0x80 && !utf8_))
            out += '?';
        else
            out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

void Viewer::draw_row(size_t y, const Pager::Shown &shown) {
    Block &b = *shown.block;
    const Row &row = b.rows[shown.row];
    const std::string_view text = b.row_text(row);
    // The block's hits come in the order of its rows.
    static const std::vector<Hit> kNone;
    const std::vector<Hit> &all = pattern_ ? pattern_->hits(b) : kNone;
    const auto [first_hit, end_hit] = std::equal_range(
        all.begin(), all.end(), Hit{static_cast<uint32_t>(shown.row), 0, 0},
        [](const Hit &x, const Hit &y) { return x.row < y.row; });
    move(static_cast<int>(y), 0);
    size_t run = row.run, run_end = row.run + row.runs;
    uint8_t look = 0;
    int current = -1;
    size_t from = 0, i = 0;
    const auto flush = [&](size_t to) {
        if (to > from) addnstr(text.data() + from, static_cast<int>(to - from));
        from = to;
    };
    for (uint32_t cell = 0; cell < row.cells; ++cell) {
        while (run < run_end && b.runs[run].cell <= cell) look = b.runs[run++].look;
        bool hit = false;
        for (auto h = first_hit; h != end_hit && !hit; ++h) hit = cell >= h->from && cell < h->to;
        const int a = attributes(look) | (hit ? terminal_.palette().hit : 0);
        if (a != current) {
            flush(i);
            attrset(a);
            current = a;
        }
        i += std::min(glyph_length(static_cast<unsigned char>(text[i])), text.size() - i);
    }
    flush(text.size());
    attrset(A_NORMAL);
    if (row.cells < static_cast<size_t>(COLS)) clrtoeol();
}

void Viewer::draw_status(const std::string &left, const std::string &right, bool cursor_after_left) {
    const size_t cols = static_cast<size_t>(std::max(COLS, 1));
    const int y = std::max(LINES - 1, 0);
    const std::string l = shown_text(left), r = shown_text(right);
    const size_t rw = std::min(cells_of(r), cols);
    const size_t room = cols > rw + 1 ? cols - rw - 1 : 0;
    const std::string_view lv = first_cells(l, room);
    attrset(terminal_.palette().status);
    move(y, 0);
    addnstr(lv.data(), static_cast<int>(lv.size()));
    const size_t lw = cells_of(lv);
    for (size_t k = lw; k + rw < cols; ++k) addch(' ');
    const std::string_view rv = first_cells(r, rw);
    // The bottom right cell is written last, where curses cannot scroll.
    if (!rv.empty()) addnstr(rv.data(), static_cast<int>(rv.size()));
    attrset(A_NORMAL);
    if (cursor_after_left) move(y, static_cast<int>(std::min(lw, cols - 1)));
}

std::string Viewer::status_right() {
    const Block *top = pager_.top_block();
    std::string s;
    if (top) s = "page " + std::to_string(top->mark.page) + "  ";
    if (pager_.at_end())
        s += "(END)";
    else
        s += std::to_string(static_cast<int>(pager_.fraction() * 100.0)) + "%";
    return s + " ";
}

void Viewer::draw() {
    const Geometry g = pager_.geometry();
    const std::vector<Pager::Shown> shown = pager_.screen();
    for (size_t y = 0; y < g.rows; ++y) {
        if (y < shown.size()) {
            draw_row(y, shown[y]);
        } else {
            move(static_cast<int>(y), 0);
            attrset(A_DIM);
            addch('~');
            attrset(A_NORMAL);
            clrtoeol();
        }
    }
    std::string left = message_;
    if (left.empty()) {
        const Block *top = pager_.top_block();
        if (top && top->mark.running) {
            left = top->mark.running->header;
            const std::string &footer = top->mark.running->footer;
            if (!footer.empty()) left += (left.empty() ? "" : "  |  ") + footer;
        }
        if (left.empty()) left = name_;
    }
    curs_set(0);
    draw_status(" " + left, status_right(), false);
    refresh();
}

bool Viewer::prompt(char lead, std::string &text) {
    text.clear();
    curs_set(1);
    for (;;) {
        draw_status(std::string(1, lead) + text, "", true);
        refresh();
        Key k;
        if (!terminal_.key(-1, k)) {
            if (Terminal::signal() == SIGINT) {
                Terminal::forget_interrupt();
                curs_set(0);
                return false;
            }
            if (Terminal::signal() || terminal_.hung_up()) {
                curs_set(0);
                return false;
            }
            continue;
        }
        if (k.function && k.code == KEY_RESIZE) {
            resize();
            draw();
            curs_set(1);
            continue;
        }
        if ((!k.function && (k.code == '\r' || k.code == '\n')) || (k.function && k.code == KEY_ENTER)) {
            curs_set(0);
            return true;
        }
        if (!k.function && (k.code == 27 || is_control(k, 'G'))) {
            curs_set(0);
            return false;
        }
        if ((k.function && k.code == KEY_BACKSPACE) || (!k.function && (k.code == 127 || k.code == 8))) {
            if (text.empty()) {
                curs_set(0);
                return false;
            }
            size_t at = text.size() - 1;
            while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
            text.resize(at);
            continue;
        }
        if (is_control(k, 'U')) {
            text.clear();
            continue;
        }
        if (!k.function && k.code >= 0x20 && k.code != 0x7F) {
            char mb[MB_LEN_MAX];
            std::mbstate_t state{};
            const size_t n = std::wcrtomb(mb, static_cast<wchar_t>(k.code), &state);
            if (n != static_cast<size_t>(-1)) text.append(mb, n);
        }
    }
}

void Viewer::resize() {
    resized_ = false;
    pager_.resize(terminal_.geometry());
    clearok(stdscr, TRUE);
}

void Viewer::search(bool forward, bool including_top) {
    if (!pattern_) {
        message_ = "No previous pattern";
        return;
    }
    const size_t times = std::max<size_t>(count_, 1);
    for (size_t t = 0; t < times; ++t) {
        Interruptible progress(*this, forward ? "Searching forward" : "Searching back");
        const Pager::Outcome o = pager_.search(*pattern_, forward, including_top && t == 0, progress);
        if (o == Pager::Outcome::not_found) {
            message_ = "Pattern not found: " + pattern_->text();
            break;
        }
        if (o == Pager::Outcome::stopped) {
            message_ = "Search stopped";
            break;
        }
    }
    if (resized_) resize();
}

void Viewer::go_to_end() {
    Interruptible progress(*this, "Reading on to the end");
    if (pager_.end(progress) == Pager::Outcome::stopped) {
        message_ = "Stopped at " + std::to_string(static_cast<int>(pager_.fraction() * 100.0)) + "% of the document";
    }
    if (resized_) resize();
}

bool Viewer::command(const Key &k) {
    const bool fn = k.function;
    const wint_t c = k.code;
    const size_t page = pager_.geometry().rows;
    const size_t half = std::max<size_t>(page / 2, 1);
    const size_t n = count_;
    const auto or_ = [n](size_t d) { return n ? n : d; };
    if (escape_) {
        escape_ = false;
        if (!fn && c == 'v') {
            pager_.up(or_(page));
            return true;
        }
        if (!fn && c == '<') {
            pager_.home();
            return true;
        }
        if (!fn && c == '>') {
            go_to_end();
            return true;
        }
    }
    if (!fn && c == 'Z') {
        if (z_) return false;
        z_ = true;
        return true;
    }
    z_ = false;
    if (fn) {
        switch (c) {
            case KEY_NPAGE: pager_.down(or_(page)); break;
            case KEY_PPAGE: pager_.up(or_(page)); break;
            case KEY_DOWN:
            case KEY_ENTER: pager_.down(or_(1)); break;
            case KEY_UP: pager_.up(or_(1)); break;
            case KEY_HOME: pager_.home(); break;
            case KEY_END: go_to_end(); break;
            case KEY_RESIZE: resize(); break;
            default: break;
        }
        return true;
    }
    switch (c) {
        case 'q':
        case 'Q': return false;
        case ' ':
        case 'f':
        case 'z':
        case 0x06:  // ^F
        case 0x16:  // ^V
            pager_.down(or_(page));
            break;
        case 'b':
        case 'w':
        case 0x02:  // ^B
            pager_.up(or_(page));
            break;
        case 'j':
        case 'e':
        case '\r':
        case '\n':
        case 0x05:  // ^E
        case 0x0e:  // ^N
            pager_.down(or_(1));
            break;
        case 'k':
        case 'y':
        case 0x19:  // ^Y
        case 0x10:  // ^P
        case 0x0b:  // ^K
            pager_.up(or_(1));
            break;
        case 'd':
        case 0x04:  // ^D
            pager_.down(or_(half));
            break;
        case 'u':
        case 0x15:  // ^U
            pager_.up(or_(half));
            break;
        case 'g':
        case '<': pager_.home(); break;
        case 'G':
        case '>': go_to_end(); break;
        case '/':
        case '?': {
            const bool forward = c == '/';
            std::string text;
            if (!prompt(static_cast<char>(c), text)) break;
            if (!text.empty()) {
                std::string error;
                std::unique_ptr<Pattern> p = Pattern::compile(text, ignore_case_, ++generation_, error);
                if (!p) {
                    message_ = "Invalid pattern: " + error;
                    break;
                }
                pattern_ = std::move(p);
            }
            forward_ = forward;
            search(forward, true);
            break;
        }
        case 'n': search(forward_, false); break;
        case 'N': search(!forward_, false); break;
        case 'r':
        case 0x12:  // ^R
        case 0x0c:  // ^L
            clearok(stdscr, TRUE);
            break;
        case 'h':
        case 'H':
            message_ = "space f b j k d u  g G  /pattern ?pattern n N  q   (man twless)";
            break;
        case 27: escape_ = true; break;
        default: break;
    }
    return true;
}

int Viewer::run() {
    for (;;) {
        if (const int sig = Terminal::signal()) return sig;
        if (terminal_.hung_up()) return SIGHUP;
        draw();
        Terminal::started();
        Key k;
        if (!terminal_.key(-1, k)) continue;
        const bool digit = !k.function && k.code >= '0' && k.code <= '9';
        if (digit) {
            count_ = std::min<size_t>(count_ * 10 + (k.code - '0'), 1u << 30);
            continue;
        }
        message_.clear();
        if (!command(k)) return 0;
        if (!escape_) count_ = 0;
    }
}

}  // namespace twless
