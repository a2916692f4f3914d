#pragma once
// The remittance writer: the open trade bills of one collecting account turned into one
// CNAB 400 file (CNAB 240 for bank 151) in the layout of the account's bank, with the
// rows of the titles sent and the lines of the report box. Nothing is written unless every record is sound.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace quelvar::cnab {

// The account's settings, as the wizard reads them from contas.
struct ContaRemessa {
    qint64 conta_id = 0;
    QString banco_numero, ag, cc, convenio, cnab_empresa, cnab_cnpj, cnab_banco;
};

// What the wizard passes: the account, its typed ranges (invalid dates: no bound), the
// automatic-protest option, the file and the remittance number.
struct PedidoRemessa {
    ContaRemessa conta;
    QDate data, dataFim;  // transfer dates
    QDate op, opFim;      // typing dates
    bool protesto = false;
    int diasProtesto = 0;
    QString arquivo;
    qint64 sequencial = 0;
};

// The shorten prompt: (limit, caption, text) -> the text the user left.
using Encurtador = std::function<QString(int limite, const QString& legenda, const QString& texto)>;

// One row of the titles grid: key, document number, drawee, value as money, due date.
struct LinhaEnviada {
    qint64 id = 0;
    QString docto, sacado, valor, vencimento;
};

enum class SituacaoRemessa { Gravada, BancoNaoSuportado, Recusada, SemTitulos };

inline const QString kMsgRemessaSemTitulos =
    QStringLiteral("Nenhum título da conta atende às datas informadas: o arquivo de remessa não foi gerado.");

struct ResultadoRemessa {
    SituacaoRemessa situacao = SituacaoRemessa::Recusada;
    QString mensagem;          // why it was refused
    QStringList registros;     // the file's records, in order
    QList<LinhaEnviada> linhas;
    QStringList relatorio;     // lines for the report box
    qint64 totalCentavos = 0;
};

// Builds the remittance (running the title query on strConn, `agora` for the header date
// and time and missing issue dates) without writing anything.
ResultadoRemessa MontaRemessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                              const QDateTime& agora);
inline ResultadoRemessa MontaRemessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                                     const QDate& hoje) {
    return MontaRemessa(strConn, pedido, encurta, QDateTime(hoje, QTime(0, 0)));
}

// MontaRemessa, then the file (CP1252, CR LF after every record), written beside the
// target and renamed over it; the report gets the "CRIADO ARQUIVO" line. Refused or
// unserved runs, and runs that matched no title (a file of header and trailer only), write
// nothing.
ResultadoRemessa Remessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                         const QDateTime& agora);
inline ResultadoRemessa Remessa(const QString& strConn, const PedidoRemessa& pedido, const Encurtador& encurta,
                                const QDate& hoje) {
    return Remessa(strConn, pedido, encurta, QDateTime(hoje, QTime(0, 0)));
}

// The records as the file holds them.
QByteArray TextoArquivo(const QStringList& registros);

// The records written to `caminho` beside it and renamed over it, so a failure leaves an
// old file as it was; empty when written, else why not.
QString GravaRegistros(const QString& caminho, const QStringList& registros);

}  // namespace quelvar::cnab
