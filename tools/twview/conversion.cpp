#include "conversion.h"

#include "document.h"
#include "host_driver.h"
#include "input_file.h"
#include "html_format.h"
#include "text_format.h"
#include "trace_format.h"

namespace twview {

namespace {

std::string base_name(const std::string &path) {
    if (path == "-") return "standard input";
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string convert(const std::string &path, const Options &options, const FilterEntryPoints &filter,
                    const CodePage &code_page, OutputStream &out) {
    InputFile input;
    if (std::string why = input.open(path); !why.empty()) return why;
    HostBlockFile &file = input.file();

    DriveSettings settings;
    settings.break_answer = options.break_answer;
    // The filter ends the text within a read per byte and two more.
    settings.max_reads = input.size() + 2;
    DriveResult run;
    if (options.format == Format::trace) {
        // The trace records the reads that were made, the bound included.
        TraceFormat trace(out);
        run = drive(filter, file, trace, settings);
    } else {
        auto finish = [&](DocumentBuilder &builder) {
            if (!run.ended && run.error.empty())
                run.error = "no end of the text after " + std::to_string(settings.max_reads) + " reads";
            if (run.error.empty()) builder.finish();
        };
        if (options.format == Format::html) {
            HtmlFormat html(out, base_name(path), options.show_commands);
            DocumentBuilder builder(code_page, html);
            run = drive(filter, file, builder, settings);
            finish(builder);
            if (run.error.empty()) html.finish();
        } else {
            TextFormat text(out, options.show_commands, options.tabs);
            DocumentBuilder builder(code_page, text);
            run = drive(filter, file, builder, settings);
            finish(builder);
            if (run.error.empty()) run.error = text.error();
        }
    }
    return run.error;
}

}  // namespace twview
