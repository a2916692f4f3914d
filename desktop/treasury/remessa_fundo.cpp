/*
 * Builds the fund's remittance in memory, as a header, one detail per title and a trailer, and
 * hands it to the file writer only when every record exists. The settings come first, then the
 * selection is read in blocks while one counter numbers the records. A refusal from any of these
 * steps becomes the result's message. The settings check alone can be called beforehand, so the
 * user hears of a problem before choosing anything else.
 */
#include "remessa_fundo.h"

#include "leitura_blocos.h"
#include "remessa.h"
#include "remessa_487.h"

#include <QSet>

namespace quelvar {

namespace {

// The fund's selection: trade bills of the account transferred within the period, open
// and not excluded, each with its drawee, client and client data.
const char* const kSelecaoFundo =
    "SELECT SQL_NO_CACHE digitacao.digitacao_id, digitacao.vencimento, "
    "digitacao.esp, digitacao.emissao, digitacao.mora, "
    "digitacao.docto, digitacao.cnpj_cpf, digitacao.valor,"
    "sacados.endereco_cob, sacados.praca_pagto, "
    "sacados.cep As sac_cep, sacados.uf As sac_uf, sacados.sacado, "
    "clientes.nome As cli_nome, clientes.cpf_cnpj As cli_cnpj, "
    "cli_dados.endereco, cli_dados.cep, cli_dados.cli_id,"
    "cli_dados.cidade, cli_dados.uf "
    "FROM digitacao JOIN (sacados, clientes, cli_dados) ON "
    "(digitacao.cnpj_cpf = sacados.cnpj_cpf AND "
    "digitacao.cli_id = clientes.cli_id AND "
    "digitacao.cli_id = cli_dados.cli_id) "
    "WHERE digitacao.esp = 2 AND digitacao.data_tr > ? AND digitacao.data_tr <= ? AND digitacao.conta_id = ? "
    "AND digitacao.baixado = 0 AND digitacao.excluido = 0 "
    "ORDER BY digitacao.digitacao_id, sacados.sacados_id";

// Where the selection holds what a title is made of.
const cnab::reg::ColunasTitulo kColunasFundo{0, 1, 3, 4, 5, 6, 7, -1, 8, 9, -1, 10, 11, 12, 13, 14};

}  // namespace

QString RecusaConfiguracaoFundo() {
    try {
        // The same arguments as in RemessaFundo, so both calls ask for the same settings.
        cnab::LeConfig487(false, true);
        return {};
    } catch (const cnab::reg::Recusa& e) {
        return e.mensagem;
    }
}

ResultadoRemessaFundo RemessaFundo(const QString& strConn, const PedidoRemessaFundo& p, const QDate& hoje) {
    ResultadoRemessaFundo r;
    QStringList registros;
    QStringList linhas;
    try {
        const cnab::Config487 cfg = cnab::LeConfig487(false, true);
        const QString onde = QStringLiteral("Conta");
        // The header takes 1, each title the next number and the trailer the last: two titles give
        // 1, 2, 3, 4.
        int contador = 1;
        registros << cnab::Header487({cfg.codigoEmpresa, p.empresa, QStringLiteral("487"), QStringLiteral("Deutsche Bank"),
                                      hoje, p.sequencial},
                                     contador, onde);
        linhas << QStringLiteral("HEADER COMPLETO");
        // The fund's portfolio is always "9"; its records carry no client.
        const cnab::Variante487 variante{QStringLiteral("9"), cfg.agencia, cfg.conta, cfg.digito,
                                         QStringLiteral("00002"), false, false};
        db::LeitorBlocos q(strConn, QString::fromLatin1(kSelecaoFundo), {p.inicio, p.fim, p.conta_id});
        QSet<qint64> vistos;
        while (q.proxima()) {
            // A document with two drawee rows comes twice: its first row serves.
            const qint64 id = q.inteiro(0);
            // Skipped before the counter moves, so a repeat leaves no gap in the numbering. The
            // query's order makes the row kept the one with the lowest sacados_id.
            if (vistos.contains(id)) continue;
            vistos.insert(id);
            const cnab::reg::Titulo t = cnab::reg::LeTitulo(q, kColunasFundo, hoje);
            ++contador;
            registros << cnab::Detalhe487(variante, t, contador);
            linhas << QStringLiteral("TÍTULO ") + t.docto + QStringLiteral(" - ") + t.sacado;
        }
        ++contador;
        linhas << QStringLiteral("CRIANDO ARQUIVO DE REMESSA ");
        registros << cnab::Trailer487(contador, onde);
    } catch (const cnab::reg::Recusa& e) {
        // The progress lines gathered so far are dropped: a refused run returns only its message.
        r.mensagem = e.mensagem;
        return r;
    }
    r.caminho = p.arquivo + QStringLiteral(".txt");
    r.mensagem = cnab::GravaRegistros(r.caminho, registros);
    // An empty message means the write succeeded. On failure caminho is already filled in, so
    // callers must look at gravada to know whether there is a file.
    if (!r.mensagem.isEmpty()) return r;
    linhas << QStringLiteral("CRIADO ARQUIVO ") + r.caminho;
    r.linhas = linhas;
    r.gravada = true;
    return r;
}

}  // namespace quelvar
