// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "recording_host.h"

namespace twtest {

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
    // Reading the text as unsigned char keeps bytes from 128 up positive, so byte 0xE9 becomes
    // "SOOutChar 233" and not a negative number.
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

void RecordingHost::attach(VwProc *proc) { twdoc::protocol::register_routines(&VwSetSoRtn, &VwSetUser, proc, *this); }

int32_t RecordingHost::add(SoRtnId id, std::initializer_list<long long> args) {
    calls.push_back(line(twdoc::protocol::routine_name(id), args));
    return 0;
}

// The trace line is added whatever the kind. Only a paragraph break gets a configurable answer and
// moves the counter on: the first one passes 0 to break_answerer, the second 1. An end-of-text
// break sets the flag that read_to_end stops on and returns 0.
int32_t RecordingHost::out_break(int32_t kind, int32_t z) {
    add(SO_OUTBREAK, {kind, z});
    if (kind == SO_BREAK_END_OF_TEXT) saw_kind2 = true;
    if (kind != SO_BREAK_PARAGRAPH) return 0;
    const int n = kind1_breaks++;
    return break_answerer ? break_answerer(n) : break_answer;
}

const twdoc::protocol::EntryPoints &linked_filter() {
    static const twdoc::protocol::EntryPoints f = twdoc::protocol::linked(&VwGetRtns);
    return f;
}

Session::Session(const std::string &document, bool section)
    : Session(std::vector<uint8_t>(document.begin(), document.end()), section) {}

// instance takes the handle of file, so file has to be declared before it in the class.
// Destruction runs in reverse order, so instance goes first, while host and file still exist.
Session::Session(std::vector<uint8_t> document, bool section)
    : file(std::move(document)), instance(linked_filter(), file.handle()) {
    proc = instance.proc();
    cf = instance.char_file();
    // The routines must be registered before open, because opening with a section already sends
    // SOOutSectionStart.
    host.attach(proc);
    instance.open(section);
}

int32_t Session::read_to_end(int limit) {
    int32_t r = 0;
    // Cleared so that an end of text seen earlier does not end this run after a single read.
    host.saw_kind2 = false;
    for (int i = 0; i < limit; ++i) {
        r = read();
        if (host.saw_kind2) break;
    }
    return r;
}

std::vector<uint8_t> Session::save() {
    const auto block = instance.save();
    return std::vector<uint8_t>(block.begin(), block.end());
}

void Session::restore(const std::vector<uint8_t> &block) { instance.restore(block.data()); }

}  // namespace twtest
