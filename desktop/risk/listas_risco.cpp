/*
 * Streams query rows to callbacks for the risk windows' name lists and picker searches. The two
 * name lists share lerNomes and differ only in their statement, while the picker search builds its
 * own from what was typed and can be stopped midway through its callback's return value. Both of
 * those loops run `eventos` at the same row interval. ClientesDoSacado works differently: it
 * gathers its rows and returns them as a list.
 */
#include "listas_risco.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "leitura_blocos.h"

namespace quelvar {

namespace {

// Counted in rows read: `eventos` runs after rows 500, 1000 and so on, and not at all for a
// shorter list.
constexpr int kLinhasEntreEventos = 500;

// The statement must select the name first and the id second, since both are read by position.
void lerNomes(const QString& sql, const LinhaNome& linha, const std::function<void()>& eventos) {
    db::LeitorBlocos l(strConn, sql);
    int n = 0;
    while (l.proxima()) {
        linha(l.texto(0), l.inteiro(1));
        if (++n % kLinhasEntreEventos == 0 && eventos) eventos();
    }
}

// The display digits of a stored document through the CPF or CNPJ mask.
QString mascarado(const QString& codigo, bool aceitaCpf) {
    const QString digitos = CPFCNPJDoCodigo(codigo);
    // The length is judged on the digits, but the mask is given the stored code.
    if (digitos.size() == 14 || (aceitaCpf && digitos.size() == 11)) return MascaraCPFCNPJ(codigo);
    return QString();
}

}  // namespace

void LeNomesClientesRisco(const LinhaNome& linha, const std::function<void()>& eventos) {
    lerNomes(QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN nome, cli_id FROM clientes ORDER BY nome"), linha,
             eventos);
}

void LeNomesSacadosRisco(const LinhaNome& linha, const std::function<void()>& eventos) {
    lerNomes(QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN sacado, sacados_id FROM sacados ORDER BY sacado"),
             linha, eventos);
}

void ProcuraSeletorRisco(SeletorRisco tipo, const QString& nome, const QString& documento,
                         const std::function<void(const LinhaSeletorRisco&)>& linha,
                         const std::function<bool()>& eventos) {
    const bool sacado = tipo == SeletorRisco::Sacado;
    const QString colNome = sacado ? QStringLiteral("sacado") : QStringLiteral("nome");
    const QString colDoc = sacado ? QStringLiteral("cnpj_cpf") : QStringLiteral("cpf_cnpj");
    const QString tabela = sacado ? QStringLiteral("sacados") : QStringLiteral("Clientes");
    const QString base = QStringLiteral("SELECT SQL_NO_CACHE %1, %2 From %3").arg(colNome, colDoc, tabela);
    QString sql;
    QVariantList valores;
    QString digitos;
    for (QChar c : documento)
        if (c.isDigit()) digitos.append(c);
    // Punctuation is already dropped, so "12.345" searches for "112345%". A single digit is too
    // little and leaves the choice to the name.
    if (digitos.size() >= 2) {
        sql = base + QStringLiteral(" WHERE %1 LIKE ? ORDER BY %1").arg(colDoc);
        valores << QStringLiteral("1") + digitos + QLatin1Char('%');
    } else if (nome.size() >= 2) {
        sql = base + QStringLiteral(" WHERE %1 LIKE ? ORDER BY %1").arg(colNome);
        valores << QLatin1Char('%') + db::escaparLike(nome) + QLatin1Char('%');
    } else {
        sql = base + QStringLiteral(" ORDER BY %1").arg(colNome);
    }
    db::LeitorBlocos l(strConn, sql, valores);
    int n = 0;
    while (l.proxima()) {
        // The client picker masks a CPF too: an empty column would hand the panel nothing.
        linha({mascarado(l.texto(1), true), l.texto(0)});
        // The row is handed over before this test, so a stopped search has already delivered a
        // multiple of 500 rows.
        if (++n % kLinhasEntreEventos == 0 && eventos && !eventos()) return;
    }
}

// Grouping by name folds clients of the same name into one row.
QList<ClienteDoSacado> ClientesDoSacado(qint64 documento) {
    QList<ClienteDoSacado> r;
    db::LeitorBlocos l(strConn,
                       QStringLiteral("select digitacao.cnpj_cpf as dig_cnpj, clientes.nome, clientes.cpf_cnpj as "
                                      "cli_cnpj from digitacao join clientes on clientes.cli_id = digitacao.cli_id "
                                      "where digitacao.cnpj_cpf = ? group by nome"),
                       {documento});
    while (l.proxima()) r.append({CPFCNPJDoCodigo(l.texto(2)), db::cortarTexto(l.texto(1), 30)});
    return r;
}

}  // namespace quelvar
