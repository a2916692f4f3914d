#pragma once
// The contract addendum ("Termo Aditivo") of one operation: the parties, the client's
// contract date, the guarantor and the net paid; the zizuzedav layout also the IOF, ad
// valorem, discount and the client's partners. Templates "aditivo_zizuzedav.htm" and
// "aditivo_fundo.htm", read whole, with placeholders written "#NAME#".
#include "documentos.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvar {

inline const QString kModeloAditivo = QStringLiteral("aditivo_zizuzedav.htm");
inline const QString kModeloAditivoFundo = QStringLiteral("aditivo_fundo.htm");

struct PedidoAditivo {
    qint64 operacao = 0;
    bool fundo = false;
};

// The main statement's row (NULL where the client lacks the row), and the partners.
struct DadosAditivo {
    QVariant empresa, cnpjEmpresa, enderecoEmpresa, cidadeEmpresa, ufEmpresa, rep_legal;
    QDate data_2;
    qint64 operacao = 0;
    Moeda liquido, adval, subtot_iof, desagio;
    QVariant endereco, cidade, uf;
    QDate contrato;  // contrato_data_2, or contrato_data_fundo in the fund layout
    QVariant nome, cpf_cnpj;
    QVariant fiadorNome, fiadorRg, fiadorCpf;
    QList<SocioDocumento> socios;
};

// nullopt when the operation has no row. Throws db::Erro.
std::optional<DadosAditivo> LeDadosAditivo(const QString& strConn, const PedidoAditivo& pedido);
QString TextoAditivo(const QString& modelo, const DadosAditivo& dados, const PedidoAditivo& pedido);
// Loads the template, reads the operation, writes and opens the page. A missing
// operation: "Operação não encontrada ou excluída!" and no page; a zizuzedav addendum
// with a blank guarantor warns "Fiador em Branco" and goes on.
void GeraAditivo(const PedidoAditivo& pedido);

}  // namespace quelvar
