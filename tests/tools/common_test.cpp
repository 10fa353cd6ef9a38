// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// What twview and twless share: the one way a file's name reaches the
// terminal.
#include <gtest/gtest.h>

#include <string>

#include "program.h"

namespace {

// Plain names, spaces and all, as they are; a control character, a C1
// control or a byte that is no UTF-8 makes the whole name quoted as ls
// quotes it, in a form the shell reads back as the name.
TEST(QuoteName, ControlCharactersNeverReachTheTerminal) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"letter.tw", "letter.tw"},
        {"my letters/Brief 1.tw", "my letters/Brief 1.tw"},
        {"caf\xc3\xa9.tw", "caf\xc3\xa9.tw"},
        {"it's.tw", "it's.tw"},
        {"", ""},
        {"e\x1b]0;owned\x07.tw", "'e'$'\\033'']0;owned'$'\\a''.tw'"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\t", "$'\\t'"},
        {"it's\r", "'it'\\''s'$'\\r'"},
        {"del\x7f", "'del'$'\\177'"},
        {"c1\xc2\x9b[2J", "'c1'$'\\302\\233''[2J'"},
        {"raw\x9b", "'raw'$'\\233'"},
        {"cut\xc3", "'cut'$'\\303'"},
        {"over\xc0\xaf", "'over'$'\\300\\257'"},
        {"\xef\xbf\xbd ok\x01", "'\xef\xbf\xbd ok'$'\\001'"},
    };
    for (const auto &c : cases) EXPECT_EQ(twtools::quote_name(c.name), c.shown) << c.name;
}

}  // namespace
