// Whether a thread waits, seen from another thread: Linux shows in
// /proc/self/task/TID/syscall the system call a blocked thread is in and its
// arguments. A thread waiting for a std::mutex that another thread holds, or
// on a condition variable, is in futex(); for a mutex on the mutex's own
// lock word (the first member of glibc's pthread_mutex_t). A test can so
// wait until the code under test waits, instead of guessing how long that
// takes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

// The calling thread's id, as /proc/self/task names it.
inline pid_t threadId()
{
    return (pid_t)syscall(SYS_gettid);
}

// The word thread `tid` of this process is blocked on in futex(); 0 when it
// is not blocked there.
inline std::uintptr_t futexWord(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    std::string word;
    if (!(in >> number >> word) || number != SYS_futex) return 0;
    return (std::uintptr_t)std::stoull(word, nullptr, 16);
}

// Polls until thread `tid` is blocked in futex() on `word` (on any word when
// 0): TRUE then; FALSE once `done` is set (the thread went on without
// blocking) or after 30 s.
inline bool awaitBlocked(pid_t tid, std::uintptr_t word, const std::atomic<bool> &done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < until) {
        std::uintptr_t blocked = futexWord(tid);
        if (blocked != 0 && (word == 0 || blocked == word)) return true;
        std::this_thread::yield();
    }
    return false;
}

// Polls until thread `tid` waits for `lock`, which the caller holds; as
// awaitBlocked.
inline bool awaitWaitingFor(pid_t tid, const std::mutex &lock, const std::atomic<bool> &done)
{
    return awaitBlocked(tid, (std::uintptr_t)&lock, done);
}
