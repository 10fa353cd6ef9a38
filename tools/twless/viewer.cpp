// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "viewer.h"

#include <curses.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cwchar>

#include "help.h"

namespace twless {

namespace {

using Clock = std::chrono::steady_clock;

// Length in bytes of the glyph whose first byte is b, from the high bits of a UTF-8 lead byte:
// 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. A stray continuation byte counts as 1, so a walk
// always moves on. The answer can reach past the end of a cut-off string, so callers clamp it.
size_t glyph_length(unsigned char b) { return b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1; }

// Each glyph counts as one cell, whatever its width in bytes, which is also how each_cell and
// first_cells count.
size_t cells_of(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += glyph_length(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

// The first `cells` glyphs of s.
std::string_view first_cells(std::string_view s, size_t cells) {
    // A cut-off sequence at the end can take i past the size, hence the min before substr's
    // length.
    size_t i = 0;
    for (; i < s.size() && cells > 0; --cells) i += glyph_length(static_cast<unsigned char>(s[i]));
    return s.substr(0, std::min(i, s.size()));
}

// Looks are bits and may be combined; a rule and dim text both come out as A_DIM.
int attributes(uint8_t look) {
    int a = A_NORMAL;
    if (look & kBold) a |= A_BOLD;
    if (look & kUnderline) a |= A_UNDERLINE;
    if (look & kItalic) a |= A_ITALIC;
    if (look & (kRule | kDim)) a |= A_DIM;
    return a;
}

// Control characters are the letter's low five bits: 'G' is 0x47, and 0x47 & 0x1f is 7. Function
// keys are ruled out first, since their codes are numbered separately.
bool is_control(const Key &k, char c) { return !k.function && k.code == static_cast<wint_t>(c & 0x1f); }

// The cells of a row from `left` on, at most `cols` of them, each with its
// glyph and look; the page rule from its start however the screen is
// scrolled.
template <class F>
void each_cell(const Block &b, const Row &row, size_t left, size_t cols, F &&f) {
    if (row.rule) left = 0;
    const std::string_view text = b.row_text(row);
    // The runs must be in order of their cells: the index only moves forward, and the last run
    // that starts at or before a cell gives its look.
    size_t run = row.run;
    const size_t run_end = row.run + row.runs;
    uint8_t look = 0;
    size_t i = 0;
    // Starts at cell 0 even when scrolled, because the byte offset and the look at `left` depend
    // on what comes before. With left 10 and cols 80, cells 0 to 9 are only stepped over and 10 to
    // 89 go to f, numbered from the row's start and not the screen's.
    for (uint32_t cell = 0; cell < row.cells && cell < left + cols && i < text.size(); ++cell) {
        while (run < run_end && b.runs[run].cell <= cell) look = b.runs[run++].look;
        const size_t len = std::min(glyph_length(static_cast<unsigned char>(text[i])), text.size() - i);
        if (cell >= left) f(cell, text.substr(i, len), look);
        i += len;
    }
}

// The row that begins a paragraph's text, which -N numbers.
bool numbered(const Block &b, size_t r) {
    // A frame row never carries a number. Another row does when a frame row is right above it; a
    // block's top row has none above, so b.first decides.
    if (b.rows[r].frame) return false;
    return r > 0 ? b.rows[r - 1].frame : b.first == 0;
}

// Rows without a number get blanks of the same width, so that the text stays aligned. The ordinal
// counts from 0 and is shown from 1.
std::string number_margin(const Block &b, size_t r) {
    if (!numbered(b, r) || b.mark.end) return std::string(kNumberColumns, ' ');
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*llu ", static_cast<int>(kNumberColumns - 1),
                  static_cast<unsigned long long>(b.mark.ordinal + 1));
    return buf;
}

// Cuts rather than rounds, so 0.999 shows as 99% and 100% appears only for the whole.
std::string percent(double fraction) { return std::to_string(static_cast<int>(fraction * 100.0)) + "%"; }

// A key as the help names it.
std::string key_name(const Key &k) {
    if (k.function) {
        const char *n = keyname(static_cast<int>(k.code));
        return n ? n : "?";
    }
    // Adding '@' (0x40) turns a control code back into its letter: 7 becomes Ctrl-G, and Escape,
    // 27, becomes Ctrl-[.
    if (k.code < 0x20) return std::string("Ctrl-") + static_cast<char>(k.code + '@');
    if (k.code == 0x7F) return "Delete";
    char mb[MB_LEN_MAX];
    std::mbstate_t state{};
    // wcrtomb returns -1 for a character that the locale cannot encode; such a key is named "?".
    const size_t n = std::wcrtomb(mb, static_cast<wchar_t>(k.code), &state);
    return n == static_cast<size_t>(-1) ? "?" : std::string(mb, n);
}

// Index into the viewer's marks: a to z give 0 to 25, A to Z give 26 to 51. Any other key gives
// -1, which callers must test before they index.
int mark_index(const Key &k) {
    if (k.function) return -1;
    if (k.code >= 'a' && k.code <= 'z') return static_cast<int>(k.code - 'a');
    if (k.code >= 'A' && k.code <= 'Z') return 26 + static_cast<int>(k.code - 'A');
    return -1;
}

}  // namespace

// The visible rows as plain text, without looks or the status line. Trailing blanks are dropped,
// so a row with nothing but a blank margin becomes an empty string.
std::vector<std::string> screen_lines(Pager &pager, size_t left, bool numbers, bool utf8) {
    (void)utf8;  // the rows hold only what the terminal shows
    std::vector<std::string> out;
    const size_t cols = pager.geometry().cols;
    for (const Pager::Shown &s : pager.screen()) {
        std::string line = numbers ? number_margin(*s.block, s.row) : std::string();
        each_cell(*s.block, s.block->rows[s.row], left, cols,
                  [&](uint32_t, std::string_view glyph, uint8_t) { line += glyph; });
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(std::move(line));
    }
    return out;
}

// Lets a long operation be stopped by a key or SIGINT, and shows how far it
// has come once it has taken a moment.
class Interruptible final : public Progress {
public:
    // Only the pointer `what` is kept, so the text must outlive this object; the callers pass
    // literals.
    Interruptible(Viewer &viewer, const char *what) : viewer_(viewer), what_(what) {}

    // The long operation calls this again and again and gives up when it returns true. A negative
    // fraction means no news, and the last known one stays.
    bool stop(double fraction) override {
        if (fraction >= 0) fraction_ = fraction;
        const auto now = Clock::now();
        // Polls the terminal at most once in 20 ms, to keep frequent calls cheap. As checked_
        // starts at began_, an operation shorter than that never touches the terminal.
        if (now - checked_ < std::chrono::milliseconds(20)) return false;
        checked_ = now;
        // A SIGINT is used up by stopping the operation. Were it left noted, run() would find it
        // on its next round and end the program.
        if (const int sig = Terminal::signal()) {
            if (sig == SIGINT) Terminal::forget_interrupt();
            return true;  // other signals stay noted and end the program
        }
        Key k;
        // A timeout of 0 takes only keys that are already waiting. A resize is just noted, since
        // the pager is in the middle of its work; the method that started the operation calls
        // resize() afterwards. Any other key stops the operation and is swallowed, not run as a
        // command.
        while (viewer_.terminal_.key(0, k)) {
            if (k.function && k.code == KEY_RESIZE) {
                viewer_.resized_ = true;
                continue;
            }
            return true;
        }
        if (viewer_.terminal_.hung_up()) return true;
        // Nothing is shown for the first 150 ms, so quick operations do not flicker; after that
        // the line is redrawn at most every 100 ms.
        if (now - began_ >= std::chrono::milliseconds(150) && now - drawn_ >= std::chrono::milliseconds(100)) {
            drawn_ = now;
            char line[160];
            std::snprintf(line, sizeof line, "%s %3d%%  (any key or Ctrl-C stops)", what_,
                          static_cast<int>(fraction_ * 100.0));
            viewer_.draw_status(line, "", false);
            refresh();
        }
        return false;
    }

private:
    Viewer &viewer_;
    const char *what_;
    double fraction_ = 0;
    // Must be declared before checked_, which is initialised from it.
    const Clock::time_point began_ = Clock::now();
    Clock::time_point checked_ = began_, drawn_{};
};

Viewer::Viewer(Terminal &terminal, Files &files, size_t first, const Options &options, bool utf8)
    : terminal_(terminal),
      files_(files),
      file_(first),
      session_(nullptr),
      utf8_(utf8),
      case_(options.search_case),
      chop_(options.chop),
      numbers_(options.numbers) {
    // text_geometry() reads chop_, so the open waits for the body, when the options have been
    // taken over. The error and notice texts are not used here.
    std::string error, notice;
    session_ = files_.open(first, text_geometry(), error, notice);  // open already: only resized
}

// The room left for text once the margin is taken off, never less than one column: a margin of 8
// leaves 72 of 80 columns, and 1 of 5.
Geometry Viewer::text_geometry() const {
    Geometry g = terminal_.geometry();
    g.cols = g.cols > margin() ? g.cols - margin() : 1;
    g.chop = chop_;
    return g;
}

// Makes names, patterns and messages fit for the status line: control characters, and characters
// beyond ASCII when the terminal is not UTF-8, each become one "?". "a<Tab>b" turns into "a?b". A
// multibyte character gives a single "?", so the cell count stays the same.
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

// ---------------------------------------------------------------------------
// Drawing

void Viewer::draw_row(size_t y, const Pager::Shown &shown) {
    Block &b = *shown.block;
    const Row &row = b.rows[shown.row];
    move(static_cast<int>(y), 0);
    if (numbers_) addstr(number_margin(b, shown.row).c_str());
    // The block's hits come in the order of its rows.
    const std::vector<Hit> *all = nullptr;
    // Finding a block's hits can take long, so it can be stopped, which gives null. Highlighting
    // is then switched off, or each further row and redraw would start the same wait again. draw()
    // reads message_ after the rows, so the notice appears in the same drawing.
    if (pattern_ && highlight_) {
        Interruptible progress(*this, "Highlighting");
        all = pattern_->hits(b, progress);
        if (!all) {
            highlight_ = false;
            message_ = "Highlighting stopped";
        }
    }
    static const std::vector<Hit> kNone;
    if (!all) all = &kNone;
    // The comparison looks at the row alone, so the probe's zero columns do not matter. The result
    // is this row's hits, or an empty range.
    const auto range = std::equal_range(all->begin(), all->end(), Hit{static_cast<uint32_t>(shown.row), 0, 0},
                                        [](const Hit &x, const Hit &y) { return x.row < y.row; });
    const auto first_hit = range.first, end_hit = range.second;
    std::string pending;
    int current = A_NORMAL;
    size_t drawn = 0;
    // Writes the glyphs gathered so far in the look they share. Neighbouring cells of one look
    // thus go out in one call, and each change of look must flush before `current` changes.
    const auto flush = [&] {
        if (pending.empty()) return;
        attrset(current);
        addnstr(pending.data(), static_cast<int>(pending.size()));
        pending.clear();
    };
    const size_t cols = pager().geometry().cols;
    each_cell(b, row, left_, cols, [&](uint32_t cell, std::string_view glyph, uint8_t look) {
        bool hit = false;
        // A hit covers from `from` up to but not including `to`: 3 to 6 marks cells 3, 4 and 5.
        // Cells count from the row's start, so sideways scrolling needs no correction.
        for (auto h = first_hit; h != end_hit && !hit; ++h) hit = cell >= h->from && cell < h->to;
        const int a = attributes(look) | (hit ? terminal_.palette().hit : 0);
        if (a != current) {
            flush();
            current = a;
        }
        pending.append(glyph);
        ++drawn;
    });
    // The last run has no change of look after it to write it out.
    flush();
    attrset(A_NORMAL);
    // After a full row curses has already moved the cursor to the next line, and clearing there
    // would hit the wrong row.
    if (drawn + margin() < static_cast<size_t>(COLS)) clrtoeol();
}

void Viewer::draw_status(const std::string &left, const std::string &right, bool cursor_after_left) {
    const size_t cols = static_cast<size_t>(std::max(COLS, 1));
    const int y = std::max(LINES - 1, 0);
    const std::string l = shown_text(left), r = shown_text(right);
    const size_t rw = std::min(cells_of(r), cols);
    // The right text has precedence; the left one is cut to what remains, less one blank between
    // them. With 80 columns and 20 cells on the right, the left gets 59.
    const size_t room = cols > rw + 1 ? cols - rw - 1 : 0;
    const std::string_view lv = first_cells(l, room);
    attrset(terminal_.palette().status);
    move(y, 0);
    addnstr(lv.data(), static_cast<int>(lv.size()));
    const size_t lw = cells_of(lv);
    // Blanks carry the status look across the gap and push the right text to the edge: with lw 10,
    // rw 20 and 80 columns they fill columns 10 to 59.
    for (size_t k = lw; k + rw < cols; ++k) addch(' ');
    const std::string_view rv = first_cells(r, rw);
    // The bottom right cell is written last, where curses cannot scroll.
    if (!rv.empty()) addnstr(rv.data(), static_cast<int>(rv.size()));
    attrset(A_NORMAL);
    // Puts the cursor behind the typed text for prompt(), held to the last column when the text
    // fills the line.
    if (cursor_after_left) move(y, static_cast<int>(std::min(lw, cols - 1)));
}

std::string Viewer::file_label() const {
    std::string s = shown_name(files_.name(file_));
    if (files_.count() > 1) s += " (file " + std::to_string(file_ + 1) + " of " + std::to_string(files_.count()) + ")";
    return s;
}

std::string Viewer::status_right() {
    const Block *top = pager().top_block();
    std::string s;
    if (files_.count() > 1) {
        // The name, when the running texts have the left of the line.
        const std::string number = "file " + std::to_string(file_ + 1) + " of " + std::to_string(files_.count());
        if (top && top->mark.running && !(top->mark.running->header.empty() && top->mark.running->footer.empty())) {
            const std::string name = shown_name(files_.name(file_));
            // Without a slash find_last_of returns npos, and npos + 1 is 0, so the whole name is
            // kept.
            s = name.substr(name.find_last_of('/') + 1) + " (" + number + ")  ";
        } else {
            s = number + "  ";
        }
    }
    if (top) s += "page " + std::to_string(top->mark.page) + "  ";
    if (pager().at_end())
        s += "(END)";
    else
        s += percent(pager().fraction());
    return s + " ";
}

void Viewer::draw_help() {
    const size_t rows = static_cast<size_t>(std::max(LINES - 1, 1));
    const std::vector<std::string> lines = help_lines(static_cast<size_t>(std::max(COLS, 1)));
    // The one place where help_top_ gets its upper bound: help_key may push it far beyond the end.
    // With 50 lines and 23 rows the top stops at 27. It is done at each drawing because the number
    // of lines and rows follows the screen's size.
    help_top_ = std::min(help_top_, lines.size() > rows ? lines.size() - rows : 0);
    for (size_t y = 0; y < rows; ++y) {
        move(static_cast<int>(y), 0);
        if (help_top_ + y < lines.size()) addstr(lines[help_top_ + y].c_str());
        clrtoeol();
    }
    const bool end = help_top_ + rows >= lines.size();
    curs_set(0);
    // The percentage is for the last line shown, not the first: top 0 with 25 rows of 50 lines
    // says 50%.
    draw_status(" Keys of twless: Space and b page, q leaves",
                end ? "(END) " : percent(static_cast<double>(help_top_ + rows) / static_cast<double>(lines.size())) + " ",
                false);
    refresh();
}

void Viewer::draw() {
    if (help_) {
        draw_help();
        return;
    }
    const Geometry g = pager().geometry();
    const std::vector<Pager::Shown> shown = pager().screen();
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
    // The left of the line goes to the first of these that has text: a message, the page's running
    // header and footer, the file's name.
    std::string left = message_;
    if (left.empty()) {
        const Block *top = pager().top_block();
        if (top && top->mark.running) {
            left = top->mark.running->header;
            const std::string &footer = top->mark.running->footer;
            if (!footer.empty()) left += (left.empty() ? "" : "  |  ") + footer;
        }
        if (left.empty()) left = shown_name(files_.name(file_));
    }
    curs_set(0);
    // A message has the line to itself.
    draw_status(" " + left, message_.empty() ? status_right() : "", false);
    refresh();
}

std::vector<std::string> Viewer::lines() { return screen_lines(pager(), left_, numbers_, utf8_); }

// Reads a line of text on the status line. True means Enter, possibly with empty text; false means
// it was given up. It has its own key loop, so nothing typed here reaches command().
bool Viewer::prompt(const std::string &lead, std::string &text) {
    text.clear();
    curs_set(1);
    for (;;) {
        draw_status(lead + text, "", true);
        refresh();
        Key k;
        if (!terminal_.key(-1, k)) {
            // Ctrl-C leaves only the prompt, so it is forgotten here. The other signals stay
            // noted, and run() ends the program by them after the prompt returns.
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
            // draw() paints its own status line and hides the cursor, so the cursor is turned on
            // again and the next round puts the prompt back.
            resize();
            draw();
            curs_set(1);
            continue;
        }
        // Enter may arrive as either character or as a curses key code.
        if ((!k.function && (k.code == '\r' || k.code == '\n')) || (k.function && k.code == KEY_ENTER)) {
            curs_set(0);
            return true;
        }
        if (!k.function && (k.code == 27 || is_control(k, 'G'))) {
            curs_set(0);
            return false;
        }
        if ((k.function && k.code == KEY_BACKSPACE) || (!k.function && (k.code == 127 || k.code == 8))) {
            // Backspace with nothing left to delete gives up the prompt.
            if (text.empty()) {
                curs_set(0);
                return false;
            }
            // Steps back over UTF-8 continuation bytes (10xxxxxx) to delete a whole character: in
            // the bytes 61 C3 A9, `at` goes from 2 to 1, and only 61 stays.
            size_t at = text.size() - 1;
            while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
            text.resize(at);
            continue;
        }
        if (is_control(k, 'U')) {
            text.clear();
            continue;
        }
        // Keys that have no meaning here are ignored, and so is a character that the locale cannot
        // encode.
        if (!k.function && k.code >= 0x20 && k.code != 0x7F) {
            char mb[MB_LEN_MAX];
            std::mbstate_t state{};
            const size_t n = std::wcrtomb(mb, static_cast<wchar_t>(k.code), &state);
            if (n != static_cast<size_t>(-1)) text.append(mb, n);
        }
    }
}

// Lays the text out anew for the present geometry. This is needed after a change of the terminal's
// size, and also when chopping or the number margin changes the room for text. clearok makes the
// next refresh repaint the whole screen.
void Viewer::resize() {
    resized_ = false;
    pager().resize(text_geometry());
    clearok(stdscr, TRUE);
}

// ---------------------------------------------------------------------------
// Searching and jumping

void Viewer::search(bool forward, bool including_top) {
    if (!pattern_) {
        message_ = "No previous pattern";
        return;
    }
    const std::optional<Spot> from = here();
    // A count repeats the search. Only the first round may match at the top itself; if later ones
    // could, they would find the same place again.
    const size_t times = std::max<size_t>(count_, 1);
    bool moved = false;
    for (size_t t = 0; t < times; ++t) {
        Interruptible progress(*this, forward ? "Searching forward" : "Searching back");
        const Pager::Outcome o = pager().search(*pattern_, forward, including_top && t == 0, progress);
        if (o == Pager::Outcome::not_found) {
            message_ = "Pattern not found: " + pattern_->text();
            break;
        }
        if (o == Pager::Outcome::stopped) {
            message_ = "Search stopped";
            if (pattern_->stopped_once()) {
                // What took so long would take as long to highlight.
                highlight_ = false;
                message_ += "; its matches are not highlighted";
            }
            break;
        }
        moved = true;
    }
    // Recorded even if a later round failed: when a count of 3 finds two matches, the view has
    // moved and the way back must lead to where it began.
    if (moved) {
        jumped_from(from);
        // A hit beyond the chopped screen's edge comes into view.
        const std::vector<Pager::Shown> shown = pager().screen();
        Interruptible progress(*this, "Highlighting");
        // Only chopped lines can be scrolled sideways, so folded ones need no look at the hits.
        const std::vector<Hit> *hits =
            chop_ && !shown.empty() && highlight_ ? pattern_->hits(*shown.front().block, progress) : nullptr;
        if (hits) {
            const size_t cols = pager().geometry().cols;
            for (const Hit &h : *hits) {
                if (h.row != shown.front().row) continue;
                // Scrolls to a multiple of half the screen's width, which puts the hit's start in
                // the left half: with 80 columns, a hit at cell 130 gives 130 - 130 % 40 = 120 and
                // shows at column 10. A hit that starts within view leaves left_ alone.
                if (h.from < left_ || h.from >= left_ + cols) left_ = h.from - h.from % std::max<size_t>(cols / 2, 1);
                break;
            }
        }
    }
    // Catches up on a resize that came during the search, when the pager could not be laid out
    // anew.
    if (resized_) resize();
}

std::optional<Viewer::Spot> Viewer::here() {
    const std::optional<Pager::Place> p = pager().place();
    if (!p) return std::nullopt;
    return Spot{file_, *p};
}

// Without a place the earlier jump is kept. Callers must take here() before they move, or the way
// back would lead to the new place.
void Viewer::jumped_from(std::optional<Spot> spot) {
    if (spot) last_jump_ = std::move(spot);
}

void Viewer::go_to_end() {
    const std::optional<Spot> from = here();
    Interruptible progress(*this, "Reading on to the end");
    if (pager().end(progress) == Pager::Outcome::stopped) message_ = "Stopped at " + percent(pager().fraction()) + " of the document";
    jumped_from(from);
    if (resized_) resize();
}

void Viewer::go_to(bool page, uint64_t n) {
    const std::optional<Spot> from = here();
    Interruptible progress(*this, page ? "Reading on to the page" : "Reading on to the paragraph");
    // Pages are passed on counting from 1, paragraphs from 0. For a paragraph n must be at least
    // 1, as n - 1 would wrap around; the callers come here only with a count. The page is capped
    // before it is narrowed to 32 bits.
    const Pager::Outcome o =
        page ? pager().to_page(static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX)), progress)
             : pager().to_paragraph(n - 1, progress);
    if (o == Pager::Outcome::stopped) message_ = "Stopped at " + percent(pager().fraction()) + " of the document";
    jumped_from(from);
    if (resized_) resize();
    // The jump is recorded and a pending resize applied before this return, so both happen
    // whatever the outcome.
    if (o != Pager::Outcome::not_found) return;
    if (!page) {
        const std::optional<uint64_t> all = pager().paragraphs();
        message_ = "No paragraph " + std::to_string(n) + ": the document has " + std::to_string(all ? *all : 0);
    } else {
        const std::optional<uint32_t> all = pager().pages();
        message_ = "No page " + std::to_string(n) + ": the document has " + std::to_string(all ? *all : 1) +
                   (all && *all == 1 ? " page" : " pages");
    }
}

void Viewer::go_to_paragraph(size_t n) { go_to(false, n); }

void Viewer::go_to_page(size_t page) { go_to(true, page); }

void Viewer::go_to_fraction(size_t percent_of) {
    const std::optional<Spot> from = here();
    Interruptible progress(*this, "Reading on");
    // A percentage above 100 counts as 100. With no count the key passes 0, the document's
    // beginning.
    const double f = static_cast<double>(std::min<size_t>(percent_of, 100)) / 100.0;
    if (pager().to_fraction(f, progress) == Pager::Outcome::stopped)
        message_ = "Stopped at " + percent(pager().fraction()) + " of the document";
    jumped_from(from);
    if (resized_) resize();
}

void Viewer::go_to_spot(const Spot &spot) {
    // A place has meaning only within its file, so the file comes first. If it cannot be opened,
    // the view stays, with switch_file's message.
    if (spot.file != file_ && !switch_file(spot.file)) return;
    pager().show(spot.place);
}

// ---------------------------------------------------------------------------
// Files, options, information

bool Viewer::switch_file(size_t k) {
    std::string error, notice;
    // file_ and session_ change together, and only after the open has succeeded, so on failure the
    // viewer goes on with the file it had.
    Session *s = files_.open(k, text_geometry(), error, notice);
    if (!s) {
        message_ = error;
        return false;
    }
    file_ = k;
    session_ = s;
    left_ = 0;
    message_ = notice.empty() ? file_label() : notice;
    return true;
}

void Viewer::examine() {
    std::string name;
    if (!prompt("Examine: ", name) || name.empty()) return;
    const std::optional<Spot> from = here();
    // The new file pushes the later ones up by one, so marks and the last jump from `at` on must
    // follow: with at 2, a mark in file 2 now belongs to file 3.
    const size_t at = files_.insert(file_, name);
    for (auto &m : marks_)
        if (m && m->file >= at) ++m->file;
    if (last_jump_ && last_jump_->file >= at) ++last_jump_->file;
    if (!switch_file(at)) {
        // Undoes the insertion. No mark can point at `at` itself after the shift above, so only
        // the greater ones come down again: 3 becomes 2.
        files_.remove(at);
        for (auto &m : marks_)
            if (m && m->file > at) --m->file;
        if (last_jump_ && last_jump_->file > at) --last_jump_->file;
        return;
    }
    jumped_from(from);
}

void Viewer::info() {
    std::string s;
    if (const Block *top = pager().top_block()) {
        const std::optional<uint32_t> pages = pager().pages();
        const std::optional<uint64_t> paragraphs = pager().paragraphs();
        s = "page " + std::to_string(top->mark.page);
        if (pages) s += " of " + std::to_string(*pages);
        uint64_t n = top->mark.ordinal + 1;
        // Keeps the number within the total: an ordinal of 10 in a document of 10 paragraphs would
        // otherwise read as paragraph 11. Totals are shown only when the pager gives them.
        if (paragraphs) n = std::min(n, *paragraphs);
        s += ", paragraph " + std::to_string(n);
        if (paragraphs) s += " of " + std::to_string(*paragraphs);
        s += ", ";
    }
    message_ = s + percent(pager().at_end() ? 1.0 : pager().fraction()) + " of " + file_label();
}

// S and N change the room for text and need a new layout. The case options only set case_, which
// is read when a pattern is compiled, so the present pattern keeps its matching.
void Viewer::toggle(wint_t letter) {
    switch (letter) {
        case 'S':
            chop_ = !chop_;
            left_ = 0;
            resize();
            message_ = chop_ ? "Long lines chopped (-S)" : "Long lines folded";
            break;
        case 'N':
            numbers_ = !numbers_;
            resize();
            message_ = numbers_ ? "Paragraph numbers (-N)" : "No paragraph numbers";
            break;
        case 'i':
            case_ = case_ == Case::smart ? Case::exact : Case::smart;
            message_ = case_ == Case::smart ? "Searches ignore case unless the pattern has a capital (-i)"
                                            : "Searches match case";
            break;
        case 'I':
            case_ = case_ == Case::ignore ? Case::exact : Case::ignore;
            message_ = case_ == Case::ignore ? "Searches ignore case (-I)" : "Searches match case";
            break;
        default:
            beep();
            message_ = "No option -" + key_name(Key{false, letter}) + " here: -S, -N, -i or -I";
            break;
    }
}

void Viewer::scroll_sideways(long by) {
    if (!chop_) {
        message_ = "Lines are folded: -S chops them, and then Left and Right scroll";
        return;
    }
    // Worked out in signed numbers so that going left of the start gives 0 and does not wrap: 10
    // with -40 is -30, clamped to 0.
    const long to = static_cast<long>(left_) + by;
    left_ = static_cast<size_t>(std::clamp<long>(to, 0, static_cast<long>(kChopCells) - 1));
}

void Viewer::unknown(const Key &key) {
    beep();
    message_ = "Unknown key " + key_name(key) + ": h shows the keys";
}

// ---------------------------------------------------------------------------
// Keys

bool Viewer::help_key(const Key &k) {
    // The result is always true, because q closes only the help here and not the program.
    const size_t page = static_cast<size_t>(std::max(LINES - 1, 1));
    const wint_t c = k.code;
    if (k.function) {
        switch (c) {
            case KEY_NPAGE: help_top_ += page; break;
            // Takes off at most what is there, as help_top_ is unsigned and would wrap below 0.
            case KEY_PPAGE: help_top_ -= std::min(help_top_, page); break;
            case KEY_DOWN:
            case KEY_ENTER: ++help_top_; break;
            case KEY_UP: help_top_ -= std::min<size_t>(help_top_, 1); break;
            case KEY_HOME: help_top_ = 0; break;
            // A value beyond any end, which draw_help brings down to the last screenful. Half the
            // maximum leaves room to add to it without overflow.
            case KEY_END: help_top_ = SIZE_MAX / 2; break;
            case KEY_RESIZE: resize(); break;
            default: break;
        }
        return true;
    }
    switch (c) {
        case ' ': case 'f': case 'z': case 0x06: case 0x16: help_top_ += page; break;
        case 'b': case 'w': case 0x02: help_top_ -= std::min(help_top_, page); break;
        case 'j': case 'e': case '\r': case '\n': ++help_top_; break;
        case 'k': case 'y': help_top_ -= std::min<size_t>(help_top_, 1); break;
        case 'g': case '<': help_top_ = 0; break;
        case 'G': case '>': help_top_ = SIZE_MAX / 2; break;
        case 'q': case 'Q': case 'h': case 'H': case 27: help_ = false; break;
        default: break;
    }
    return true;
}

// Runs the second key of a two-key command. command() has already cleared prefix_, so passing a
// key back to it cannot come here again at once. count_ still holds the number typed before the
// prefix. False ends the program.
bool Viewer::prefixed(Prefix prefix, const Key &k) {
    const bool fn = k.function;
    const wint_t c = k.code;
    const size_t page = pager().geometry().rows;
    const size_t n = count_;
    const size_t half_cols = std::max<size_t>(pager().geometry().cols / 2, 1);
    switch (prefix) {
        case Prefix::none: break;
        case Prefix::z:
            if (!fn && c == 'Z') return false;
            // Z followed by anything but another Z is dropped, and the key does its usual work.
            return command(k);
        case Prefix::escape:
            if (fn) return command(k);
            switch (c) {
                case 'v': pager().up(n ? n : page); return true;
                // home() does not record the jump, so it is done here first; go_to_paragraph
                // records its own.
                case '<': n ? go_to_paragraph(n) : (jumped_from(here()), pager().home()); return true;
                case '>': n ? go_to_paragraph(n) : go_to_end(); return true;
                case ')': scroll_sideways(static_cast<long>(n ? n : half_cols)); return true;
                case '(': scroll_sideways(-static_cast<long>(n ? n : half_cols)); return true;
                case '{': left_ = 0; return true;
                default: unknown(Key{false, 27}); return true;
            }
        case Prefix::colon:
            if (fn) {
                unknown(k);
                return true;
            }
            switch (c) {
                case 'n': {
                    const size_t to = file_ + std::max<size_t>(n, 1);
                    // A count that leads past the last file is refused, not cut down to it.
                    if (to >= files_.count()) {
                        message_ = "No next file";
                        return true;
                    }
                    const std::optional<Spot> from = here();
                    if (switch_file(to)) jumped_from(from);
                    return true;
                }
                case 'p': {
                    const size_t back = std::max<size_t>(n, 1);
                    // Tested before the subtraction below, which would wrap around for an unsigned
                    // file_.
                    if (back > file_) {
                        message_ = "No previous file";
                        return true;
                    }
                    const std::optional<Spot> from = here();
                    if (switch_file(file_ - back)) jumped_from(from);
                    return true;
                }
                case 'x': {
                    // Files are counted from 1 here, and a number too large means the last: 9 with
                    // three files gives index 2. No count means the first file.
                    const size_t to = n ? std::min(n, files_.count()) - 1 : 0;
                    const std::optional<Spot> from = here();
                    if (switch_file(to)) jumped_from(from);
                    return true;
                }
                case 'e': examine(); return true;
                case 'f': info(); return true;
                case 'q': case 'Q': return false;
                default: unknown(k); return true;
            }
        case Prefix::mark: {
            const int m = mark_index(k);
            if (m < 0) {
                beep();
                message_ = "A mark is a letter";
                return true;
            }
            // When there is no place to remember, here() is empty and the mark becomes unset.
            marks_[static_cast<size_t>(m)] = here();
            return true;
        }
        case Prefix::go_mark: {
            if (!fn && c == '\'') {
                if (!last_jump_) {
                    message_ = "No jump to go back from";
                    return true;
                }
                // The target is copied before last_jump_ takes the present place. The two swap in
                // this way, so repeating the command goes back and forth.
                const Spot to = *last_jump_;
                last_jump_ = here();
                go_to_spot(to);
                return true;
            }
            if (!fn && c == '^') {
                jumped_from(here());
                pager().home();
                return true;
            }
            if (!fn && c == '$') {
                go_to_end();
                return true;
            }
            const int m = mark_index(k);
            if (m < 0 || !marks_[static_cast<size_t>(m)]) {
                beep();
                message_ = m < 0 ? "A mark is a letter" : "Mark " + key_name(k) + " is not set";
                return true;
            }
            const Spot to = *marks_[static_cast<size_t>(m)];
            jumped_from(here());
            go_to_spot(to);
            return true;
        }
        case Prefix::option:
            if (fn) {
                unknown(k);
                return true;
            }
            toggle(c);
            return true;
    }
    return true;
}

bool Viewer::command(const Key &k) {
    if (help_) return help_key(k);
    // A prefix holds for one key only, so it is cleared before that key is handled.
    const Prefix prefix = prefix_;
    prefix_ = Prefix::none;
    if (prefix != Prefix::none) return prefixed(prefix, k);
    const bool fn = k.function;
    const wint_t c = k.code;
    const size_t page = pager().geometry().rows;
    const size_t half = std::max<size_t>(page / 2, 1);
    const size_t half_cols = std::max<size_t>(pager().geometry().cols / 2, 1);
    const size_t n = count_;
    // A count of 0 stands for no count, and the command's own default applies.
    const auto or_ = [n](size_t d) { return n ? n : d; };
    const auto home = [&] {
        if (n) {
            go_to_paragraph(n);
            return;
        }
        jumped_from(here());
        pager().home();
    };
    const auto end = [&] { n ? go_to_paragraph(n) : go_to_end(); };
    if (fn) {
        switch (c) {
            case KEY_NPAGE: pager().down(or_(page)); break;
            case KEY_PPAGE: pager().up(or_(page)); break;
            case KEY_DOWN:
            case KEY_ENTER: pager().down(or_(1)); break;
            case KEY_UP: pager().up(or_(1)); break;
            case KEY_HOME: home(); break;
            case KEY_END: end(); break;
            case KEY_RIGHT: scroll_sideways(static_cast<long>(or_(half_cols))); break;
            case KEY_LEFT: scroll_sideways(-static_cast<long>(or_(half_cols))); break;
            case KEY_RESIZE: resize(); break;
            default: unknown(k); break;
        }
        return true;
    }
    switch (c) {
        case 'q':
        case 'Q': return false;
        case 'Z': prefix_ = Prefix::z; break;
        case ' ':
        case 'f':
        case 'z':
        case 0x06:  // ^F
        case 0x16:  // ^V
            pager().down(or_(page));
            break;
        case 'b':
        case 'w':
        case 0x02:  // ^B
            pager().up(or_(page));
            break;
        case 'j':
        case 'e':
        case '\r':
        case '\n':
        case 0x05:  // ^E
        case 0x0e:  // ^N
            pager().down(or_(1));
            break;
        case 'k':
        case 'y':
        case 0x19:  // ^Y
        case 0x10:  // ^P
        case 0x0b:  // ^K
            pager().up(or_(1));
            break;
        case 'd':
        case 0x04:  // ^D
            pager().down(or_(half));
            break;
        case 'u':
        case 0x15:  // ^U
            pager().up(or_(half));
            break;
        case 'g':
        case '<': home(); break;
        case 'G':
        case '>': end(); break;
        case '%':
        case 'p': go_to_fraction(n); break;
        case 'P': go_to_page(std::max<size_t>(n, 1)); break;
        case '/':
        case '?': {
            const bool forward = c == '/';
            std::string text;
            // A prompt that is given up leaves the pattern, the direction and the view as they
            // were.
            if (!prompt(std::string(1, static_cast<char>(c)), text)) break;
            // Empty text repeats the last pattern, in the direction just asked for.
            if (!text.empty()) {
                std::string error;
                std::unique_ptr<Pattern> p = Pattern::compile(text, case_, ++generation_, error);
                // The new pattern replaces the old only once it has compiled; after an error the
                // old one still serves n and N, in the old direction.
                if (!p) {
                    message_ = "Invalid pattern: " + error;
                    break;
                }
                pattern_ = std::move(p);
                // Highlighting may have been switched off by a stopped search or drawing; a new
                // pattern gets a fresh try.
                highlight_ = true;
            }
            forward_ = forward;
            search(forward, true);
            break;
        }
        case 'n': search(forward_, false); break;
        // Searches the other way for this once; forward_ stays, so a following n keeps the first
        // direction.
        case 'N': search(!forward_, false); break;
        case 'm':
            // The message shows that a second key is awaited; run() clears it when that key comes.
            prefix_ = Prefix::mark;
            message_ = "mark: ";
            break;
        case '\'':
            prefix_ = Prefix::go_mark;
            message_ = "go to mark: ";
            break;
        case ':':
            prefix_ = Prefix::colon;
            message_ = ":";
            break;
        case '-':
            prefix_ = Prefix::option;
            message_ = "-";
            break;
        case '=':
        case 0x07:  // ^G
            info();
            break;
        case 'r':
        case 0x12:  // ^R
        case 0x0c:  // ^L
            clearok(stdscr, TRUE);
            break;
        case 'h':
        case 'H':
            help_ = true;
            help_top_ = 0;
            break;
        case 27: prefix_ = Prefix::escape; break;
        default: unknown(k); break;
    }
    return true;
}

int Viewer::run() {
    for (;;) {
        // Looked at before each wait, so a signal that made key() return false ends the loop here.
        // The result is the signal to end by, or 0 for a normal end.
        if (const int sig = Terminal::signal()) return sig;
        if (terminal_.hung_up()) return SIGHUP;
        draw();
        Terminal::started();
        Key k;
        if (!terminal_.key(-1, k)) continue;
        // In the help and after a prefix a digit is an ordinary key, not part of a count.
        const bool digit = !help_ && prefix_ == Prefix::none && !k.function && k.code >= '0' && k.code <= '9';
        if (digit) {
            // Builds the count digit by digit, 1 then 2 giving 12, and caps it so that holding a
            // digit down cannot overflow it.
            count_ = std::min<size_t>(count_ * 10 + (k.code - '0'), 1u << 30);
            continue;
        }
        // Cleared before the command runs, so that the command's own message stays until the next
        // key that is not a digit of a count.
        message_.clear();
        if (!command(k)) return 0;
        // The count outlives a prefix key: in "3:n" the colon leaves it at 3 for the n, and it is
        // reset after that.
        if (prefix_ == Prefix::none) count_ = 0;
    }
}

}  // namespace twless
