#pragma once
// A second workstation for tests: a thread of its own, and so its own database
// connection (the database layer keeps one per thread), on which the test runs actions
// while the test's own thread stands for the first workstation.
#include "banco.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace quelvar::teste {

class EstacaoTeste {
public:
    EstacaoTeste() : thread_([this] { laco(); }) {}
    ~EstacaoTeste() {
        executa([] { db::fecharConexoes(); });
        {
            std::lock_guard<std::mutex> l(m_);
            fim_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    EstacaoTeste(const EstacaoTeste&) = delete;
    EstacaoTeste& operator=(const EstacaoTeste&) = delete;

    // Runs fn on this workstation and waits for it; what it throws is thrown here.
    template <class F>
    auto executa(F&& fn) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            inicia([&fn] { fn(); });
            espera();
        } else {
            std::optional<R> r;
            inicia([&fn, &r] { r.emplace(fn()); });
            espera();
            return std::move(*r);
        }
    }

    // Starts fn on this workstation and returns at once; espera() waits for it (and
    // throws what it threw).
    void inicia(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> l(m_);
            fila_.push_back(std::move(fn));
            ++pendentes_;
        }
        cv_.notify_all();
    }
    void espera() {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return pendentes_ == 0; });
        if (erro_) {
            std::exception_ptr e = erro_;
            erro_ = nullptr;
            std::rethrow_exception(e);
        }
    }

    // CONNECTION_ID() of this workstation's connection for strConn.
    qint64 idConexao(const QString& strConn) {
        return executa([&] { return db::escalar(strConn, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong(); });
    }

private:
    void laco() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> l(m_);
                cv_.wait(l, [this] { return fim_ || !fila_.empty(); });
                if (fila_.empty()) return;
                fn = std::move(fila_.front());
                fila_.pop_front();
            }
            std::exception_ptr e;
            try {
                fn();
            } catch (...) {
                e = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> l(m_);
                if (e && !erro_) erro_ = e;
                --pendentes_;
            }
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> fila_;
    int pendentes_ = 0;
    bool fim_ = false;
    std::exception_ptr erro_;
    std::thread thread_;
};

}  // namespace quelvar::teste
