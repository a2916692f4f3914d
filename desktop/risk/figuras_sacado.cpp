#include "figuras_sacado.h"

#include "banco.h"
#include "estado.h"

#include <QSqlQuery>

namespace quelvar {

OpcoesFigurasSacado OpcoesPainelSacado() {
    OpcoesFigurasSacado o;
    o.liquidezZeroSemLiquidados = false;
    o.linhasLiquidadasSemSacado = true;
    o.cepOitoDigitos = true;
    return o;
}

OpcoesFigurasSacado OpcoesPainelSimplificado() {
    OpcoesFigurasSacado o;
    o.liquidezZeroSemLiquidados = false;
    o.linhasLiquidadasSemSacado = false;
    o.cepOitoDigitos = false;
    return o;
}

std::array<double, 12> GraficoMensalSacado(qint64 documento) {
    std::array<double, 12> meses{};
    // The months come grouped but in no useful order: each sum goes to its own month. The
    // drawee's titles first, read from their index: left to itself the server starts from
    // the operations and reads every title of every one of them.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE SUM(valor) As ValorTotal, MONTH(vencimento) AS mes, YEAR(vencimento) AS "
                       "ano  From digitacao STRAIGHT_JOIN operacao ON digitacao.operacao_id = operacao.operacao_id WHERE "
                       "digitacao.cnpj_cpf = ? AND digitacao.excluido = 0 GROUP BY MONTH(vencimento) ORDER BY "
                       "vencimento"),
        {documento});
    while (q.next()) {
        const QVariant mes = q.value(1);
        if (mes.isNull()) continue;
        const int m = mes.toInt();
        if (m >= 1 && m <= 12) meses[static_cast<size_t>(m - 1)] += q.value(0).toDouble();
    }
    return meses;
}

QString RotuloMes(int mes) {
    static const char* const kMeses[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                           "jul", "ago", "set", "out", "nov", "dez"};
    return mes >= 1 && mes <= 12 ? QString::fromLatin1(kMeses[mes - 1]) : QString();
}

}  // namespace quelvar
