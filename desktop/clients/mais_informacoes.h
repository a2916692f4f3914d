#pragma once
// Client further information (frmClientesMaisInf): the fifty columns of cli_dados on
// the company's history, holdings, patrimony, limits and documents. Three pages, each
// saved on its own.
#include <QString>
#include <QtGlobal>
#include <array>

namespace quelvar {

struct FornecedorCliente {
    QString nome, fone, contato;
};

struct ParticipacaoCliente {
    QString nome, cnpj /* digits without the leading 1 */, part /* stake, % */;
};

// The window's fields as texts; amounts in money form, dates as "dd/mm/yyyy".
struct DadosMaisInf {
    // "Histórico"
    QString fundac_dt, fundac_reg, ult_alt_dt, ult_alt_reg, cs_ini, cs_atual;
    bool me_epp = false;
    QString constituicao, ramo_atividade;
    std::array<FornecedorCliente, 3> fornecedores;
    QString vendas, vendas_a_vista, vendas_a_prazo, vendas_prazo;
    // "Participações e Patrimônio"
    std::array<ParticipacaoCliente, 3> participacoes;
    QString declarado, declarado_rg, conferido, conferido_rg, declarado_data;
    QString imoveis, veiculos, estoque, alugueis, seguros, salarios, outros;
    // "Patr. e Inf. Bancárias"
    QString limite_legal, limite_operac, limite_titulo, restricoes;
    bool docs_cont_social = false, docs_alterac = false, docs_cnpj = false;
};

// What the load gives. The load leaves some fields alone: the ME/EPP box unless the
// column is 1, a holding's CNPJ and stake when the column is 0 or NULL.
struct MaisInfCarregada {
    DadosMaisInf dados;
    bool marcaMeEpp = false;
    std::array<bool, 3> escreveCnpj{};
    std::array<bool, 3> escrevePart{};
};

// Reads the client's row; a client without one loads as a new client does. Throws db::Erro.
MaisInfCarregada LeMaisInf(const QString& strConn, qint64 cli_id);

// A save's outcome: saved, or the field that refused it (the window focuses it).
struct ResultadoMaisInf {
    bool gravado = false;
    QString campo;
};

// The three "Salvar" buttons. Each writes its own page only, then shows "Dados
// Processados!"; a failed check shows its message and writes nothing; a database
// failure shows the error message of the record saves.
ResultadoMaisInf SalvaHistorico(const QString& strConn, qint64 cli_id, const DadosMaisInf& d);
ResultadoMaisInf SalvaParticipacoes(const QString& strConn, qint64 cli_id, const DadosMaisInf& d);
ResultadoMaisInf SalvaBancarias(const QString& strConn, qint64 cli_id, const DadosMaisInf& d);

// Leaving a holding's CNPJ field: an empty field passes; otherwise ValidaCNPJ, and on
// failure "CNPJ inválido!". True when the field may keep its text.
bool ConfereCnpjParticipacao(const QString& texto);

}  // namespace quelvar
