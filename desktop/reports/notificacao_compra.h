#pragma once
// The purchase notice printed straight to the printer: one letter per drawee of an
// operation, listing the drawee's titles other than cheques, in ten text blocks placed
// at fixed left offsets (in twips) one line under the other. Building the blocks and
// laying them out in lines are here; drawing the lines is the window side's
// (ui/frm_notificacao_compra.h).
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvar {

// The ten blocks; lines inside a block are separated by CR LF.
struct CartaNotificacaoCompra {
    QString cabecalho;     // the notices window's heading, as typed
    QString destinatario;  // drawee and billing address; empty without an address
    QString corpo;         // salutation, notice and the client's identification
    QString titulos, valores, bancos, vencimentos;  // the four columns, header first
    QString anuencia;      // the client's acknowledgement; empty when not asked for
    QString assinatura;    // the company's signature block
    QString fechamento;    // closing paragraph
};

// The letter of drawee `documento` (the stored number, "1" followed by the digits) in
// the operation; nullopt when the drawee has no title other than a cheque there (or the
// document is no number). A drawee without a `sacados` row still gets the company's
// lines, with an empty address block. Throws db::Erro.
std::optional<CartaNotificacaoCompra> MontaCartaNotificacaoCompra(const QString& strConn, qint64 operacao,
                                                                  const QString& documento,
                                                                  const QString& cabecalho, bool anuencia);

// Left edges, in twips from the printable area.
inline constexpr int kMargemCabecalhoCompra = 3000;
inline constexpr int kMargemTextoCompra = 500;
inline constexpr int kColunasCompra[4] = {500, 2000, 4000, 6000};  // title, value, bank, due date

// One printed line: its page (from 0), its line on the page (from 0), and the texts
// that start on it, each at its left edge in twips.
struct LinhaCartaCompra {
    int pagina = 0;
    int linha = 0;
    QList<QPair<int, QString>> textos;
};

// The letter laid out on pages of `linhasPorPagina` lines (at least 1). Empty lines are
// counted but not listed. The four columns share their lines; a column row that would
// pass the page's bottom starts a new page under the four headers again.
QList<LinhaCartaCompra> DispoeCartaNotificacaoCompra(const CartaNotificacaoCompra& carta, int linhasPorPagina);

}  // namespace quelvar
