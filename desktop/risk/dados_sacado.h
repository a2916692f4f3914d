#pragma once
// "Dados do Sacado": how one drawee's titles of closed operations stand (settled, to fall
// due, overdue, by kind), the small cheques in clearing, the flagged titles, the late
// interest received and the dates of the drawee's first and latest operation. Reads only.
#include <QDate>
#include <QString>
#include <functional>

namespace quelvar {

// An amount in ten-thousandths and a count.
struct FiguraDadosSacado {
    qint64 dezmilesimos = 0;
    qint64 qtd = 0;
    bool operator==(const FiguraDadosSacado&) const = default;
};

// A block of figures: the total, cheques (kind 1), trade bills (kind 2) and every other
// kind added up. The total's amount is the sum of the three amounts as shown (to the cent).
struct BlocoDadosSacado {
    FiguraDadosSacado total, cheques, duplicatas, outros;
    bool operator==(const BlocoDadosSacado&) const = default;
};

struct DadosSacado {
    bool encontrado = false;
    QString sacado;
    QString cnpj_cpf;  // the document's digits, as stored without its leading "1"
    BlocoDadosSacado liquidados, aVencer, vencidos, risco;
    FiguraDadosSacado compensacao, protesto, recompra, prorrogado, atraso;
    // No custody figure is defined: always zero.
    FiguraDadosSacado custodia;
    qint64 multasDezmilesimos = 0;
    QDate primeiraOp, ultimaOp;  // invalid when the drawee's row has none
};

// The figures of the drawee whose stored document is `documento`, with `hoje` the
// workstation's date. `eventos` runs once, after the drawee's row is read. Throws db::Erro
// when a statement fails; `r` then holds what was read so far.
void LeDadosSacado(const QString& strConn, qint64 documento, const QDate& hoje, const std::function<void()>& eventos,
                   DadosSacado& r);

}  // namespace quelvar
