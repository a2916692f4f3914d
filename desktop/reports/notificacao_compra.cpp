/*
 * Builds the purchase notice to one drawee as text blocks read by two queries, then lays those
 * blocks out as numbered lines on pages. MontaCartaNotificacaoCompra does the reading and the
 * wording, and DispoeCartaNotificacaoCompra turns its result into positioned lines without
 * touching the database. The two halves are tied by the letter struct and by the line break
 * constant, which joins the lines on one side and splits them on the other. During layout a small
 * cursor class holds the current page and line, so the order of the writing calls is the order on
 * paper.
 */
#include "notificacao_compra.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "documentos.h"
#include "titulos_notificados.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace quelvar {
namespace {

const QString kQuebra = QStringLiteral("\r\n");

// No break follows the last line, so a block of 6 entries splits back into exactly 6 lines.
QString Linhas(const QStringList& linhas) { return linhas.join(kQuebra); }

}  // namespace

std::optional<CartaNotificacaoCompra> MontaCartaNotificacaoCompra(const QString& strConn, qint64 operacao,
                                                                  const QString& documento,
                                                                  const QString& cabecalho, bool anuencia) {
    bool numero = false;
    const qulonglong sacado = documento.trimmed().toULongLong(&numero);
    // Empty or non-numeric text ends here, before any query is sent.
    if (!numero) return std::nullopt;
    // Bound by position to the two question marks of the title query; the condition appended to
    // that query must bring no placeholder of its own.
    const QVariantList chaves{id64(operacao), QVariant::fromValue<qulonglong>(sacado)};

    // The left join keeps a title that has no account, while a title whose client lacks a clientes
    // or cli_dados row drops out. The columns are read by position below, so the select list and
    // the indexes change together.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT digitacao.docto, digitacao.valor, digitacao.vencimento, clientes.nome AS clinome, "
                       "clientes.cpf_cnpj AS clicnpj, cli_dados.fone, contas.nome AS conome FROM digitacao JOIN "
                       "clientes ON clientes.cli_id = digitacao.cli_id LEFT JOIN contas ON contas.conta_id = "
                       "digitacao.conta_id JOIN cli_dados ON cli_dados.cli_id = digitacao.cli_id WHERE "
                       "digitacao.operacao_id = ? AND digitacao.cnpj_cpf = ? AND digitacao.esp <> 1 AND ") +
            CondicaoTituloNotificado(),
        chaves);
    CartaNotificacaoCompra c;
    // Each column opens with an empty line and its header, and every row adds a trailing break.
    // Two titles therefore split into 5 entries: empty, header, row, row, empty. The layout counts
    // on this shape to tell rows from headers.
    c.titulos = kQuebra + QStringLiteral("Título") + kQuebra;
    c.valores = kQuebra + QStringLiteral("Valor") + kQuebra;
    c.bancos = kQuebra + QStringLiteral("Banco") + kQuebra;
    c.vencimentos = kQuebra + QStringLiteral("Vencimento") + kQuebra;
    bool algum = false;
    QString cliente, fone, documentoCliente;
    while (q.next()) {
        // The name and phone come from the first row; the flag also records that there was a row
        // at all.
        if (!algum) {
            cliente = TextoDocumento(q.value(3));
            fone = TextoDocumento(q.value(5));
            algum = true;
        }
        // Every title adds exactly one line to each of the four columns, which is what keeps entry
        // i of all four on the same title.
        c.titulos += TextoDocumento(q.value(0)) + kQuebra;
        c.valores += QuantiaDocumento(q.value(1)).formatar(2, true) + kQuebra;
        const QString conta = TextoDocumento(q.value(6));
        // Account names of up to two characters print as a dash: "AB" gives "-", "ABC" stays.
        c.bancos += (conta.size() > 2 ? conta : QStringLiteral("-")) + kQuebra;
        c.vencimentos += DataDocumento(DataColuna(q.value(2))) + kQuebra;
        documentoCliente = CPFCNPJDoCodigo(TextoDocumento(q.value(4)));
    }
    // Without a title there is no letter, and the company is not even queried.
    if (!algum) return std::nullopt;

    // The company's lines come whether or not the drawee has its row.
    QSqlQuery e = db::executar(
        strConn,
        QStringLiteral("SELECT sacados.sacado, sacados.endereco_cob, sacados.cep AS cepsac, sacados.praca_pagto, "
                       "sacados.uf AS ufsac, configs_empresa.empresa, configs_empresa.endereco, "
                       "configs_empresa.cidade, configs_empresa.uf AS ufem, configs_empresa.cep AS cepem, "
                       "configs_empresa.telefone, configs_empresa.fax FROM configs_empresa LEFT JOIN sacados ON "
                       "sacados.cnpj_cpf = ? WHERE configs_empresa.configs_empresa_id = 1"),
        {QVariant::fromValue<qulonglong>(sacado)});
    // Twelve null values stand ready in case no company row comes back, so the lookups below stay
    // in range. Positions 0 to 4 are the drawee's, 5 to 11 the company's, in select order.
    QVariantList r(12);
    if (e.next())
        for (int i = 0; i < 12; ++i) r[i] = e.value(i);
    const auto t = [&r](int i) { return TextoDocumento(r[i]); };

    c.cabecalho = cabecalho;
    // The billing address decides for the whole block, the drawee's name included. Skipped, the
    // block stays an empty string and takes one line in the layout instead of six.
    if (!t(1).isEmpty())
        c.destinatario = Linhas({QString(), QStringLiteral("A"), t(0), t(1),
                                 QStringLiteral("CEP: ") + CepOitoDigitos(r[2]), t(3) + QStringLiteral(" - ") + t(4)});
    // The break added after the join leaves an empty line under the last sentence, so these 6
    // entries take 7 lines.
    c.corpo = Linhas({QStringLiteral("Prezado(a) Senhor(a),"), QString(),
                      QStringLiteral("Para os devidos fins, vimos notificar a V. Sas. que foram por nós adquiridos os "
                                     "direitos relativos aos "),
                      QStringLiteral("títulos abaixo relacionados, sacados contra V. Sas. por:"),
                      cliente + QStringLiteral(", CNPJ nº ") + documentoCliente + QStringLiteral(", Fone ") + fone +
                          QStringLiteral(", "),
                      QStringLiteral("como segue:")}) +
              kQuebra;
    // The client signs here, so the name under the rule is the client's, not the drawee's.
    if (anuencia)
        c.anuencia = Linhas({QStringLiteral("Ciente:"), QString(), QString(39, QLatin1Char('_')), cliente});
    c.assinatura = Linhas({QStringLiteral("Atenciosamente:"), QString(), QString(), QString(),
                           QString(48, QLatin1Char('_')), t(5), t(10), t(6),
                           QStringLiteral("CEP: ") + CepOitoDigitos(r[9]), t(7) + QStringLiteral(" - ") + t(8)});
    // The layout does not wrap text: each entry is one printed line, and a longer wording has to
    // be broken here by hand.
    c.fechamento = Linhas({
        QStringLiteral("Solicitamos que o pagamento no vencimento, conforme avisos que lhes serão submetidos, sejam "),
        QStringLiteral("pagos à nossa ordem. Rogamos a V. Sas. a imediata comunicação no caso de existir qualquer "),
        QStringLiteral("objeção quanto ao título acima descrito. Conforme autoriza a legislação, no caso da sua "
                       "omissão, "),
        QStringLiteral("entenderemos como legítima a operação efetuada entre V. Sas. e o Cedente, nosso cliente, "),
        QStringLiteral("bem como líquidos, certos e exigíveis os direitos por nós adquiridos, independente de "
                       "aviso ou "),
        QStringLiteral("notificação judicial ou extrajudicial."),
        QStringLiteral("Certos da atenção de V. Sas. e no aguardo de suas prezadas providências, subscrevemos-nos."),
    });
    return c;
}

namespace {

// Lines placed one under the other, on as many pages as they need.
class Paginas {
public:
    // A height of 0 or less counts as 1, which puts every line on a page of its own.
    explicit Paginas(int porPagina) : porPagina_(std::max(1, porPagina)) {}

    // Writes at the cursor and then moves it on. A line whose texts are all empty is not recorded
    // but still uses up its place, which is how vazias makes vertical space.
    void escreve(const QList<QPair<int, QString>>& textos) {
        LinhaCartaCompra l{pagina_, linha_, {}};
        for (const auto& t : textos)
            if (!t.second.isEmpty()) l.textos.append(t);
        if (!l.textos.isEmpty()) linhas_.append(l);
        if (++linha_ >= porPagina_) {
            ++pagina_;
            linha_ = 0;
        }
    }
    void vazias(int n) {
        for (int i = 0; i < n; ++i) escreve({});
    }
    // Each line of the block at the edge; a block ending in a line break leaves an empty
    // line, and an empty block is one empty line.
    void bloco(int esquerda, const QString& texto) {
        for (const QString& l : texto.split(kQuebra)) escreve({{esquerda, l}});
    }

    // The page the next line will go to, which after a full page is already the following one.
    int pagina() const { return pagina_; }
    int porPagina() const { return porPagina_; }
    QList<LinhaCartaCompra> linhas() const { return linhas_; }

private:
    int porPagina_;
    int pagina_ = 0;
    int linha_ = 0;
    QList<LinhaCartaCompra> linhas_;
};

}  // namespace

QList<LinhaCartaCompra> DispoeCartaNotificacaoCompra(const CartaNotificacaoCompra& c, int linhasPorPagina) {
    Paginas p(linhasPorPagina);
    p.vazias(3);
    p.bloco(kMargemCabecalhoCompra, c.cabecalho);
    p.vazias(3);
    p.bloco(kMargemCabecalhoCompra, c.destinatario);
    p.vazias(3);
    p.bloco(kMargemTextoCompra, c.corpo);
    p.vazias(1);

    const QStringList colunas[4] = {c.titulos.split(kQuebra), c.valores.split(kQuebra), c.bancos.split(kQuebra),
                                    c.vencimentos.split(kQuebra)};
    // The longest column sets the number of rows; value(i) gives an empty text for a column that
    // has run out.
    qsizetype n = 0;
    for (const QStringList& col : colunas) n = std::max(n, col.size());
    const auto linhaColunas = [&](qsizetype i) {
        QList<QPair<int, QString>> textos;
        for (int k = 0; k < 4; ++k) textos.append({kColunasCompra[k], colunas[k].value(i)});
        return textos;
    };
    // Line 0 is the empty line before the headers, line 1 the headers, the last the empty
    // line after the rows.
    int paginaCabecalhos = -1;
    for (qsizetype i = 0; i < n; ++i) {
        // With 5 entries the title rows are 2 and 3; entry 4 is the closing empty line and never
        // calls for headers.
        const bool titulo = i >= 2 && i < n - 1;
        // A row that starts a page goes under the headers again.
        if (titulo && p.pagina() != paginaCabecalhos && p.porPagina() > 1) {
            p.escreve(linhaColunas(1));
            paginaCabecalhos = p.pagina();
        }
        // Noted before the write, because writing the headers may itself turn the page.
        if (i == 1) paginaCabecalhos = p.pagina();
        p.escreve(linhaColunas(i));
    }

    p.vazias(1);
    p.bloco(kMargemTextoCompra, c.fechamento);
    p.vazias(3);
    p.bloco(kMargemTextoCompra, c.anuencia);
    p.vazias(3);
    p.bloco(kMargemTextoCompra, c.assinatura);
    p.vazias(1);
    return p.linhas();
}

}  // namespace quelvar
