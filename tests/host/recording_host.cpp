#include "recording_host.h"

namespace twtest {

namespace {

template <typename Fn>
SoRoutine as_routine(Fn fn) {
    return reinterpret_cast<SoRoutine>(fn);
}

}  // namespace

std::string line(const char *routine, std::initializer_list<long long> args) {
    std::string s = routine;
    for (long long a : args) {
        s += ' ';
        s += std::to_string(a);
    }
    return s;
}

std::vector<std::string> chars(const std::string &text) {
    std::vector<std::string> out;
    for (unsigned char c : text) out.push_back(line("SOOutChar", {c}));
    return out;
}

std::string RecordingHost::joined(const char *sep) const {
    std::string s;
    for (const auto &c : calls) {
        if (!s.empty()) s += sep;
        s += c;
    }
    return s;
}

void RecordingHost::attach(VwProc *proc) {
    VwSetSoRtn(SO_OUTCHAR, as_routine(&on_char), proc);
    VwSetSoRtn(SO_OUTCHARKIND, as_routine(&on_char_kind), proc);
    VwSetSoRtn(SO_OUTSPECIAL, as_routine(&on_special), proc);
    VwSetSoRtn(SO_OUTATTR, as_routine(&on_attr), proc);
    VwSetSoRtn(SO_OUTALIGN, as_routine(&on_align), proc);
    VwSetSoRtn(SO_OUTINDENTS, as_routine(&on_indents), proc);
    VwSetSoRtn(SO_OUTTABSBEGIN, as_routine(&on_tabs_begin), proc);
    VwSetSoRtn(SO_OUTTABSEND, as_routine(&on_tabs_end), proc);
    VwSetSoRtn(SO_OUTTABSTOP, as_routine(&on_tab_stop), proc);
    VwSetSoRtn(SO_OUTMARGINS, as_routine(&on_margins), proc);
    VwSetSoRtn(SO_OUTBREAK, as_routine(&on_break), proc);
    VwSetSoRtn(SO_OUTSECTIONSTART, as_routine(&on_section_start), proc);
    VwSetSoRtn(SO_OUTTYPESIZE, as_routine(&on_type_size), proc);
    VwSetSoRtn(SO_OUTSPACING, as_routine(&on_spacing), proc);
    VwSetUser(reinterpret_cast<intptr_t>(this), kUser2, proc);
}

RecordingHost *RecordingHost::self(intptr_t user1, intptr_t user2) {
    auto *h = reinterpret_cast<RecordingHost *>(user1);
    if (user2 != kUser2) ++h->bad_user_words;
    return h;
}

int32_t RecordingHost::on_char(int32_t c, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutChar", {c}));
    return 0;
}
int32_t RecordingHost::on_char_kind(int32_t c, int32_t k, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutCharKind", {c, k}));
    return 0;
}
int32_t RecordingHost::on_special(int32_t c, int32_t v, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutSpecial", {c, v}));
    return 0;
}
int32_t RecordingHost::on_attr(int32_t c, int32_t s, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutAttr", {c, s}));
    return 0;
}
int32_t RecordingHost::on_align(int32_t a, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutAlign", {a}));
    return 0;
}
int32_t RecordingHost::on_indents(int32_t l, int32_t r, int32_t f, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutIndents", {l, r, f}));
    return 0;
}
int32_t RecordingHost::on_tabs_begin(intptr_t u1, intptr_t u2) {
    self(u1, u2)->add("SOOutTabsBegin");
    return 0;
}
int32_t RecordingHost::on_tabs_end(intptr_t u1, intptr_t u2) {
    self(u1, u2)->add("SOOutTabsEnd");
    return 0;
}
int32_t RecordingHost::on_tab_stop(const TabStopRec *t, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutTabStop", {t->kind, t->align_char, t->reserved, t->position}));
    return 0;
}
int32_t RecordingHost::on_margins(int32_t l, int32_t r, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutMargins", {l, r}));
    return 0;
}
int32_t RecordingHost::on_break(int32_t kind, int32_t z, intptr_t u1, intptr_t u2) {
    RecordingHost *h = self(u1, u2);
    h->add(line("SOOutBreak", {kind, z}));
    if (kind == 2) h->saw_kind2 = true;
    if (kind != 1) return 0;
    const int n = h->kind1_breaks++;
    return h->break_answerer ? h->break_answerer(n) : h->break_answer;
}
int32_t RecordingHost::on_section_start(int32_t z, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutSectionStart", {z}));
    return 0;
}
int32_t RecordingHost::on_type_size(int32_t size, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutTypeSize", {static_cast<uint32_t>(size)}));
    return 0;
}
int32_t RecordingHost::on_spacing(int32_t a, int32_t b, int32_t c, int32_t d, intptr_t u1, intptr_t u2) {
    self(u1, u2)->add(line("SOOutSpacing", {a, b, c, d}));
    return 0;
}

Session::Session(const std::string &document, bool section)
    : Session(std::vector<uint8_t>(document.begin(), document.end()), section) {}

Session::Session(std::vector<uint8_t> document, bool section) : file(std::move(document)) {
    proc = VwAllocProc();
    VwLocalUp(file.handle(), &cf, proc);
    host.attach(proc);
    alignas(4) char info[64] = {};
    VwStreamOpen(0, 0, 0, reinterpret_cast<FileInfo *>(info), proc);
    if (section) VwStreamSection(0, proc);
}

Session::~Session() {
    VwStreamClose(0, 0);
    BlockFile *back = nullptr;
    if (cf) VwLocalDown(cf, &back, 0);
    VwFreeProc(proc);
}

int32_t Session::read_to_end(int limit) {
    int32_t r = 0;
    host.saw_kind2 = false;
    for (int i = 0; i < limit; ++i) {
        r = read();
        if (host.saw_kind2) break;
    }
    return r;
}

std::vector<uint8_t> Session::save() {
    uint16_t size = 0;
    VwGetInfo(&size, 1, 0);
    std::vector<uint8_t> block(size);
    VwStreamTell(cf, proc);
    VwGetData(block.data(), proc);
    return block;
}

void Session::restore(const std::vector<uint8_t> &block) {
    VwSetData(block.data(), proc);
    VwStreamSeek(cf, proc);
}

}  // namespace twtest
