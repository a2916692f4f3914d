/*
 * Turns the filters of a title search into one parameterised SQL statement, runs it and hands back
 * its rows. MontaBuscaTitulos starts from one of two fixed heads, appends a condition with its
 * value for each filter in use, and closes with the sort. BuscaTitulos then reads the whole result
 * into memory, while LeitorTitulos hands it over row by row from blocks. Both depend on field
 * positions that follow the select list, so a change to the SQL text must be matched in the enums
 * and position tables below. The remaining functions supply headers, sort options and the lists
 * and lookups for the filter boxes.
 */
#include "busca_titulos.h"

#include "banco.h"
#include "celulas_titulo.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "formatos.h"
#include "planilha_modelo.h"
#include "valores_sql.h"

#include <QDate>
#include <QSqlQuery>

namespace quelvar {

namespace {

// The select list up to the late interest, the same for both searches.
const QString kCampos = QStringLiteral(
    "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS digitacao.vencimento, "
    "digitacao.operacao_id, digitacao.valor, "
    "digitacao.esp, digitacao.docto, "
    "digitacao.nosso_numero As nosso_numero, "
    "digitacao.baixa, "
    "digitacao.digitacao_id, "
    "digitacao.custodia, "
    "IFNULL(digitacao.data_tr, 'Órfão') As data_tr, "
    "IFNULL(digitacao.banco, '0') As banco, "
    "IFNULL(digitacao.agencia, '0') As agencia, "
    "IFNULL(digitacao.cmp, '0') As cmp, "
    "IFNULL(digitacao.cnc7, 'Ausente') As cnc7, "
    "digitacao.fechado, "
    "digitacao.baixa_vencido, "
    "digitacao.recompra, "
    "digitacao.prorrogado, "
    "IFNULL(digitacao.substituicao_id, '0') As substituicao_id, "
    "digitacao.devolvido, "
    "digitacao.protesto, "
    "digitacao.estorno, "
    "digitacao.cli_id, "
    "digitacao.data_digitacao, "
    "digitacao.emissao, "
    "digitacao.observacao, "
    "IF(digitacao.baixado = 0, ((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(NOW(), "
    "digitacao.vencimento)), IF(digitacao.mora_valor > 0, digitacao.mora_valor, '0')) As mora_valor, ");

// Both heads insert this piece, but after a different number of fields, so the account name is
// field 32 in one search and 30 in the other. The separate enums exist for that reason.
const QString kContaEOperacao = QStringLiteral(
    "IFNULL(contas.nome, 'Órfão') AS Conta_nome, "
    "operacao.data_2, "
    "IFNULL(representante.nome, 'Sem Representante') As Rep_nome, ");

// Must stay the last selected field: it ends without a comma because FROM follows it directly.
const QString kTipoBaixa = QStringLiteral("IFNULL(tipo_baixa.tipo, 'Não Baixado') As Tipo_baixa ");

// The representative is reached through cli_dados, so a head has to join cli_dados before it
// appends this piece.
const QString kJuncoesFinais = QStringLiteral(
    "LEFT JOIN contas ON digitacao.conta_id = contas.conta_id "
    "LEFT JOIN representante ON cli_dados.rep_id = representante.rep_id "
    "LEFT JOIN tipo_baixa ON digitacao.tipo_baixa = tipo_baixa.tipo_baixa_id ");

// The drawee is an inner join, so a title without a sacados row is not listed. The other tables
// are left joins: a title whose account is missing still appears, with "Órfão" as the account
// name. This constant is built from the ones above it, and they must stay defined earlier in the
// file to be initialised first.
const QString kCabeca = kCampos +
    QStringLiteral("clientes.nome, clientes.cpf_cnpj as clidoc, "
                   "sacados.sacado, sacados.cnpj_cpf AS SacadoDoc, sacados.telefone as sacfone, ") +
    kContaEOperacao + kTipoBaixa +
    QStringLiteral("FROM digitacao JOIN sacados ON digitacao.cnpj_cpf = sacados.cnpj_cpf "
                   "LEFT JOIN clientes ON digitacao.cli_id = clientes.cli_id "
                   "LEFT JOIN cli_dados ON digitacao.cli_id = cli_dados.cli_id "
                   "LEFT JOIN operacao ON digitacao.operacao_id = operacao.operacao_id ") +
    kJuncoesFinais + QStringLiteral("WHERE ");

// The checking list: only titles whose client, client details and operation exist, each
// with its checklist when it has one.
const QString kCabecaChecagem = kCampos +
    QStringLiteral("clientes.nome, "
                   "sacados.sacado, sacados.cnpj_cpf AS SacadoDoc, ") +
    kContaEOperacao +
    QStringLiteral("IFNULL(checagem.nota_fiscal_original, '0') AS nota_fiscal_original, "
                   "IFNULL(checagem.nota_fiscal_xerox, '0') AS nota_fiscal_xerox, "
                   "IFNULL(checagem.canhoto_original, '0') AS canhoto_original, "
                   "IFNULL(checagem.porte_documento, '0') AS porte_documento, "
                   "IFNULL(checagem.restritivo, '0') AS restritivo, "
                   "IFNULL(checagem.notificacao, '0') AS notificacao, ") +
    kTipoBaixa +
    QStringLiteral("FROM digitacao JOIN (sacados, clientes, cli_dados, operacao) ON (digitacao.cnpj_cpf = "
                   "sacados.cnpj_cpf AND "
                   "digitacao.cli_id = clientes.cli_id AND digitacao.cli_id = cli_dados.cli_id AND "
                   "digitacao.operacao_id = operacao.operacao_id) ") +
    kJuncoesFinais + QStringLiteral("LEFT JOIN checagem ON digitacao.digitacao_id = checagem.digitacao_id ") +
    QStringLiteral("WHERE ");

// Select-list positions: the same up to the late interest in both searches.
enum Campo {
    // Positions count from 0 in the order of kCampos: vencimento is 0, operacao_id is 1, valor is
    // 2. A field inserted into the SQL needs its enumerator at the same place, or every later cell
    // shows its neighbour's value.
    fVencimento, fOperacao, fValor, fEsp, fDocto, fNossoNumero, fBaixa, fDigitacaoId, fCustodia, fDataTr,
    fBanco, fAgencia, fCmp, fCnc7, fFechado, fBaixaVencido, fRecompra, fProrrogado, fSubstituicao, fDevolvido,
    // fMora is 26, the last shared position. For an unsettled title the server computes it from a
    // monthly percentage over 30 days: a rate of 6 on 1000.00, ten days overdue, gives 6 * 1000 /
    // 100 / 30 * 10 = 20. Before the due date the day count, and so the result, is negative. A
    // settled title gives its stored amount, or 0 when that is not above zero.
    fProtesto, fEstorno, fCliId, fDataDigitacao, fEmissao, fObservacao, fMora,
    // The title manager's.
    fCliente, fCliDoc, fSacado, fSacadoDoc, fSacFone, fConta, fData2, fRepresentante, fTipoBaixa,
};
// The checking list's, after the late interest.
enum CampoChecagem {
    // Counting restarts right after the shared fields, so cCliente is 27 like fCliente, but
    // cSacado is 28, where the other search has the client's document. Mixing the two enums would
    // read a wrong field without any error.
    cCliente = fMora + 1, cSacado, cSacadoDoc, cConta, cData2, cRepresentante, cNotaOriginal, cNotaXerox, cCanhoto,
    cPorteDocumento, cRestritivo, cNotificacao, cTipoBaixa,
};

// Gives the condition for a comparison choice: 1 is at least, 2 is at most, 3 is equal. Any other
// choice gives an empty text, which poeNumero takes as no filter. The column name goes into the
// SQL as it stands, so it must be a fixed name from the code.
QString comparacao(const char* coluna, int tipo) {
    const QString c = QLatin1String(coluna);
    switch (tipo) {
    case 1: return c + QStringLiteral(" >= ? AND ");
    case 3: return c + QStringLiteral(" = ? AND ");
    case 2: return c + QStringLiteral(" <= ? AND ");
    default: return {};
    }
}

using celula::numeroDoServidor;

// Filled by position, in the same column order as CabecalhosTitulos: the first entry feeds
// "Titulo", the second "Valor", the last "Cliente CNPJ". Moving an entry here without moving its
// header puts values under the wrong title.
const celula::PosicoesTitulo kPosicoes{
    fDocto,     fValor,      fVencimento,  fEsp,         fCliente,      fSacado,     fOperacao,   fDataDigitacao,
    fNossoNumero, fEmissao,  fFechado,     fBaixa,       fBaixaVencido, fRepresentante, fMora,    fCustodia,
    fDataTr,    fTipoBaixa,  fData2,       fBanco,       fAgencia,      fCmp,        fCnc7,       fDevolvido,
    fRecompra,  fProrrogado, fSubstituicao, fProtesto,   fEstorno,      fDigitacaoId, fConta,     fObservacao,
    fSacadoDoc, fSacFone,    fCliDoc,
};

// "Substituido" shows the substitution's id; the drawee's phone and the client's
// document are not selected, so their columns stay empty.
const celula::PosicoesTitulo kPosicoesChecagem{
    fDocto,       fValor,      fVencimento,   fEsp,         cCliente,      cSacado,        fOperacao, fDataDigitacao,
    fNossoNumero, fEmissao,    fFechado,      fBaixa,       fBaixaVencido, cRepresentante, fMora,     fCustodia,
    fDataTr,      cTipoBaixa,  cData2,        fBanco,       fAgencia,      fCmp,           fCnc7,     fDevolvido,
    fRecompra,    fProrrogado, fSubstituicao, fProtesto,    fEstorno,      fDigitacaoId,   cConta,    fObservacao,
    cSacadoDoc,   -1,          -1,
    true,
    {cNotaOriginal, cNotaXerox, cCanhoto, cPorteDocumento, cRestritivo, cNotificacao},
};

// Each value counts as the money text shows it: rounded to cents.
std::optional<Moeda> valorEmCentavos(const QVariant& v) {
    // Rounding happens per title and before any summing, so a total agrees with the cells on
    // screen: two values of 10.004 count as 10.00 each and add up to 20.00, not 20.01. A value
    // that does not read as a number gives nullopt rather than zero.
    if (const std::optional<double> d = numeroDoServidor(v)) return Moeda::deDouble(Arredondar(*d, 2));
    return std::nullopt;
}

// The caller says which field is the text and which the id, because the statements select them in
// different orders. An empty table gives an empty list.
QList<ItemLista> itens(const QString& strConn, const QString& sql, int colunaTexto, int colunaDado) {
    QSqlQuery q = db::executar(strConn, sql);
    QList<ItemLista> r;
    while (q.next()) r.append({q.value(colunaTexto).toString(), q.value(colunaDado).toLongLong()});
    return r;
}

// Expects the id as the first field and the name as the second, with one placeholder for the id.
// An id of 0 or less returns before the database is touched.
std::optional<ItemLista> escolhido(const QString& strConn, const QString& sql, qint64 id) {
    if (id <= 0) return std::nullopt;
    QSqlQuery q = db::executar(strConn, sql, {id64(id)});
    if (!q.next()) return std::nullopt;
    return ItemLista{q.value(1).toString(), q.value(0).toLongLong()};
}

}  // namespace

const QList<OpcaoOrdemTitulos>& OpcoesOrdemTitulos() {
    using O = OrdemTitulos;
    using G = GrupoOrdem;
    // Built on the first call and kept, so the returned reference stays valid. The first entry is
    // also the fallback sort of MontaBuscaTitulos. Each column text ends in a space because ASC or
    // DESC is appended straight after it.
    static const QList<OpcaoOrdemTitulos> opcoes = {
        {O::Vencimento, "opORDVencimento", "Data de Vencimento", G::Principal, "digitacao.vencimento "},
        {O::Emissao, "opORDemissao", "Data de Emissão", G::OrdenarPor, "digitacao.emissao "},
        {O::Operacao, "opORDoperacao_id", "Operação", G::OrdenarPor, "digitacao.operacao_id "},
        {O::DataDigitacao, "opORDdata_digitacao", "Data de digitação", G::OrdenarPor, "digitacao.data_digitacao "},
        {O::TipoBaixa, "opORDtipo_baixa", "Tipo de Baixa", G::OrdenarPor, "digitacao.tipo_baixa "},
        {O::MoraValor, "opORDmora_valor", "Valor da Mora", G::OrdenarPor, "digitacao.mora_valor "},
        {O::DataOperacao, "opORDoperacao_data_2", "Data de Operação", G::OrdenarPor, "operacao.data_2 "},
        {O::Baixa, "opORDBaixa", "Data de Baixa", G::Principal, "digitacao.baixa "},
        {O::Valor, "opORDValor", "Valor do Título", G::OrdenarPor, "digitacao.valor "},
        {O::Conta, "opORDconta_id", "Conta Corrente", G::OrdenarPor, "digitacao.conta_id "},
        {O::NossoNumero, "opORDnosso_numero", "Nosso Número", G::OrdenarPor, "digitacao.nosso_numero "},
        {O::Custodia, "opORDcustodia", "Custódia", G::OrdenarPor, "digitacao.custodia "},
        {O::Especie, "opORDesp", "Tipo de Documento", G::OrdenarPor, "digitacao.esp "},
        {O::Protesto, "opORDprotesto", "Protesto", G::OrdenarPor, "digitacao.protesto "},
        {O::DigitacaoId, "opORDdigitacao_id", "Identificador Interno", G::OrdenarPor, "digitacao.digitacao_id "},
        {O::DataTransferencia, "opORDdata_tr", "Data da Transferência", G::OrdenarPor, "digitacao.data_tr "},
        {O::Documento, "opORDdocto", "Documento", G::TempoElevado, "digitacao.docto "},
        {O::NomeCliente, "opORDcliente_nome", "Nome do Cliente", G::Principal, "clientes.nome "},
        {O::NomeSacado, "opORDsacado", "Nome do Sacado", G::Principal, "sacados.sacado "},
        {O::NomeRepresentante, "opORDrepresentante", "Nome do Representante", G::TempoElevado,
         "representante.nome "},
    };
    return opcoes;
}

const QStringList& CabecalhosTitulos() {
    static const QStringList c = {
        "Titulo",        "Valor",          "Venc.",          "Esp",           "Cliente",
        "Sacado",        "Borderô Nº",     "Digitado em:",   "Nosso Número",  "Emitido em:",
        "Fechado",       "Baixado em:",    "Baixa Vencido",  "Representante", "Mora",
        "Custódia R$",   "Transf em:",     "Tipo de Baixa",  "Op Realiz. em:", "Ch.Banco",
        "Ch.Agencia",    "Ch.CMP",         "Ch.CNC7",        "Ch.Devolvido",  "Recomprado",
        "Prorrogado",    "Substituido",    "Em Protesto",    "Estornado",     "Id Interno",
        "Conta",         "Obs.",           "Sacado CNPJ / CPF", "Sacado Telefone", "Cliente CNPJ",
    };
    return c;
}

// Each condition added here ends in "AND ", so filters can be present or absent in any
// combination. Values are never written into the SQL: each goes into the list at the moment its
// placeholder is appended, which keeps the two in the same order.
ConsultaTitulos MontaBuscaTitulos(const FiltrosTitulos& f, FormaBusca forma) {
    const bool checagem = forma == FormaBusca::Checagem;
    ConsultaTitulos c{checagem ? kCabecaChecagem : kCabeca, {}};
    auto fixo = [&c](const char* condicao) { c.sql += QString::fromUtf8(condicao); };
    // Appends condition and value together. A condition passed here must hold exactly one
    // placeholder, otherwise all later values bind to the wrong ones.
    auto poe = [&c](const QString& condicao, const QVariant& valor) {
        c.sql += condicao;
        c.valores << valor;
    };
    // Only checked for emptiness: a text that is no date matches nothing.
    auto poeData = [&poe](const QString& texto, const char* condicao) {
        if (!texto.isEmpty()) poe(QLatin1String(condicao), db::dataOuNulo(lerDataDigitada(texto.trimmed())));
    };
    // The number as the statement writes it: four decimals, "0" for a text that is none.
    auto poeNumero = [&poe](const QString& texto, const QString& condicao) {
        // An empty box means no filter, but a text that is no number still filters, as zero. A
        // typed 12 is bound as 12.0000, which suits numeric columns only; text columns go through
        // poeTexto.
        if (!texto.isEmpty() && !condicao.isEmpty()) poe(condicao, NumeroSQL(texto));
    };
    // Typed text matches literally: its own % and _ are no wildcards.
    auto poeComo = [&poe](const QString& texto, const char* condicao) {
        // The outer percent signs are added after escaping, so they remain wildcards and the typed
        // text may stand anywhere in the column.
        if (!texto.isEmpty())
            poe(QLatin1String(condicao), QStringLiteral("%") + db::escaparLike(texto) + QStringLiteral("%"));
    };
    // Text columns: compared with the digits as typed (as a four-decimal number text they
    // would never match what title entry stores).
    auto poeTexto = [&poe](const QString& texto, const char* condicao) {
        if (!texto.trimmed().isEmpty()) poe(QLatin1String(condicao), texto.trimmed());
    };
    auto poeId = [&poe](qint64 id, const char* condicao) {
        if (id > 0) poe(QLatin1String(condicao), id64(id));
    };

    // From here on the order of the calls is also the binding order of the values. Conditions are
    // joined by AND, so opposite ticks such as closed and open together find nothing.
    if (f.orfaos) fixo("digitacao.conta_id = 0 AND ");
    // Unlike the dates handled by poeData, a due date that does not parse is dropped here: the
    // search runs without that limit instead of finding nothing. Both limits include the day
    // typed.
    if (const QDate d = lerDataDigitada(f.vencInicial.trimmed()); d.isValid())
        poe(QStringLiteral("digitacao.vencimento >= ? AND "), d);
    if (const QDate d = lerDataDigitada(f.vencFinal.trimmed()); d.isValid())
        poe(QStringLiteral("digitacao.vencimento <= ? AND "), d);
    if (!f.operacao.isEmpty()) poe(QStringLiteral("digitacao.operacao_id = ? AND "), IdOuTexto(f.operacao));
    poeNumero(f.valor, comparacao("digitacao.valor", f.comparacaoValor));
    c.sql += CondicaoEspecie(f.tipoDoc);
    poeComo(f.docto, "digitacao.docto LIKE ? AND ");
    poeData(f.dataDigitacao, "digitacao.data_digitacao = ? AND ");
    poeTexto(f.nossoNumero, "digitacao.nosso_numero = ? AND ");
    poeData(f.baixaInicial, "digitacao.baixa >= ? AND ");
    poeData(f.baixaFinal, "digitacao.baixa <= ? AND ");
    poeComo(f.observacao, "digitacao.observacao LIKE ? AND ");
    poeNumero(f.mora, comparacao("digitacao.mora_valor", f.comparacaoMora));
    poeNumero(f.digitacao_id, QStringLiteral("digitacao.digitacao_id = ? AND "));
    poeNumero(f.custodia, QStringLiteral("digitacao.custodia = ? AND "));
    poeData(f.transfInicial, "digitacao.data_tr >= ? AND ");
    poeData(f.transfFinal, "digitacao.data_tr <= ? AND ");
    // The operation's date comes from a joined table. A title without its operation has NULL
    // there, so either of these limits leaves it out even in the search that otherwise lists it.
    poeData(f.opDataInicial, "operacao.data_2 >= ? AND ");
    poeData(f.opDataFinal, "operacao.data_2 <= ? AND ");
    poeTexto(f.banco, "digitacao.banco = ? AND ");
    if (!f.agencia.isEmpty()) poe(QStringLiteral("digitacao.agencia = ? AND "), f.agencia);
    if (!f.cmp.isEmpty()) poe(QStringLiteral("digitacao.cmp = ? AND "), f.cmp);
    poeTexto(f.cnc7, "digitacao.cnc7 = ? AND ");
    if (f.fechado) fixo("digitacao.fechado = '1' AND ");
    if (f.abertas) fixo("digitacao.fechado = '0' AND ");
    if (f.baixaVencido) fixo("digitacao.baixa_vencido = '1' AND ");
    if (f.recompra) fixo("digitacao.recompra = '1' AND ");
    if (f.prorrogado) fixo("digitacao.prorrogado = '1' AND ");
    // The two searches recognise a substituted title by different columns: the checking list by a
    // substitution id above zero, the title manager by its own flag.
    if (f.substituido)
        fixo(checagem ? "digitacao.substituicao_id > '0' AND " : "digitacao.substituido = '1' AND ");
    if (f.devolvido) fixo("digitacao.devolvido = '1' AND ");
    if (f.protesto) fixo("digitacao.protesto = '1' AND ");
    if (f.estornado) fixo("digitacao.estorno = '1' AND ");
    // A title due today is not overdue: it falls under the next filter, which starts at the
    // current date. Both look at unsettled titles only, and the date is the database server's.
    if (f.vencidos) fixo("digitacao.vencimento < CURDATE() AND digitacao.baixado = 0 AND ");
    if (f.aVencer) fixo("digitacao.vencimento >= CURDATE() AND digitacao.baixado = 0 AND ");
    if (f.emAberto) fixo("digitacao.baixado = 0 AND ");
    // Matches only NULL; a number stored as an empty text is not counted as absent.
    if (f.nossoNumeroAusente) fixo("ISNULL(digitacao.nosso_numero) = True AND ");
    if (f.substituto && !checagem) fixo("digitacao.substituto = 1 AND ");
    poeId(f.tipo_baixa, "digitacao.tipo_baixa = ? AND ");
    // The drawee's document named on digitacao too: the join order starts from digitacao,
    // which then reads its document index instead of every title.
    if (f.sacados_id > 0) {
        // Two placeholders take the same id, so it is added to the values twice. Removing one half
        // of the condition means removing one value as well.
        fixo("sacados.sacados_id = ? AND digitacao.cnpj_cpf = (SELECT cnpj_cpf FROM sacados WHERE sacados_id = ?) AND ");
        c.valores << id64(f.sacados_id) << id64(f.sacados_id);
    }
    // cli_dados is left-joined in the title manager's search, so choosing a representative also
    // leaves out titles whose client has no details row.
    poeId(f.rep_id, "cli_dados.rep_id = ? AND ");
    poeId(f.conta_id, "digitacao.conta_id = ? AND ");
    poeId(f.cli_id, "digitacao.cli_id = ? AND ");

    // This condition is always present and completes the trailing "AND " of whatever came before.
    // Without any filter the clause is simply WHERE digitacao.excluido = 0, so it must stay last.
    c.sql += QStringLiteral("digitacao.excluido = 0 ORDER BY ");
    // The key comes from the fixed list, never from typed text.
    QString peca = OpcoesOrdemTitulos().front().peca;
    // A sort key that is not in the table keeps the first option, the due date, so ORDER BY never
    // ends up without a column.
    for (const OpcaoOrdemTitulos& o : OpcoesOrdemTitulos())
        if (o.ordem == f.ordem) peca = o.peca;
    c.sql += peca;
    // Only the chosen key follows the direction; titles that tie on it are listed from the
    // smallest value up in both cases.
    c.sql += f.crescente ? QStringLiteral("ASC, digitacao.valor ASC ") : QStringLiteral("DESC, digitacao.valor ASC ");
    return c;
}

// Holds every row with all its cell texts at once; LeitorTitulos avoids this for large results. A
// database failure passes through to the caller as db::Erro.
QList<LinhaTitulo> BuscaTitulos(const QString& strConn, const FiltrosTitulos& f, FormaBusca forma) {
    const ConsultaTitulos c = MontaBuscaTitulos(f, forma);
    QSqlQuery q = db::executar(strConn, c.sql, c.valores);
    QList<LinhaTitulo> r;
    while (q.next()) {
        LinhaTitulo l;
        // The key and the value can be read with the same positions for both forms because they
        // lie in the shared part of the select list.
        l.digitacao_id = q.value(fDigitacaoId).toLongLong();
        // The columns must be those of the same form that built the statement, since past the late
        // interest the same position holds different fields. The lambda reads the current row, so
        // the texts have to be made before the next step of the query.
        l.celulas = celula::Celulas(ColunasTitulos(forma), [&q](int i) { return q.value(i); });
        l.valor = valorEmCentavos(q.value(fValor));
        r.append(l);
    }
    return r;
}

const QStringList& CabecalhosChecagem() {
    // Six checklist headers followed by the 35 others make 41, the value of kColunasChecagem. They
    // stand first because the column list of this form also starts with the checklist.
    static const QStringList c =
        QStringList{"NF", "Entregue", "Canhoto", "DOCT", "RESTR", "NOTIF"} + CabecalhosTitulos();
    return c;
}

// Walks the original SQL and replaces each question mark with the next value. Only the SQL is
// scanned, so a question mark inside a typed value is copied and takes no value itself.
QString TextoDaConsulta(const ConsultaTitulos& c) {
    QString r;
    r.reserve(c.sql.size() + 32 * c.valores.size());
    int proximo = 0;
    for (QChar ch : c.sql) {
        // When there are more question marks than values, the surplus ones stay in the text as
        // they are.
        if (ch != QLatin1Char('?') || proximo >= c.valores.size()) {
            r += ch;
            continue;
        }
        const QVariant& v = c.valores[proximo++];
        QString t;
        // Null has to be tested before the text conversion, which would turn it into an empty
        // quoted text instead of NULL.
        if (v.isNull()) {
            r += QStringLiteral("NULL");
            continue;
        }
        // Dates are written year first, so 5 March 2024 reads '2024-03-05' as in a MySQL
        // statement. Everything else, numbers included, appears as quoted text.
        if (v.metaType().id() == QMetaType::QDate) t = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else t = v.toString();
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        // A quote inside a value is doubled so that it does not end the literal: D'Ávila becomes
        // 'D''Ávila'.
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        r += QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    return r;
}

const QList<ColunaApresentada>& ColunasTitulos(FormaBusca forma) {
    // Both lists are built once, on the first call for either form, and live until the program
    // ends, so callers may keep the reference.
    static const QList<ColunaApresentada> gerenciador = celula::Colunas(kPosicoes);
    static const QList<ColunaApresentada> checagem = celula::Colunas(kPosicoesChecagem);
    return forma == FormaBusca::Checagem ? checagem : gerenciador;
}

// Only builds the statement and delegates to the private constructor, which opens the result.
LeitorTitulos::LeitorTitulos(const QString& strConn, const FiltrosTitulos& f, FormaBusca forma)
    : LeitorTitulos(strConn, MontaBuscaTitulos(f, forma)) {}

// The block reader is declared before the field buffer and therefore constructed first; the buffer
// takes its size from the reader's column count. It is not resized afterwards, so the pointer
// given by campos() stays the same while its contents change from row to row.
LeitorTitulos::LeitorTitulos(const QString& strConn, const ConsultaTitulos& c) : blocos_(strConn, c.sql, c.valores) {
    campos_.resize(static_cast<size_t>(blocos_.colunas()));
}

// Has to return true before the fields, the id or the value are read. At the end it returns false
// without touching the buffer, so the fields there are not a new row.
bool LeitorTitulos::proxima() {
    if (!blocos_.proxima()) return false;
    blocos_.campos(campos_.data());
    return true;
}

// Reads from the block reader directly, while valor() below uses the field buffer; both refer to
// the row that proxima() reached last.
qint64 LeitorTitulos::digitacao_id() const { return blocos_.inteiro(fDigitacaoId); }

std::optional<Moeda> LeitorTitulos::valor() const { return valorEmCentavos(campos_[fValor].valor()); }

QString TextoTotalTitulos(Moeda total) {
    return QStringLiteral("Total em títulos: ") + MostraValor(total.paraDouble());
}

QList<ItemLista> CarregaRepresentantesGerenciador(const QString& strConn) {
    return itens(strConn, QStringLiteral("SELECT SQL_NO_CACHE  rep_id, nome  from representante ORDER by nome"), 1, 0);
}

QList<ItemLista> CarregaTiposBaixaGerenciador(const QString& strConn) {
    return itens(strConn, QStringLiteral("SELECT SQL_NO_CACHE tipo_baixa_id, tipo FROM tipo_baixa ORDER BY tipo"), 1,
                 0);
}

// The name is selected first here and the id second, hence 0, 1 where the two loaders above pass
// 1, 0.
QList<ItemLista> CarregaClientesGerenciador(const QString& strConn) {
    return itens(strConn,
                 QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_NO_CACHE nome, cli_id FROM clientes ORDER BY "
                                "nome"),
                 0, 1);
}

std::optional<ItemLista> ClienteEscolhido(const QString& strConn, qint64 cli_id) {
    return escolhido(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id, nome FROM clientes WHERE cli_id = ?"),
                     cli_id);
}

std::optional<ItemLista> SacadoEscolhido(const QString& strConn, qint64 sacados_id) {
    return escolhido(strConn,
                     QStringLiteral("SELECT SQL_NO_CACHE sacados_id, sacado FROM sacados WHERE sacados_id = ?"),
                     sacados_id);
}

}  // namespace quelvar
