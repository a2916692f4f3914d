// A managed set of worker threads known by id, reaped by a manager thread. Finishing is
// cooperative: a worker watches its state word (2 running, 1 asked to end) and returns.
#pragma once

#include "vx_util.h"

#include <atomic>
#include <mutex>
#include <thread>

struct vx_thread_list;

struct vx_thread_event {
    int kind;  // 0 added, 1 about to be joined, 2 about to be removed, 3 manager tick, 4 manager ending
    int id;
    void* data;
};

typedef int (*vx_thread_callback)(vx_thread_list* list, vx_thread_event* event);
typedef int (*vx_thread_function)(std::atomic<int>* state, int id, void* data);

struct vx_thread_list {
    std::atomic<int> state;  // 2 running, 1 finishing
    vx_thread_callback callback;
    std::thread* manager;
    std::recursive_mutex* mutex;
    vx_slist* threads;  // of vx_thread, in the order added
};

struct vx_thread {
    int id;
    std::atomic<int> state;  // 2 running, 1 ended or asked to end, 0 reaped or never started
    void* data;
    vx_thread_function function;
    std::thread* handle;
    // Set once its "added" event has been sent: the manager neither joins nor removes it before,
    // so that event always comes before the ones of its reaping.
    std::atomic<bool> announced;
};

vx_thread_list* vx_thread_list_new(vx_thread_callback callback);
// 1 to refuse a worker's start as the system does when it has no thread left. Always 0 in the
// programs; a test binary links a definition of its own to reach that path.
int vx_thread_start_refused();
// Called by vx_thread_add on the adding thread, the worker listed and the list unlocked, just
// before its "added" event. Does nothing in the programs; a test binary links a definition of
// its own to hold the adding thread there.
void vx_thread_before_added_event(vx_thread_list* list, int id);
vx_thread* vx_thread_add(vx_thread_list* list, vx_thread_function function, int id, void* data);
vx_thread* vx_thread_get_id(vx_thread_list* list, int id);
int vx_thread_stop(vx_thread_list* list, int id);
int vx_thread_list_finalize(vx_thread_list* list);
int vx_thread_list_wait(vx_thread_list* list);
int vx_thread_iter(vx_thread_list* list, int (*function)(vx_thread* thread, void* user), void* user);
int vx_thread_mutex_lock(vx_thread_list* list);
int vx_thread_mutex_unlock(vx_thread_list* list);
int vx_thread_event_debug(vx_thread_list* list, vx_thread_event* event);
// Frees a list whose manager has ended (after vx_thread_list_wait).
void vx_thread_list_free(vx_thread_list* list);
