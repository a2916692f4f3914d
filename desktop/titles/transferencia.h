#pragma once
// Giving open titles a collecting account: the search by the transfer window's filters,
// the lists its pick boxes offer, the texts of its list and total, and the writing of
// the chosen account (and the server's date) into the marked titles. No windows here;
// frm_transferir shows what these give.
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace quelvar {

// Item data of the kinds list `cbTipoDoc`.
enum class TipoDocTransferencia : int {
    Todos = 1,
    Duplicatas = 2,
    Cheques = 3,
    Notas = 4,
    Outras = 5,
    DuplicatasECheques = 6,
    DuplicatasENotas = 7,
    ChequesENotas = 8,
};

// Item data of the comparison list `txValorTipo`.
enum class ComparacaoValor : int { MaiorA = 1, MenorA = 2, IgualA = 3 };

// An entry of a pick list: its text and its item data.
struct ItemLista {
    QString texto;
    qint64 dado = 0;
};

// The entries of `cbTipoDoc` and `txValorTipo`, in list order.
const QList<ItemLista>& ItensTipoDoc();
const QList<ItemLista>& ItensComparacaoValor();

// The condition of a `cbTipoDoc` entry, ending in " AND "; empty for "Todos" and for
// any other item data.
QString CondicaoEspecie(int tipoDoc);

// A typed number as a 64-bit id; any other text goes as typed, so that it compares as
// the server compares a quoted text with a number.
QVariant IdOuTexto(const QString& texto);

// The filters as the window holds them: texts as typed, the item data of the lists.
struct FiltrosTransferencia {
    bool orfaos = true;        // ckOrfaos
    QString vencInicial;       // txData_Incial
    QString vencFinal;         // txData_final
    QString opDataInicial;     // TxOperacao_data_2_ini
    QString opDataFinal;       // TxOperacao_data_2_fim
    QString operacao;          // txOperacao
    int comparacao = static_cast<int>(ComparacaoValor::MaiorA);  // txValorTipo
    QString valor;             // txValor
    QString digitacao_id;      // txdigitacao_id
    int tipoDoc = static_cast<int>(TipoDocTransferencia::Todos);  // cbTipoDoc
    QString transfInicial;     // txData_tr_ini
    QString transfFinal;       // txData_tr_fim
    qint64 cli_id = 0;         // cbCliente; 0 for "Todos"
    bool fechado = true;       // ckfechado
};

// One title found, with what the list shows of it.
struct TituloTransferencia {
    qint64 digitacao_id = 0;
    QString docto;
    QDate vencimento;
    QString conta;  // the account's name, or "Órfão"
    qint16 esp = 0;
    Moeda valor;
    QString sacado;
    QString cliente;
    qint64 conta_id = 0;
    QString observacao;
};

// The statement of the search with its values, in binding order.
struct ConsultaTransferencia {
    QString sql;
    QVariantList valores;
};
ConsultaTransferencia MontaBuscaTransferencia(const FiltrosTransferencia& f);

// Open titles that match, by due date then value. Throws db::Erro.
QList<TituloTransferencia> BuscaTitulosTransferencia(const QString& strConn, const FiltrosTransferencia& f);

// The nine cell texts of a list line, the mark first ("Sim").
QStringList CelulasTransferencia(const TituloTransferencia& t);

// The target accounts after "Orfanato" (item data 0): every account by name, shown as
// "name Ag: agency C/C: number" when both are filled. Throws db::Erro.
QList<ItemLista> CarregaContasDestino(const QString& strConn);
// Every client by name, item data cli_id. Throws db::Erro.
QList<ItemLista> CarregaClientesTransferencia(const QString& strConn);

// The caption of `lbTot`: the count (left out when 0), " Títulos, Valor Total de: " and
// the total as a money text.
QString TextoTotalTransferencia(int marcados, Moeda total);

// Puts the titles into the account (0: into none) dated with the server's date, all in
// one transaction; ids not above 0 are skipped, and so is a title settled or deleted by
// the time of the write (a settled title keeps the account its settlement posted to): its
// id goes to `naoGravados`. Gives the number of titles written. Nothing is written when
// any statement fails. Throws db::Erro.
int TransfereTitulos(const QString& strConn, const QList<qint64>& ids, qint64 conta_id,
                     QList<qint64>* naoGravados = nullptr);

// The start of the message that names, after a commit, the titles another workstation
// settled or deleted meanwhile (documents follow, separated by ", ").
inline const QString kTitulosDeOutraEstacao = QStringLiteral("Títulos já baixados ou excluídos em outra estação: ");

}  // namespace quelvar
