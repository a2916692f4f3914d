/*
 * Lists, adds and removes the partners kept in cli_dados_socios for one client. AdicionaSocio puts
 * its checks and the date question in front of InsereSocio and turns a db::Erro into a message and
 * a result, whereas ListaSocios, InsereSocio and RemoveSocio let the exception reach the caller.
 * The id that ListaSocios places in each row is what RemoveSocio needs to delete that partner.
 */
#include "socios.h"

#include "banco.h"
#include "campos_cliente.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "numeros.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

const QString kMascaraCpf = QStringLiteral("@@@.@@@.@@@-@@");

}  // namespace

QList<LinhaSocio> ListaSocios(const QString& strConn, qint64 cli_id) {
    QList<LinhaSocio> r;
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE * From cli_dados_socios WHERE cli_id = ? ORDER BY nome"),
        {id64(cli_id)});
    while (q.next()) {
        LinhaSocio l;
        l.id = q.value(QStringLiteral("cli_dados_socios_id")).toLongLong();
        // The mask is filled from the right, so a code with fewer than 11 characters shows blanks
        // at its left.
        l.cpf = FormataArroba(CPFCNPJDoCodigo(TextoDoBanco(q.value(QStringLiteral("cpf")))), kMascaraCpf);
        l.nome = TextoDoBanco(q.value(QStringLiteral("nome")));
        r << l;
    }
    return r;
}

// The values follow the column list by position, so both must change together. uf gets an empty
// QString, and sexo keeps its first letter only: "Masculino" goes in as "M".
void InsereSocio(const QString& strConn, qint64 cli_id, const DadosSocio& d) {
    db::executar(strConn,
                 QStringLiteral("INSERT INTO cli_dados_socios (cli_id, nome, cpf, rg, oe, oe_data, naturalidade, uf, "
                                "sexo, est_civil, conjuge, filiacao1, filiacao2) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {id64(cli_id), d.nome, CpfArmazenado(d.cpf), d.rg, d.oe,
                  DataParaBanco(d.oeData), d.naturalidade, QString(), d.sexo.left(1), d.estCivil, d.conjuge,
                  d.filiacao1, d.filiacao2});
}

ResultadoSocio AdicionaSocio(const QString& strConn, qint64 cli_id, DadosSocio& d) {
    // A text that reads as a number is refused here, before the date question and any write.
    for (const QString* t : {&d.nome, &d.naturalidade, &d.filiacao1, &d.sexo, &d.estCivil}) {
        if (EhNumero(*t)) {
            MsgBox(QStringLiteral("Entre corretamente com os dados"), Icone::Critico, QStringLiteral("Erro!"));
            return ResultadoSocio::DadosIncorretos;
        }
    }
    if (d.oeData.size() < 2) {
        if (Pergunta(QStringLiteral("A data de expedição do RG está nula. Será adotada a data de hoje, OK?"),
                     Botoes::YesNo, Icone::Exclamacao, QStringLiteral("Data")) != Resposta::Yes) {
            MsgBox(QStringLiteral("Digite uma data válida"), Icone::Critico, QStringLiteral("ATENÇÃO"));
            return ResultadoSocio::SemData;
        }
        d.oeData = textoData(relogio().hoje());
    }
    // Comes after the date question, so a short name can return with d.oeData already set to
    // today.
    if (d.nome.size() < 3) return ResultadoSocio::NomeCurto;
    try {
        InsereSocio(strConn, cli_id, d);
    } catch (const db::Erro& e) {
        MostraErroGravacao(e);
        return ResultadoSocio::Erro;
    }
    return ResultadoSocio::Gravado;
}

bool RemoveSocio(const QString& strConn, qint64 socio_id) {
    if (Pergunta(QStringLiteral("Deseja remover este sócio?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Atenção!")) != Resposta::Yes)
        return false;
    db::executar(strConn, QStringLiteral("DELETE From cli_dados_socios WHERE cli_dados_socios_id = ?"),
                 {id64(socio_id)});
    return true;
}

}  // namespace quelvar
