#pragma once
// The client risk panel's figures (CarregaRiscoCliente): the client's name, document and
// contact data, nineteen position rows over the client's own titles, four summary rows of
// its operations and four index bars. Reads only.
#include "figuras_risco.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quelvar {

// The client's contact boxes, named after them.
struct ContatoCliente {
    QString txEndereco, txCep, txCidade, txBairro, txUf, txFone, txFax, txContato, txContatoFone, txObservacoes;
    bool operator==(const ContatoCliente&) const = default;
};

// Rows of vg2.
namespace linha_resumo {
inline constexpr int totalOperado = 1, mediaPorOp = 2, totalLiquidados = 3, riscoComoSacado = 4;
}

struct FigurasCliente {
    bool encontrado = false;
    // Found, but the client has no operation: the grids stay empty and the notice shows.
    bool semOperacoes = false;
    qint64 cli_id = 0;
    qint64 documento = 0;  // the stored cpf_cnpj as read
    QString nome;
    QString txcnpj_cpf;  // bare digits
    ContatoCliente contato;
    QList<LinhaRisco> vg1, vg2;
    BarraRisco vpb_dup, vpb_che, vpb_venc, vpb_liq;
};

// The figures of the client `clienteSolicitado` when it is 1 or more, else of the client
// holding the document `cpfcnpj` (bare digits). Block dates are the server's (CURDATE());
// the clearing window starts from `hoje`, the workstation's date. Throws db::Erro when a
// query fails; `r` then holds what was read so far.
void LeFigurasCliente(const QString& cpfcnpj, qint64 clienteSolicitado, const QDate& hoje, FigurasCliente& r);

// cli_dados.lista_negra of the client; a client without cli_dados is not blacklisted.
bool ClienteNaListaNegra(qint64 cli_id);
// The stored document of a client; 0 when there is no such client.
qint64 DocumentoDoCliente(qint64 cli_id);

}  // namespace quelvar
