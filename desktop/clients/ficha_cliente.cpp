/*
 * Makes a client current and supplies the header line, blacklist mark and questions that its
 * record hub shows. Two entry points share the same row reader: one publishes the name and number
 * in program-wide variables, the other publishes the id. They differ in timing, as the first
 * changes that shared state after the row is found, and the second before it reads anything.
 */
#include "ficha_cliente.h"

#include "banco.h"
#include "campos_cliente.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "menu.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

QString RotuloCliente(const QString& nome, const QString& cpf_cnpj) {
    // Fifteen characters are the leading 1 plus a CNPJ's 14 digits: "112345678000195" is shown as
    // 12.345.678/0001-95. Any other length takes the CPF mask.
    const bool cnpj = cpf_cnpj.size() == 15;
    return QStringLiteral("Cliente: ") + nome + (cnpj ? QStringLiteral("  -  CNPJ: ") : QStringLiteral("  -  CPF: ")) +
           FormataArroba(CPFCNPJDoCodigo(cpf_cnpj),
                         cnpj ? QStringLiteral("@@.@@@.@@@/@@@@-@@") : QStringLiteral("@@@.@@@.@@@-@@"));
}

FichaCliente LeFichaCliente(const QString& strConn, qint64 id) {
    FichaCliente f;
    f.id = id;
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE nome, cpf_cnpj  FROM clientes WHERE cli_id = ?"),
                               {id64(id)});
    if (!q.next()) return f;
    f.achado = true;
    f.nome = TextoDoBanco(q.value(0));
    f.cpf_cnpj = TextoDoBanco(q.value(1));
    f.rotulo = RotuloCliente(f.nome, f.cpf_cnpj);
    return f;
}

bool ListaNegraCliente(const QString& strConn, qint64 id) {
    const QVariant v = db::escalar(strConn, QStringLiteral("SELECT lista_negra from cli_dados where cli_id = ?"),
                                   {id64(id)});
    // A client without a cli_dados row, or with NULL in the column, counts as not blacklisted.
    return !v.isNull() && v.isValid() && v.toLongLong() == 1;
}

FichaCliente CarregaClienteFicha(const QString& strConn, qint64 id) {
    FichaCliente f = LeFichaCliente(strConn, id);
    // Must come before the assignments below, so that an unknown id leaves the previous client's
    // name and number in place.
    if (!f.achado) return f;
    IDR_NOME_CLIENTE = f.nome;
    IDR_CNPJ_CLIENTE = f.cpf_cnpj.toLongLong();
    HabilitaItensCliente(true);
    // Runs last: if it throws, the name, the number and the menu items already belong to this
    // client.
    f.listaNegra = ListaNegraCliente(strConn, id);
    return f;
}

void AvisaListaNegra() {
    prompter().mensagem(QStringLiteral("Cliente na Lista Negra!!!"), Botoes::Ok, Icone::Critico,
                        QStringLiteral("Atenção!!!"));
}

bool ConfirmaFechaSubJanela(SubJanelaFicha qual) {
    QString texto;
    switch (qual) {
        case SubJanelaFicha::Cadastro:
            texto = QStringLiteral("Existe um cadastro aberto, deseja que ele seja fechado?");
            break;
        case SubJanelaFicha::Socios:
            texto = QStringLiteral("Existe um cadastro de sócio aberto, deseja que ele seja fechado?");
            break;
        case SubJanelaFicha::Fiador:
            texto = QStringLiteral("Existe um cadastro de fiador aberto, deseja que ele seja fechado?");
            break;
    }
    // An answer other than Yes counts as a refusal to close.
    return Pergunta(texto, Botoes::YesNo, Icone::Pergunta, QStringLiteral("Atenção")) == Resposta::Yes;
}

QString CarregaFichaClienteDados(const QString& strConn, qint64 id) {
    // Set before the read, so the id and the three menu items change even when the client has no
    // row or the read fails.
    IDR_CLIENTE = id;
    for (const char* item : {"mnuclieFicha", "mnuCliAltera", "mnufechar"})
        HabilitaItemMenu(QString::fromLatin1(item), true);
    try {
        return LeFichaCliente(strConn, id).rotulo;
    } catch (const db::Erro&) {
        // Nothing is reported here; the header keeps its line.
        return {};
    }
}

}  // namespace quelvar
