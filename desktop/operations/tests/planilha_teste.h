#pragma once
// Shared helpers of the worksheet tests: a data source without a server, the worked
// example's worksheet, and a recorder of every text a field shows.
#include "estado.h"
#include "planilha_modelo.h"
#include "precificacao.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace quelvar::teste {

class FonteMemoria : public FonteDadosPlanilha {
public:
    QList<QDate> listaFeriados;
    std::optional<double> acertos;
    QList<TituloArmazenado> titulos;
    int conexoes = 0;
    int cargasFeriados = 0;
    int consultasAcertos = 0;
    bool falharConexao = false;

    void conectar() override {
        ++conexoes;
        if (falharConexao) throw std::runtime_error("sem servidor");
    }
    std::optional<double> somaAcertos(qint64) override {
        ++consultasAcertos;
        return acertos;
    }
    Feriados feriados(const QDate& de, const QDate& ate) override {
        ++cargasFeriados;
        QList<QDate> r;
        for (const QDate& d : listaFeriados)
            if (d >= de && d <= ate) r.append(d);
        return Feriados(r);
    }
    QList<TituloArmazenado> titulosDaOperacao(qint64) override { return titulos; }
};

inline QDate dia(int a, int m, int d) { return QDate(a, m, d); }
inline QString texto(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The worked example's rates.
inline void taxasDoExemplo() {
    TaxasPadrao = {};
    TaxasPadrao.iss = 5;
    TaxasPadrao.iof_pj = 1.5;
    TaxasPadrao.cpmf = 0.38;
    TaxasPadrao.pis = 0.65;
    TaxasPadrao.cofins = 3;
}

// Base date of the examples: Monday 6 January 2025.
inline QDate baseExemplo() { return dia(2025, 1, 6); }

// The worked example: one title of 10000.00 due 30 days after the base date, float 0,
// no additional time, no weekend float, factor 3, ad valorem 0.5 flat, DOC / TED 10.00.
inline void preencherExemplo(PlanilhaModelo& m) {
    using namespace campo;
    m.definirTexto(txData_2, texto(baseExemplo()));
    m.definirTexto(txFator, QStringLiteral("3"));
    m.definirTexto(txF_float, QStringLiteral("0"));
    m.definirTexto(txaf, QStringLiteral("0"));
    m.definirTexto(txadval_px, QStringLiteral("0,5"));
    m.definirTexto(txdesp_doc, QStringLiteral("R$ 10,00"));
    m.marcar(cktemp_adic, false);
    m.marcar(ck_fds, false);
    m.marcar(ckadval_prorata, false);
    GradeTitulos& g = m.vg1();
    g.limpar();
    const int i = g.adicionarLinha();
    g.definirCelula(i, coluna::venc, texto(baseExemplo().addDays(30)));
    g.definirCelula(i, coluna::valor, QStringLiteral("R$ 10.000,00"));
}

inline void adicionarTitulo(PlanilhaModelo& m, const QDate& venc, const QString& valor) {
    const int i = m.vg1().adicionarLinha();
    m.vg1().definirCelula(i, coluna::venc, texto(venc));
    m.vg1().definirCelula(i, coluna::valor, valor);
}

// Every distinct text each field showed, in order.
class Gravador : public QObject {
public:
    explicit Gravador(PlanilhaModelo& m) : m_(m) {
        QObject::connect(&m, &PlanilhaModelo::campoAlterado, this, [this](const QString& nome) {
            const QString t = m_.texto(nome);
            QStringList& h = historico[nome];
            if (h.isEmpty() || h.last() != t) h.append(t);
        });
    }
    QMap<QString, QStringList> historico;

private:
    PlanilhaModelo& m_;
};

}  // namespace quelvar::teste
