#pragma once
// Titles of one operation in every state a notice must judge, for the tests of each path
// that writes a notice: which are listed and which are left out.
#include "banco.h"

#include <QString>
#include <QStringList>

namespace quelvar::teste {

// The drawee with titles in every state, and one whose only title was repurchased.
inline constexpr qint64 kSacadoEstados = 111111111000111;
inline constexpr qint64 kSacadoSoRecomprado = 122222222000122;

struct TituloEstado {
    const char* docto;
    const char* colunas;  // the state columns: substituido, excluido, baixado, tipo_baixa, recompra, ...
    bool listado;
};

// Columns after (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, esp, conta_id).
inline constexpr const char* kColunasEstado =
    "substituido, substituto, excluido, baixado, tipo_baixa, recompra, estorno, fechado, substituido_parcialmente";

inline const TituloEstado kTitulosEstados[] = {
    {"EM-ABERTO", "0, 0, 0, 0, 0, 0, 0, 0, 0", true},
    {"SUBSTITUIDO", "1, 0, 0, 1, 4, 0, 0, 0, 0", false},
    {"SUBSTITUTO", "0, 1, 0, 0, 0, 0, 0, 0, 0", true},
    {"EXCLUIDO", "0, 0, 1, 0, 0, 0, 0, 0, 0", false},
    {"RECOMPRADO", "0, 0, 0, 1, 3, 1, 0, 0, 0", false},
    {"RECOMPRADO-PARCIAL", "0, 0, 0, 1, 3, 1, 0, 1, 1", false},
    {"RESTO-DA-RECOMPRA", "0, 1, 0, 0, 0, 0, 0, 1, 0", true},
    // The flag stays after the repurchase is reversed, and a settlement into the general
    // cash sets it too: both still listed.
    {"RECOMPRA-ESTORNADA", "0, 0, 0, 0, 0, 1, 1, 0, 0", true},
    {"BAIXA-CAIXA-GERAL", "0, 0, 0, 1, 1, 1, 0, 0, 0", true},
    {"RETORNO-BANCO", "0, 0, 0, 5, 5, 0, 0, 0, 0", true},
};

// Writes the titles into operation `operacao` of client `cliente` (duplicatas, account
// `conta`): those of kTitulosEstados for kSacadoEstados, one repurchased for
// kSacadoSoRecomprado.
inline void GravaTitulosEstados(const QString& strConn, qint64 operacao, qint64 cliente, qint64 conta) {
    const auto grava = [&](const QString& docto, qint64 sacado, const QString& colunas) {
        db::executar(strConn,
                     QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, "
                                    "esp, conta_id, ") +
                         QLatin1String(kColunasEstado) + QStringLiteral(") VALUES (?, ?, ?, 100, '2024-04-10', ?, 2, ?, ") +
                         colunas + QLatin1Char(')'),
                     {operacao, cliente, docto, sacado, conta});
    };
    for (const TituloEstado& t : kTitulosEstados)
        grava(QLatin1String(t.docto), kSacadoEstados, QLatin1String(t.colunas));
    grava(QStringLiteral("SO-RECOMPRADO"), kSacadoSoRecomprado, QLatin1String(kTitulosEstados[4].colunas));
}

// The doctos a notice to kSacadoEstados lists, sorted.
inline QStringList TitulosListados() {
    QStringList r;
    for (const TituloEstado& t : kTitulosEstados)
        if (t.listado) r.append(QLatin1String(t.docto));
    r.sort();
    return r;
}

}  // namespace quelvar::teste
