// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "conversion.h"

namespace twview {

namespace {

// The part after the last slash: "docs/a.tw" gives "a.tw", a path without a slash comes back
// whole, and one ending in a slash gives "".
std::string base_name(const std::string &path) {
    if (path == "-") return "standard input";
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string convert(const std::string &path, const Options &options,
                    const std::shared_ptr<const twdoc::Filter> &filter,
                    const std::shared_ptr<const twdoc::CodePage> &code_page, OutputStream &out, std::string &notice) {
    // Cleared before anything can throw, so a string reused from an earlier call never keeps that
    // document's notice.
    notice.clear();
    try {
        auto source = path == "-" ? twdoc::Source::descriptor(0) : twdoc::Source::file(path);
        const twdoc::Document doc =
            twdoc::Document::open(std::move(source), path, {filter, code_page, options.force, options.mend});
        if (doc.mended()) notice = std::string(twdoc::mended_notice()) + " (twview --no-mend reads it as it is)";
        // Has to come before doc.convert() writes anything, since this is how `out` learns which
        // file it must not overwrite.
        if (const auto id = doc.file_id()) out.protect(*id);
        twdoc::ConvertOptions co;
        co.show_commands = options.show_commands;
        co.keep_tabs = options.tabs == TabMode::keep;
        co.markdown_headers = options.markdown_headers;
        co.font = options.font;
        co.memory_limit = options.memory_limit;
        co.paper = options.paper;
        co.title = base_name(path);
        co.break_answer = options.break_answer;
        doc.convert(options.format, out, co);
        return {};
    } catch (const twdoc::NotADocumentError &e) {
        // Only this failure gets the --force hint; other twdoc errors return their bare reason
        // below, and exceptions of unrelated types pass on to the caller.
        return e.reason() + " (twview --force converts it anyway)";
    } catch (const twdoc::Error &e) {
        return e.reason();
    }
}

}  // namespace twview
