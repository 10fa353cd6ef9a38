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

// The names on disk. One process-wide list, since a signal is process-wide.
std::mutex &lock() {
    static std::mutex m;
    return m;
}
std::vector<std::string> &names() {
    static std::vector<std::string> v;
    return v;
}

void forget_locked(const std::string &name) {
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
    for (const auto &name : names()) unlink(name.c_str());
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

int create(std::string &templ) {
    std::lock_guard<std::mutex> hold(lock());
    const int fd = mkostemp(templ.data(), O_CLOEXEC);
    if (fd >= 0) names().push_back(templ);
    return fd;
}

int commit(const std::string &name, const std::string &target) {
    std::lock_guard<std::mutex> hold(lock());
    const int error = rename(name.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (error) unlink(name.c_str());
    forget_locked(name);
    return error;
}

void remove(const std::string &name) {
    std::lock_guard<std::mutex> hold(lock());
    unlink(name.c_str());
    forget_locked(name);
}

twdoc::TemporaryFiles &registered() {
    struct Registered final : twdoc::TemporaryFiles {
        int create(std::string &templ) override { return temporaries::create(templ); }
        int commit(const std::string &name, const std::string &target) override {
            return temporaries::commit(name, target);
        }
        void remove(const std::string &name) override { temporaries::remove(name); }
    };
    static Registered r;  // no state of its own: the list above is the state
    return r;
}

}  // namespace twview::temporaries
