// SPDX-FileCopyrightText: 2026 The twfilter developers
// SPDX-License-Identifier: MIT
#include "temporaries.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace twview::temporaries {

namespace {

// The names on disk, each in a directory held open by its file sink. One
// process-wide list, since a signal is process-wide.
struct Name {
    int dir;
    std::string name;
    bool operator==(const Name &) const = default;
};
std::mutex &lock() {
    static std::mutex m;
    return m;
}
std::vector<Name> &names() {
    static std::vector<Name> v;
    return v;
}

void forget_locked(const Name &name) {
    auto &v = names();
    if (const auto it = std::find(v.begin(), v.end(), name); it != v.end()) v.erase(it);
}

// A signal that the caller had ignored (as a shell does for SIGINT in a
// background job) stays ignored.
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&set, sig);
    }
    return set;
}

// Sent by finish() to end the waiting thread; blocked everywhere else.
int wake_signal() { return SIGRTMIN + 1; }

std::thread &watcher() {
    static std::thread t;
    return t;
}

void wait_for_signal(sigset_t set) {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    if (sig == wake_signal()) return;
    // Holding the lock to the end: no temporary is created or renamed after
    // the list has been emptied.
    lock().lock();
    for (const Name &n : names()) unlinkat(n.dir, n.name.c_str(), 0);
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action ends the process
}

}  // namespace

void install() {
    signal(SIGXFSZ, SIG_IGN);
    sigset_t set = handled_signals();
    sigaddset(&set, wake_signal());
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watcher() = std::thread(wait_for_signal, set);
}

void finish() {
    if (!watcher().joinable()) return;
    pthread_kill(watcher().native_handle(), wake_signal());
    watcher().join();
}

twdoc::TemporaryFiles &registered() {
    // The library's own calls, each under the lock with the list kept.
    struct Registered final : twdoc::TemporaryFiles {
        int create(int dir, std::string &name) override {
            std::lock_guard<std::mutex> hold(lock());
            const int fd = TemporaryFiles::create(dir, name);
            if (fd >= 0) names().push_back({dir, name});
            return fd;
        }
        int link(int dir, int fd, std::string &name) override {
            std::lock_guard<std::mutex> hold(lock());
            const int error = TemporaryFiles::link(dir, fd, name);
            if (error == 0) names().push_back({dir, name});
            return error;
        }
        int commit(int dir, const std::string &name, const std::string &target) override {
            std::lock_guard<std::mutex> hold(lock());
            const int error = TemporaryFiles::commit(dir, name, target);
            forget_locked({dir, name});
            return error;
        }
        void remove(int dir, const std::string &name) override {
            std::lock_guard<std::mutex> hold(lock());
            TemporaryFiles::remove(dir, name);
            forget_locked({dir, name});
        }
    };
    static Registered r;  // no state of its own: the list above is the state
    return r;
}

}  // namespace twview::temporaries
