// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Opening the stream, the section start, and saving and restoring positions.
#include <cstring>

#include "tw/so_out.h"
#include "tw/reader.h"
#include "tw/vs_tw.h"

extern "C" {

int32_t VwStreamOpen(intptr_t, intptr_t, intptr_t, FileInfo *info, VwProc *proc) {
    info->type_code = VwTwOverlayId[0].type_code;
    info->second = 1;
    std::memcpy(info->name, VwTwOverlayId[0].name, std::strlen(VwTwOverlayId[0].name) + 1);

    TwData &d = proc->data;
    std::memset(&d.save, 0, sizeof d.save);  // padding included: a save block is fully defined
    TwSave &s = d.save;
    s.layout_num = 1;
    s.right_edge = 9360;
    s.align = SO_ALIGN_LEFT;
    s.line_height = 240;
    s.spacing = 120;
    s.first_read = 1;
    d.index_built = 0;
    d.init_table = TwInit;
    d.layout_base = 0;
    for (int16_t &t : d.tab_list) t = -1;
    d.first_indent = 0;
    twf::forget_file(proc);
    return 0;
}

int32_t VwStreamSection(intptr_t, VwProc *proc) {
    twf::out::section_start(proc);
    return 0;
}

int32_t VwStreamTell(CharFile *charFile, VwProc *proc) {
    proc->data.save.seek_pos = VwCharTell(charFile);
    return 0;
}

int32_t VwStreamSeek(CharFile *charFile, VwProc *proc) {
    TwData &d = proc->data;
    if (!d.init_table) return 0;  // never opened: nothing to position
    // Before the first read the index is built by that read; until then
    // there is nothing to check the layout against.
    if (d.index_built || !d.save.first_read) {
        twf::ensure_index(charFile, proc);
        twf::window_check(charFile, proc);
    }
    twf::seek_to(charFile, d.save.seek_pos);
    return 0;
}

void VwGetData(void *saveBlock, VwProc *proc) { std::memcpy(saveBlock, &proc->data.save, sizeof(TwSave)); }

void VwSetData(const void *saveBlock, VwProc *proc) { std::memcpy(&proc->data.save, saveBlock, sizeof(TwSave)); }

}  // extern "C"
