#pragma once
// One title (a row of `digitacao`) as the title window shows it: every box as text, the
// state flags, its operation's count and gross value, the accounts and kinds the window
// lists, and the two simulators (late interest, cost of an extension). Reads only.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

// The title's boxes, already in the window's formats.
struct TituloDetalhe {
    qint64 digitacao_id = 0;
    qint64 operacao_id = 0;
    qint64 conta_id = 0;  // 0: in no account
    int esp = 0;          // kind code; outside 1-4 selects no kind
    bool fechado = false; // its operation is closed: the value is read only

    QString valor;        // "R$ 1.234,56"
    QString vencimento;   // "dd/mm/yyyy"
    QString docto, banco, agencia, cmp, mora;
    QString moraValor;    // late interest as money; empty when the server gave none
    QString desconto, custodia;
    QString cnpj_cpf;     // digits, without the stored form's leading 1
    QString sacado, emissao, cep, endereco_cob, bairro, praca_pagto, uf;
    QString observacao, nosso_numero, CNAB_obs, cnc7;
    QString tipoBaixa, vencOrg, dtBaixa, dtTransf;
    QString nomeCliente;

    bool baixado = false, recompra = false, prorrogado = false, protesto = false, verificado = false,
         devolvido = false, estorno = false, substituido = false, substituto = false, notificadoCli = false,
         notificadoSac = false;
};

// The title with its drawee, client, client details and operation; nullopt when there
// is no such row. Of several extensions, the earliest gives the original due date.
// Throws db::Erro.
std::optional<TituloDetalhe> CarregaTituloDetalhe(const QString& strConn, qint64 digitacao_id);

// Count and gross value (values less custody) of every row of an operation.
struct ResumoOperacaoTitulo {
    QString qtd;
    QString valor;  // as money
};
// nullopt when the operation has no title value to sum. Throws db::Erro.
std::optional<ResumoOperacaoTitulo> CarregaResumoOperacaoTitulo(const QString& strConn, qint64 operacao_id);

struct ContaTitulo {
    qint64 conta_id = 0;
    QString texto;  // "nome Ag: ag C/C: cc", or the name alone
};
// Every account by name. Throws db::Erro.
QList<ContaTitulo> CarregaContasTitulo(const QString& strConn);

struct EspecieTitulo {
    QString texto;
    int codigo = 0;
};
// "D" 2, "C" 1, "N" 3, "O" 4, in that order.
const QList<EspecieTitulo>& EspeciesTitulo();

// Calendar days from the due date (dd/mm/yyyy) to `data`; negative before it. nullopt
// when the text is no date.
std::optional<qint64> DiasDesdeVencimento(const QString& vencimento, const QDate& data);

// The late interest of `dias` days at `mora` per cent a month on `valor` (a money
// text), as money; "R$ 0,00" when any of them is empty or no number.
QString SimulaJuros(const QString& mora, const QString& dias, const QString& valor);

struct SimulacaoProrrogacao {
    QString valor;              // as money
    std::optional<qint64> dias; // days from the due date to the new one; nullopt: not computed
};
// The interest of moving the due date to `novaData`; computed only for a complete
// "dd/mm/yyyy" new date and a rate, else "R$ 0,00" without days.
SimulacaoProrrogacao SimulaProrrogacao(const QString& vencimento, const QString& novaData, const QString& mora,
                                       const QString& valor);

// The due date plus a typed number of days, as "dd/mm/yyyy"; empty when either is
// unreadable. (The window then moves it to a business day.)
QString VencimentoMaisDias(const QString& vencimento, const QString& dias);

}  // namespace quelvar
