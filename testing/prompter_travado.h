#pragma once
// A prompter asked from two threads at once (two workstations in one test): each call
// goes to the prompter it wraps under one lock. Installed while it lives; the wrapped one
// is put back after.
#include "prompter.h"

#include <mutex>

namespace quelvar::teste {

class PrompterTravado : public Prompter {
public:
    explicit PrompterTravado(Prompter& p) : p_(p) { instalarPrompter(this); }
    ~PrompterTravado() override { instalarPrompter(&p_); }
    Resposta mensagem(const QString& t, Botoes b, Icone i, const QString& ti, int padrao) override {
        std::lock_guard<std::mutex> l(m_);
        return p_.mensagem(t, b, i, ti, padrao);
    }
    std::optional<QString> entrada(const QString& t, const QString& ti, const QString& pa, bool m) override {
        std::lock_guard<std::mutex> l(m_);
        return p_.entrada(t, ti, pa, m);
    }
    QString abrirArquivo(const QString& a, const QString& b, const QString& c) override {
        std::lock_guard<std::mutex> l(m_);
        return p_.abrirArquivo(a, b, c);
    }
    QString salvarArquivo(const QString& a, const QString& b, const QString& c) override {
        std::lock_guard<std::mutex> l(m_);
        return p_.salvarArquivo(a, b, c);
    }
    QString escolherPasta(const QString& a, const QString& b) override {
        std::lock_guard<std::mutex> l(m_);
        return p_.escolherPasta(a, b);
    }

private:
    Prompter& p_;
    std::mutex m_;
};

}  // namespace quelvar::teste
