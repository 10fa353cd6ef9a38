// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
// Loading libtwfilter: dlopen, then only the table that VwGetRtns fills.
#include <dlfcn.h>
#include <unistd.h>

#include <twfilter/document.hpp>
#include <twfilter/host/protocol.hpp>

namespace twdoc {

Error::Error(std::string file, std::string reason)
    : std::runtime_error(file.empty() ? reason : file + ": " + reason), file_(std::move(file)), reason_(std::move(reason)) {}

Filter::Filter() : entry_(std::make_unique<protocol::EntryPoints>()) {}

Filter::~Filter() {
    if (handle_) dlclose(handle_);
}

void Filter::take(VwGetRtnsFn get_rtns) {
    const auto missing = entry_->take(get_rtns);
    if (missing.name)
        throw Error(path_, std::string("the filter library lacks the entry point ") + missing.name + " (slot " +
                               std::to_string(missing.slot) + " of VwGetRtns)");
}

std::shared_ptr<const Filter> Filter::load(const std::string &path) {
    std::shared_ptr<Filter> f(new Filter());
    dlerror();
    f->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!f->handle_) {
        const char *why = dlerror();
        throw Error(path, std::string("cannot load the filter library: ") + (why ? why : "unknown reason"));
    }
    f->path_ = path;
    auto get_rtns = reinterpret_cast<VwGetRtnsFn>(dlsym(f->handle_, "VwGetRtns"));
    if (!get_rtns) throw Error(path, "the filter library lacks the entry point VwGetRtns");
    f->take(get_rtns);
    return f;
}

std::shared_ptr<const Filter> Filter::find() {
    const std::string name = TWDOC_FILTER_NAME;
    // Beside this library: where an installed tree and the build tree keep it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&Filter::find), &info) && info.dli_fname) {
        std::string self = info.dli_fname;
        const auto slash = self.rfind('/');
        if (slash != std::string::npos) {
            const std::string beside = self.substr(0, slash + 1) + name;
            if (access(beside.c_str(), F_OK) == 0) return load(beside);
        }
    }
    return load(name);
}

std::shared_ptr<const Filter> Filter::linked(VwGetRtnsFn get_rtns) {
    std::shared_ptr<Filter> f(new Filter());
    f->take(get_rtns);
    return f;
}

std::string Filter::identity() const {
    if (!entry_->get_info) return {};
    char date[64] = {}, time[64] = {};
    entry_->get_info(date, VWINFO_BUILD_DATE, 0);
    entry_->get_info(time, VWINFO_BUILD_TIME, 0);
    date[sizeof date - 1] = time[sizeof time - 1] = '\0';
    return std::string("built ") + date + " " + time;
}

}  // namespace twdoc
