#pragma once
// The HTML notices to one drawee of an operation: the endorsement notice and the purchase
// notice, plain or with the client's consent block. Each lists the drawee's titles in the
// operation (every kind and state) under the drawee's address, the client's and the
// company's lines and the heading typed in the notices window; it is shown in the browser
// or, in batch, printed.
#include "documentos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace quelvar {

enum class FormaNotificacaoHtml { Endosso, Compra, CompraAnuencia };

// "notificacao_endosso.html" or "notificacao_compra.html".
QString ModeloNotificacaoHtml(FormaNotificacaoHtml forma);

struct TituloNotificacaoHtml {
    QVariant docto;
    Moeda valor;
    QDate vencimento;
    QVariant conta;  // the collecting account's name; NULL for none
};

// The titles in the database's order with the client of the last row read, then the
// drawee (all NULL without a sacados row) and the company.
struct DadosNotificacaoHtml {
    QList<TituloNotificacaoHtml> titulos;
    QVariant cliente, clienteDocumento, clienteFone;
    QVariant sacado, enderecoSacado, cepSacado, pracaSacado, ufSacado;
    QVariant empresa, enderecoEmpresa, cidadeEmpresa, ufEmpresa, cepEmpresa, telefoneEmpresa, faxEmpresa;
};

// `sacado` is the stored document as text; one that is no number has no titles and no
// drawee row. Titles whose client has no clientes or cli_dados row are left out.
// Throws db::Erro.
DadosNotificacaoHtml LeDadosNotificacaoHtml(const QString& strConn, qint64 operacao, const QString& sacado,
                                            FormaNotificacaoHtml forma);
QString TextoNotificacaoHtml(const ModeloRelatorio& modelo, const DadosNotificacaoHtml& dados,
                             FormaNotificacaoHtml forma, const QString& cabecalho);

// Loads the template, reads, writes Relatorio.htm and shows it (lote: prints it). False,
// after telling the user, when the template is missing, a statement fails or the page
// could not be written; the calling command ends there.
bool GeraNotificacaoHtml(FormaNotificacaoHtml forma, qint64 operacao, const QString& sacado,
                         const QString& cabecalho, bool lote);

}  // namespace quelvar
