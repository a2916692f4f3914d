#pragma once
// One title (a row of `digitacao`) as the title window shows it: every box as text, the
// state flags, its operation's count and gross value, the accounts and kinds the window
// lists, the two simulators (late interest, cost of an extension), and the save of its
// data columns with its drawee.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

// The title's boxes, already in the window's formats.
struct TituloDetalhe {
    qint64 digitacao_id = 0;
    qint64 operacao_id = 0;
    qint64 cli_id = 0;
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

// What the title window's boxes hold when it saves: the title's data columns and its
// drawee, as typed.
struct TituloEditado {
    qint64 digitacao_id = 0;
    int esp = 0;  // kind code of the chosen entry; 0: none chosen, the stored kind stays
    QString docto, valor, banco, agencia, cmp, mora, desconto, custodia, cnpj_cpf, emissao;
    QString observacao, nosso_numero, CNAB_obs, cnc7;
    QString sacado, endereco_cob, praca_pagto, cep, uf, bairro;
};

struct TituloDetalheSalvo {
    bool encontrado = true;    // false: the title is gone, nothing was written
    bool valorGravado = true;  // false: its operation was closed or the title settled by the time of the save
    bool descontoGravado = true;  // false: the title was settled by the time of the save
    bool sacadoNovo = false;
    QString sqlTitulo, sqlSacado;  // the statements as the activity log records them
};

// The document box as the stored number; nullopt when it makes no number.
std::optional<qint64> DocumentoArmazenadoTitulo(const QString& cnpj_cpf);

// The caption of the first of "Valor", "Mora %" and "Desc ($)" whose box does not read
// as a number (an empty rate or discount counts as none); empty when all three do.
QString CampoNaoNumericoTitulo(const TituloEditado& t);

// Said by the title window when the title was settled elsewhere after it loaded it: with
// the value box read only (its operation closed), and with both boxes open to typing.
inline const QString kDescontoTituloBaixado =
    QStringLiteral("Este título foi baixado em outra estação: o desconto não foi alterado.");
inline const QString kValorDescontoTituloBaixado =
    QStringLiteral("Este título foi baixado em outra estação: o valor e o desconto não foram alterados.");

// The first of value, discount, rate and issue date out of a title's limits
// (ConfereLimitesTitulo), as the message that names it; empty when none is.
QString LimitesTituloEditado(const TituloEditado& t);

// Writes the title's data columns and inserts or updates its drawee, with both statements
// in the activity log, in one transaction that reads the title FOR UPDATE first: the
// value only while its stored `fechado` is 0, the discount only while the title is not
// settled (what its settlement posted stays as posted), nothing at all when the title is
// gone. The value also stays once the title is settled, as the discount does. The due
// date is never written here. Throws db::Erro, and std::invalid_argument
// when the document box makes no number, a box of CampoNaoNumericoTitulo does not read as
// one, or LimitesTituloEditado names a field.
TituloDetalheSalvo SalvaTituloDetalhe(const QString& strConn, const TituloEditado& t);

// The client of a title, and the drawee row of its document; nullopt when there is none.
// Throws db::Erro.
std::optional<qint64> ClienteDoTitulo(const QString& strConn, const QString& txdigitacao_id);
std::optional<qint64> SacadoDoTitulo(const QString& strConn, const QString& txdigitacao_id);

}  // namespace quelvar
