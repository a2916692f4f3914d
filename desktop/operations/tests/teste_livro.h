#pragma once
// Shared by the ledger tests of operations: operations of two clients with their
// worksheets, summary windows (ResumoOperacao) loaded as a workstation would load them
// and left standing, the actions run through them, and the invariant of an operation's
// ledger rows checked against the operation's state.
#include "exclusao_operacao.h"
#include "fechamento.h"
#include "lancamentos.h"
#include "operacao_teste.h"
#include "planilha_modelo.h"
#include "resumo_operacao.h"
#include "senha.h"

#include <QSqlQuery>
#include <functional>
#include <memory>

namespace quelvar::teste {

inline constexpr qint64 kClienteAlfa = 1;  // COMERCIAL ALFA LTDA

class LivroOperacoes : public OperacaoBanco {
public:
    // An open operation of `cliente` with its worksheet; net `liquido` and adjustments
    // subtotal `acertos` are what its window will show.
    static qint64 cria(qint64 op, qint64 cliente, double liquido, double acertos) {
        db::executar(strConn(), "INSERT INTO planilhas (cli_id, data_2, liquido, subtot_reemb) VALUES (?, ?, ?, ?)",
                     {cliente, baseOperacao(), liquido, acertos});
        const qint64 planilha = db::ultimoId(strConn());
        db::executar(strConn(),
                     "INSERT INTO operacao (operacao_id, cli_id, data_2, planilha_id, situacao) VALUES (?, ?, ?, ?, 0)",
                     {op, cliente, baseOperacao(), planilha});
        db::executar(strConn(), "INSERT INTO digitacao (operacao_id, cli_id, vencimento, valor) VALUES (?, ?, ?, ?)",
                     {op, cliente, baseOperacao().addDays(30), liquido});
        return op;
    }

    // The summary window of `op` as a workstation loads it; an open operation's figures
    // are the worksheet's (the pricing is not what these tests are about).
    static std::unique_ptr<ResumoOperacao> janela(qint64 op) {
        auto r = std::make_unique<ResumoOperacao>();
        if (!r->CarregaPlanilha(op)) return r;
        if (r->aberta()) {
            PlanilhaModelo& m = r->modelo();
            m.definirTexto(campo::tx_liquido, m.texto(campo::txplanliquido));
        }
        return r;
    }

    // "Fechar" with every question answered Yes (unless the test scripted others); the
    // recalculation leaves the window's figures as they are.
    static ResultadoFechamento fecha(ResumoOperacao& r) { return FechaOperacao(r, [] {}); }

protected:
    void SetUp() override {
        OperacaoBanco::SetUp();
        if (HasFatalFailure()) return;
        SenhaSuperv = HashSenha(QStringLiteral("segredo"));
        IDR_CLIENTE = 0;  // no client loader runs after a deletion
    }
    void TearDown() override {
        AoPassarFechamento = nullptr;
        SenhaSuperv.clear();
        OperacaoBanco::TearDown();
    }

    ResultadoExclusao exclui(const ResumoOperacao& r) {
        prompter_.entradas.enqueue(QStringLiteral("segredo"));
        return ExcluiOperacao(r);
    }

    static Moeda reais(double v) { return Moeda::deDouble(v); }
    static int situacao(qint64 op) {
        const QVariant s = valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {op});
        return s.isValid() ? s.toInt() : -1;  // -1: deleted
    }
    static Moeda saldoCliente(qint64 cli) { return SaldoAcertosCliente(cli); }
    static qint64 linhasDoLivro() { return conta("entradas") + conta("caixa_nova") + conta("acertos"); }

    // The operation's ledger rows against its state: on account 1 its net value while
    // closed, nothing otherwise (deleted included); in acertos minus its adjustments
    // subtotal while closed, nothing otherwise; the cash lines follow their postings.
    static ::testing::AssertionResult confere(qint64 op) {
        const int s = situacao(op);
        Moeda liquido, acertos;
        if (s == 1) {
            QSqlQuery q = db::executar(strConn(),
                                       "SELECT CAST(liquido * 10000 AS SIGNED), CAST(subtot_reemb * 10000 AS SIGNED) "
                                       "FROM operacao WHERE operacao_id = ?",
                                       {op});
            q.next();
            liquido = Moeda{q.value(0).toLongLong()};
            acertos = -Moeda{q.value(1).toLongLong()};
        }
        const Moeda entradas = SomaEntradasOperacao(op), caixa = SomaCaixaOperacao(op), a = SomaAcertosOperacao(op);
        if (entradas == liquido && caixa == liquido && a == acertos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "operação " << op << " situação " << s << ": conta 1 " << entradas.paraTexto().toStdString()
               << " (linhas " << caixa.paraTexto().toStdString() << "), esperado " << liquido.paraTexto().toStdString()
               << "; acertos " << a.paraTexto().toStdString() << ", esperado " << acertos.paraTexto().toStdString();
    }

};

}  // namespace quelvar::teste
