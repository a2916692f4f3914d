/*
 * Runs worker threads listed under ids and reaps them from one manager thread. An add lists a
 * record and starts its worker; a return, a stop or a finalize brings the state to 1, after which
 * the manager joins the thread, sets 0 and frees the record. The list is guarded by a recursive
 * mutex, while the state words are atomic so that workers can use them without it. Shutdown goes
 * in order: finalize, wait, free.
 */
#include "vx_thread.h"

#include "vx_log.h"

#include <cstdio>
#include <new>
#include <pthread.h>
#include <system_error>

namespace {

void send(vx_thread_list* list, int kind, int id, void* data) {
    // The event lives on this stack frame, so a callback must copy what it wants to keep.
    if (!list->callback) return;
    vx_thread_event event{kind, id, data};
    list->callback(list, &event);
}

// The state is already 2 from the add: setting it here again would undo a finalize or a stop
// that came before the thread first ran, and the worker would never be told to end.
void workerBody(vx_thread* t) {
    t->function(&t->state, t->id, t->data);
    // This is the sign the manager looks for, and the record must not be touched after it. The
    // function's own return value is dropped.
    t->state = 1;
}

// The thread must have been joined, since deleting a joinable std::thread ends the program. The
// destructor is called by hand because the record was built with placement new in vx_malloc
// memory.
void destroyRecord(vx_thread* t) {
    delete t->handle;
    t->~vx_thread();
    vx_free(t);
}

// Joins the ended workers and removes the reaped ones; the count of both.
int reap(vx_thread_list* list) {
    std::lock_guard<std::recursive_mutex> lock(*list->mutex);
    int done = 0;
    vx_slist* node = list->threads;
    while (node) {
        auto* t = static_cast<vx_thread*>(node->data);
        if (!t->announced) {
            node = node->next;
            continue;
        }
        if (t->state == 1) {
            send(list, 1, t->id, t->data);
            // State 1 may also mean that the worker was merely asked to end, so this can wait for
            // it. The list mutex is held meanwhile, so a worker that has been asked to end must
            // return without taking it.
            if (t->handle && t->handle->joinable()) t->handle->join();
            t->state = 0;
            ++done;
        }
        // Reached in the same pass after a join, so a finished worker counts 2, while one that
        // never started gets just event 2 and counts 1.
        if (t->state == 0) {
            send(list, 2, t->id, t->data);
            list->threads = vx_slist_remove_data(list->threads, t);
            destroyRecord(t);
            ++done;
            // The node has just been freed, so the walk starts again from the head.
            node = list->threads;
            continue;
        }
        node = node->next;
    }
    return done;
}

void managerBody(vx_thread_list* list) {
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(*list->mutex);
            // A finalized list keeps its manager until the last record is gone, so the end of this
            // thread means that nothing is left to reap.
            if (list->state != 2 && !list->threads) break;
        }
        reap(list);
        vx_sleep(100);
        if (list->callback) {
            std::lock_guard<std::recursive_mutex> lock(*list->mutex);
            send(list, 3, 0, nullptr);
        } else {
            vx_sleep(2);
        }
    }
    send(list, 4, 0, nullptr);
}

}  // namespace

__attribute__((weak)) int vx_thread_start_refused() { return 0; }
__attribute__((weak)) void vx_thread_before_added_event(vx_thread_list*, int) {}

vx_thread_list* vx_thread_list_new(vx_thread_callback callback) {
    auto* list = new (vx_malloc(sizeof(vx_thread_list))) vx_thread_list{};
    list->state = 2;
    list->callback = callback;
    list->mutex = new std::recursive_mutex;
    list->threads = nullptr;
    // Started last: the manager reads the state and the mutex at once, and with a state other than
    // 2 and an empty list it would end immediately.
    list->manager = new std::thread(managerBody, list);
    return list;
}

// The record may be freed by the manager once its worker ends, so hold the list mutex for as long
// as the pointer is used.
vx_thread* vx_thread_get_id(vx_thread_list* list, int id) {
    if (!list) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(*list->mutex);
    for (vx_slist* node = list->threads; node; node = node->next)
        if (static_cast<vx_thread*>(node->data)->id == id) return static_cast<vx_thread*>(node->data);
    return nullptr;
}

// Returns null for an id still listed. A refused start still returns a record, with state 0 and no
// handle, which the manager later removes.
vx_thread* vx_thread_add(vx_thread_list* list, vx_thread_function function, int id, void* data) {
    vx_thread* t = nullptr;
    {
        // The duplicate test and the append are one step: two callers cannot both add an id.
        std::lock_guard<std::recursive_mutex> lock(*list->mutex);
        if (vx_thread_get_id(list, id)) {
            verbose(stderr, "thread ID: %d duplicado.\n", id);
            return nullptr;
        }
        t = new (vx_malloc(sizeof(vx_thread))) vx_thread{};
        t->id = id;
        t->state = 2;
        t->function = function;
        t->data = data;
        try {
            if (vx_thread_start_refused())
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            t->handle = new std::thread(workerBody, t);
        } catch (const std::system_error&) {
            verbose(stderr, "Qtd. de thread excedida.\n");
            t->state = 0;
        }
        list->threads = vx_slist_append(list->threads, t);
    }
    // Sent without the lock, so the callback may block without holding up the list; the record
    // stays listed until it has gone out.
    vx_thread_before_added_event(list, id);
    send(list, 0, id, data);
    // From here the manager may free the record, so none of its fields may be read below.
    t->announced = true;
    return t;
}

// No thread can be ended safely by force here: it is cancelled at its next cancellation point.
int vx_thread_stop(vx_thread_list* list, int id) {
    if (!list) return 0;
    std::lock_guard<std::recursive_mutex> lock(*list->mutex);
    vx_thread* t = vx_thread_get_id(list, id);
    if (t && t->state != 0) {
        verbose(stderr, "TerminateThread (%d)\n", id);
        if (t->handle) pthread_cancel(t->handle->native_handle());
        int running = 2;
        // A cancelled worker may never reach the end of workerBody, so the state is set here to
        // have it joined. Exchanging only from 2 leaves a state of 1 or 0 as it is.
        t->state.compare_exchange_strong(running, 1);
    }
    return 0;
}

// Only asks: it returns at once, and vx_thread_list_wait does the waiting.
int vx_thread_list_finalize(vx_thread_list* list) {
    std::lock_guard<std::recursive_mutex> lock(*list->mutex);
    list->state = 1;
    for (vx_slist* node = list->threads; node; node = node->next) {
        auto* t = static_cast<vx_thread*>(node->data);
        int running = 2;
        t->state.compare_exchange_strong(running, 1);
    }
    return 0;
}

// Blocks until the manager ends, which needs a finalize first. Calling it with the list mutex held
// would deadlock, since the manager takes that mutex.
int vx_thread_list_wait(vx_thread_list* list) {
    if (list->manager && list->manager->joinable()) list->manager->join();
    return 0;
}

int vx_thread_iter(vx_thread_list* list, int (*function)(vx_thread*, void*), void* user) {
    std::lock_guard<std::recursive_mutex> lock(*list->mutex);
    int n = 0;
    for (vx_slist* node = list->threads; node; node = node->next, ++n) function(static_cast<vx_thread*>(node->data), user);
    return n;
}

// The mutex is recursive, so its holder may call the other list functions; the same thread must
// unlock it once per lock.
int vx_thread_mutex_lock(vx_thread_list* list) {
    if (list) list->mutex->lock();
    return 0;
}

int vx_thread_mutex_unlock(vx_thread_list* list) {
    if (list) list->mutex->unlock();
    return 0;
}

int vx_thread_event_debug(vx_thread_list*, vx_thread_event*) { return 0; }

void vx_thread_list_free(vx_thread_list* list) {
    if (!list) return;
    // The manager uses the mutex and the list until it ends, so both can go only after this join.
    vx_thread_list_wait(list);
    delete list->manager;
    delete list->mutex;
    list->~vx_thread_list();
    vx_free(list);
}
