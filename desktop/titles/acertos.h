#pragma once
// A client's adjustments (`acertos`): the rows of one client, the history codes a new
// row may take, and the amounts prepared for the late interest or the extension of a
// title. No windows here; frm_acertos shows what these give, and stores new rows through the
// ledger (LancaAcertosDigitados).
#include "lancamentos.h"
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvar {

// Late interest: the history preselected for a new row.

// One stored row as the list shows it.
struct LinhaAcerto {
    qint64 acertos_id = 0;
    Moeda valor;
    QDate data_lanc;     // invalid when the row has none
    QString historico;   // the history name alone
    QString observacoes;
};

// A history code offered for a new row: "category - name".
struct HistoricoAcerto {
    qint64 historico_id = 0;
    QString texto;
};

// What a title's interest fills in for a new row.
struct AcertoPreparado {
    QString valor;  // money text; empty when the database gave no interest
    QString observacoes;
};

// Both dates included. A limit that is no date (invalid QDate) matches nothing.
struct PeriodoAcertos {
    QDate inicio;
    QDate fim;
};

// History codes longer than two characters, as "category - name", sorted by that text
// without regard to case or accents. Throws db::Erro.
QList<HistoricoAcerto> CarregaHistoricos(const QString& strConn);
// The text of one history code read again; nullopt when the code no longer exists.
std::optional<QString> TextoHistorico(const QString& strConn, qint64 historico_id);

// The client's name; empty when the client is not on file. Throws db::Erro.
QString NomeCliente(const QString& strConn, qint64 cli_id);

// The client's rows, newest first, optionally only those posted within the period.
// Rows whose history code no longer exists are left out. Throws db::Erro.
QList<LinhaAcerto> CarregaLinhasAcertos(const QString& strConn, qint64 cli_id,
                                        const std::optional<PeriodoAcertos>& periodo = std::nullopt);
Moeda TotalAcertos(const QList<LinhaAcerto>& linhas);
// "Total: " and the money text of the total.
QString TextoTotal(Moeda total);

// The money text of a typed amount ("R$ 1.234,50"); a text that is no number comes back
// unchanged.
QString TextoValorAcerto(const QString& texto);
// The amount a typed or shown text holds; nullopt when empty or no number.
std::optional<Moeda> ValorAcerto(const QString& texto);

// The late interest of a title up to the server's date, ready for a new row; nullopt
// when the title does not exist. Throws db::Erro.
std::optional<AcertoPreparado> PreparaAcertoMora(const QString& strConn, qint64 digitacao_id);
// The interest of extending a title from dataAntiga to dataNova (dd/mm/yyyy); nullopt
// when the title does not exist. Throws db::Erro.
std::optional<AcertoPreparado> PreparaAcertoProrrogacao(const QString& strConn, qint64 digitacao_id,
                                                         const QString& dataAntiga, const QString& dataNova);

}  // namespace quelvar
