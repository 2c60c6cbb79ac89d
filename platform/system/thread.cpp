// Threads over pthreads, so that the stack size can be given.
#include <mutex>
#include <pthread.h>

#include "platform/system/dos.h"

// Runs threads from a fixed table of slots, where the slot's index plus 1 is the thread id, so 0
// is no id. DosCreateThread fills a free slot and starts threadStart on it; DosWaitThread joins
// the thread and frees the slot. A slot stays taken after its function returns, until a wait
// succeeds. threadLock guards the table.
#define MIN_STACK   (1u << 20)
#define MAX_THREADS 64

struct ThreadSlot {
    pthread_t thread;
    PFNTHREAD function;
    ULONG parameter;
    bool used;
};

static ThreadSlot threads[MAX_THREADS];
static std::mutex threadLock;

static void *threadStart(void *slot)
{
    ThreadSlot *me = (ThreadSlot *)slot;
    PFNTHREAD function;
    ULONG parameter;
    {
        // DosCreateThread holds the lock until it returns, so this waits for it. The copies let
        // function run without the lock, free to create threads itself.
        std::lock_guard<std::mutex> guard(threadLock);
        function = me->function;
        parameter = me->parameter;
    }
    function(parameter);
    return nullptr;
}

APIRET DosCreateThread(PTID tid, PFNTHREAD function, ULONG parameter, ULONG, ULONG stackSize)
{
    if (tid == nullptr || function == nullptr) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(threadLock);
    ULONG index = 0;
    while (index < MAX_THREADS && threads[index].used) index++;
    if (index == MAX_THREADS) return ERROR_NOT_ENOUGH_MEMORY;
    ThreadSlot *slot = &threads[index];
    slot->function = function;
    slot->parameter = parameter;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackSize > MIN_STACK ? stackSize : MIN_STACK);
    int failed = pthread_create(&slot->thread, &attributes, threadStart, slot);
    pthread_attr_destroy(&attributes);
    // used is still false here, so the slot stays free after a failed start.
    if (failed) return ERROR_NOT_ENOUGH_MEMORY;
    slot->used = true;
    *tid = index + 1;
    return NO_ERROR;
}

APIRET DosWaitThread(PTID tid, ULONG option)
{
    if (tid == nullptr || *tid == 0 || *tid > MAX_THREADS) return ERROR_INVALID_PARAMETER;
    pthread_t thread;
    {
        std::lock_guard<std::mutex> guard(threadLock);
        ThreadSlot *slot = &threads[*tid - 1];
        if (!slot->used) return ERROR_INVALID_PARAMETER;
        thread = slot->thread;
        if (option == DCWW_NOWAIT) {
            if (pthread_tryjoin_np(thread, nullptr) != 0) return ERROR_TIMEOUT;
            slot->used = false;
            return NO_ERROR;
        }
    }
    // This join may block for long, so it runs without the lock; otherwise no thread could be
    // created or started meanwhile.
    pthread_join(thread, nullptr);
    std::lock_guard<std::mutex> guard(threadLock);
    threads[*tid - 1].used = false;
    return NO_ERROR;
}
