#include "conector_teste.h"
#include "vx_log.h"
#include "vx_thread.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using conector_teste::PastaDeTrabalho;

std::atomic<bool> liberaTrabalho{false};

int esperaLiberar(std::atomic<int>* estado, int, void*) {
    while (*estado == 2 && !liberaTrabalho) usleep(1000);
    return 0;
}

int retornaLogo(std::atomic<int>*, int, void* dado) {
    if (dado) ++*static_cast<std::atomic<int>*>(dado);
    return 0;
}

// Sleeps until cancelled: never looks at its state word.
int nuncaRetorna(std::atomic<int>*, int, void*) {
    for (;;) usleep(1000);
    return 0;
}

struct Eventos {
    std::mutex m;
    std::vector<int> tipos;
};
Eventos eventosVistos;

int anotaEvento(vx_thread_list*, vx_thread_event* e) {
    std::lock_guard<std::mutex> lock(eventosVistos.m);
    eventosVistos.tipos.push_back(e->kind);
    return 0;
}

// Waits (without a deadline of its own) until the list no longer holds the id.
void esperaSair(vx_thread_list* lista, int id) {
    while (vx_thread_get_id(lista, id)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The list whose adding thread is held before its "added" event, and what its callback saw.
std::atomic<vx_thread_list*> listaRetida{nullptr};
std::atomic<int> tiquesDaRetida{0};
struct EventoVisto {
    int tipo;
    int id;
    bool operator==(const EventoVisto&) const = default;
};
void PrintTo(const EventoVisto& e, std::ostream* os) { *os << "{" << e.tipo << ", " << e.id << "}"; }
std::mutex travaDaRetida;
std::vector<EventoVisto> eventosDaRetida;

int anotaDaRetida(vx_thread_list*, vx_thread_event* e) {
    if (e->kind == 3) {
        ++tiquesDaRetida;
        return 0;
    }
    std::lock_guard<std::mutex> lock(travaDaRetida);
    eventosDaRetida.push_back({e->kind, e->id});
    return 0;
}

}  // namespace

// Holds the adding thread of `listaRetida` until its worker has ended and the manager has walked
// the list twice since (or has already taken the worker away).
void vx_thread_before_added_event(vx_thread_list* list, int id) {
    if (list != listaRetida) return;
    for (;;) {
        vx_thread_mutex_lock(list);
        vx_thread* t = vx_thread_get_id(list, id);
        const bool terminou = !t || t->state != 2;
        vx_thread_mutex_unlock(list);
        if (terminou) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int desde = tiquesDaRetida;
    while (tiquesDaRetida < desde + 2 && vx_thread_get_id(list, id))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ListaDeThreads, DuplicateIdRefusedWhileListedAcceptedAfterReaping) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    liberaTrabalho = false;
    vx_thread_list* lista = vx_thread_list_new(nullptr);
    ASSERT_NE(vx_thread_add(lista, esperaLiberar, 7, nullptr), nullptr);
    EXPECT_EQ(vx_thread_add(lista, esperaLiberar, 7, nullptr), nullptr);
    const auto arquivo = *std::filesystem::directory_iterator(pasta.em("log"));
    EXPECT_NE(conector_teste::leArquivo(arquivo.path().string()).find("thread ID: 7 duplicado.\n"), std::string::npos);
    EXPECT_EQ(vx_thread_get_id(lista, 7)->id, 7);
    EXPECT_EQ(vx_thread_get_id(nullptr, 7), nullptr);
    liberaTrabalho = true;
    esperaSair(lista, 7);
    std::atomic<int> chamadas{0};
    ASSERT_NE(vx_thread_add(lista, retornaLogo, 7, &chamadas), nullptr);
    esperaSair(lista, 7);
    EXPECT_EQ(chamadas, 1);
    vx_thread_list_finalize(lista);
    vx_thread_list_free(lista);
}

TEST(ListaDeThreads, TwoCallersAddingOneIdGetOneWorker) {
    PastaDeTrabalho pasta;
    liberaTrabalho = false;
    vx_thread_list* lista = vx_thread_list_new(nullptr);
    for (int rodada = 0; rodada < 20; ++rodada) {
        std::atomic<int> aceitos{0};
        std::atomic<bool> largar{false};
        std::vector<std::thread> chamadores;
        for (int i = 0; i < 4; ++i)
            chamadores.emplace_back([&] {
                while (!largar) std::this_thread::yield();
                if (vx_thread_add(lista, esperaLiberar, 100 + rodada, nullptr)) ++aceitos;
            });
        largar = true;
        for (auto& t : chamadores) t.join();
        EXPECT_EQ(aceitos, 1) << rodada;
    }
    int vistos = vx_thread_iter(lista, [](vx_thread*, void*) { return 0; }, nullptr);
    EXPECT_EQ(vistos, 20);
    vx_thread_list_finalize(lista);  // asks every worker to end
    vx_thread_list_wait(lista);
    EXPECT_EQ(lista->threads, nullptr);
    vx_thread_list_free(lista);
}

TEST(ListaDeThreads, EventsInOrderAndFinalizeEndsTheManager) {
    {
        std::lock_guard<std::mutex> lock(eventosVistos.m);
        eventosVistos.tipos.clear();
    }
    vx_thread_list* lista = vx_thread_list_new(anotaEvento);
    ASSERT_NE(vx_thread_add(lista, retornaLogo, 1, nullptr), nullptr);
    esperaSair(lista, 1);
    // One tick at least after the worker went.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(eventosVistos.m);
            if (eventosVistos.tipos.back() == 3) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    vx_thread_list_finalize(lista);
    EXPECT_EQ(vx_thread_list_wait(lista), 0);
    std::vector<int> semTiques;
    bool tique = false;
    for (int k : eventosVistos.tipos) {
        if (k == 3)
            tique = true;
        else
            semTiques.push_back(k);
    }
    EXPECT_TRUE(tique);
    // Ticks may come before the worker is added (the manager runs from the list's creation).
    EXPECT_EQ(semTiques, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(eventosVistos.tipos.back(), 4);
    vx_thread_list_free(lista);
}

// However long the adding thread takes to send it, a worker's "added" event comes before the
// events of its reaping, even when the worker ended long before.
TEST(ListaDeThreads, AddedEventComesBeforeTheReapingOfAWorkerThatEndedAtOnce) {
    {
        std::lock_guard<std::mutex> lock(travaDaRetida);
        eventosDaRetida.clear();
    }
    vx_thread_list* lista = vx_thread_list_new(anotaDaRetida);
    listaRetida = lista;
    std::atomic<int> chamadas{0};
    ASSERT_NE(vx_thread_add(lista, retornaLogo, 5, &chamadas), nullptr);
    listaRetida = nullptr;
    esperaSair(lista, 5);
    vx_thread_list_finalize(lista);
    vx_thread_list_wait(lista);
    vx_thread_list_free(lista);
    EXPECT_EQ(chamadas, 1);
    const std::vector<EventoVisto> esperado = {{0, 5}, {1, 5}, {2, 5}, {4, 0}};
    std::lock_guard<std::mutex> lock(travaDaRetida);
    EXPECT_EQ(eventosDaRetida, esperado);
}

TEST(ListaDeThreads, FinalizeOnAnEmptyListAndStop) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    vx_thread_list* vazia = vx_thread_list_new(vx_thread_event_debug);
    EXPECT_EQ(vx_thread_list_finalize(vazia), 0);
    EXPECT_EQ(vx_thread_list_wait(vazia), 0);
    vx_thread_list_free(vazia);

    vx_thread_list* lista = vx_thread_list_new(nullptr);
    EXPECT_EQ(vx_thread_stop(lista, 99), 0);  // unknown: nothing
    vx_thread* t = vx_thread_add(lista, nuncaRetorna, 3, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(vx_thread_mutex_lock(lista), 0);
    EXPECT_EQ(vx_thread_mutex_lock(lista), 0);  // the holder may take it again
    EXPECT_EQ(vx_thread_mutex_unlock(lista), 0);
    EXPECT_EQ(vx_thread_mutex_unlock(lista), 0);
    EXPECT_EQ(vx_thread_mutex_lock(nullptr), 0);
    EXPECT_EQ(vx_thread_stop(lista, 3), 0);
    esperaSair(lista, 3);
    const auto arquivo = *std::filesystem::directory_iterator(pasta.em("log"));
    EXPECT_NE(conector_teste::leArquivo(arquivo.path().string()).find("TerminateThread (3)\n"), std::string::npos);
    vx_thread_list_finalize(lista);
    vx_thread_list_free(lista);
}

// Asked to end before their threads first ran: they still see it and end.
TEST(ListaDeThreads, WorkersToldToEndBeforeTheyStart) {
    liberaTrabalho = false;
    vx_thread_list* lista = vx_thread_list_new(nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_NE(vx_thread_add(lista, esperaLiberar, i, nullptr), nullptr);
    vx_thread_list_finalize(lista);
    vx_thread_list_wait(lista);
    EXPECT_EQ(lista->threads, nullptr);
    vx_thread_list_free(lista);
}
