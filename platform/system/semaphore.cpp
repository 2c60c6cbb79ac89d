// Event semaphores on a mutex and a condition variable.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/system/dos.h"

// Implements an event that stays posted until it is reset. Posting sets a flag under the mutex and
// wakes every waiter; a wait leaves the flag set, so later waits also succeed at once. The handle
// is the object's own address, so it must not be used after closing.
struct EventSem {
    std::mutex lock;
    std::condition_variable changed;
    bool posted;
    ULONG postCount; // posts since the last reset
};

static EventSem *eventOf(HEV event)
{
    return (EventSem *)event;
}

APIRET DosCreateEventSem(PCSZ, PHEV event, ULONG, BOOL posted)
{
    if (event == nullptr) return ERROR_INVALID_PARAMETER;
    EventSem *sem = new EventSem;
    sem->posted = posted != FALSE;
    // An event created posted counts as one post, so its first reset can report 1.
    sem->postCount = sem->posted ? 1 : 0;
    *event = (HEV)sem;
    return NO_ERROR;
}

APIRET DosPostEventSem(HEV event)
{
    EventSem *sem = eventOf(event);
    if (sem == nullptr) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(sem->lock);
    // Counted before the posted check, so repeated posts show too: three posts after a reset give
    // 3. The count stops at 65535.
    if (sem->postCount < 0xFFFF) sem->postCount++;
    if (sem->posted) return ERROR_ALREADY_POSTED;
    sem->posted = true;
    sem->changed.notify_all();
    return NO_ERROR;
}

APIRET DosResetEventSem(HEV event, PULONG postCount)
{
    EventSem *sem = eventOf(event);
    if (sem == nullptr) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(sem->lock);
    // Delivered before the state check, so a caller told ERROR_ALREADY_RESET still receives the
    // count, then 0.
    if (postCount != nullptr) *postCount = sem->postCount;
    if (!sem->posted) return ERROR_ALREADY_RESET;
    sem->posted = false;
    sem->postCount = 0;
    return NO_ERROR;
}

APIRET DosWaitEventSem(HEV event, ULONG timeout)
{
    EventSem *sem = eventOf(event);
    if (sem == nullptr) return ERROR_INVALID_HANDLE;
    std::unique_lock<std::mutex> guard(sem->lock);
    if (timeout == SEM_INDEFINITE_WAIT) {
        // The predicate absorbs spurious wakeups; a reset that takes the lock before a woken
        // thread sends it back to waiting.
        sem->changed.wait(guard, [sem] { return sem->posted; });
        return NO_ERROR;
    }
    // A look without waiting (the worker's check for a newer request, made
    // between every two steps of a run) needs no timed wait.
    if (timeout == SEM_IMMEDIATE_RETURN) return sem->posted ? NO_ERROR : ERROR_TIMEOUT;
    // Yields the flag's final state, so a post seen at the deadline still succeeds.
    if (sem->changed.wait_for(guard, std::chrono::milliseconds(timeout), [sem] { return sem->posted; }))
        return NO_ERROR;
    return ERROR_TIMEOUT;
}

APIRET DosCloseEventSem(HEV event)
{
    EventSem *sem = eventOf(event);
    if (sem == nullptr) return ERROR_INVALID_HANDLE;
    delete sem;
    return NO_ERROR;
}
