/*
 * Turns the operations of a period into invoice texts and sends them to the raw printer. One
 * grouped query gives a record per client, a small line builder lays each record out at fixed
 * columns for one of two forms, and a shared printing routine drives both public entry points.
 * That routine settles the destination before it reads the clients, then sends one job per client
 * and stops at the first one that fails. The layouts touch neither database nor printer, so they
 * can be called on their own.
 */
#include "nota_fiscal.h"

#include "banco.h"
#include "cp1252.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "documentos.h"
#include "estado.h"
#include "impressora_bruta.h"
#include "pastas.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QFile>
#include <QSqlQuery>

namespace quelvar {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCr = QStringLiteral("\r");

// Pieces of a form line: the item starts at `coluna` (from 1) and ends the line (CR LF)
// or returns the carriage (CR) for the next piece to print on the same line.
class Formulario {
public:
    Formulario& peca(int coluna, const QString& texto, const QString& fim) {
        // Column 75 means 74 blanks and then the text. After a CR the next piece counts again from
        // the left edge, not from where the last one ended, so its leading blanks pass over what
        // is already printed.
        texto_ += QString(coluna - 1, QLatin1Char(' ')) + texto + fim;
        return *this;
    }
    Formulario& linha(int coluna, const QString& texto) { return peca(coluna, texto, kCrLf); }
    Formulario& repete(const QString& linha, int vezes) {
        for (int i = 0; i < vezes; ++i) texto_ += linha + kCrLf;
        return *this;
    }
    QString texto() const { return texto_; }

private:
    QString texto_;
};

QString Valor2(double v) { return FormatarNumero(v, 2, true); }
// Pads to six digits, 123 giving "000123"; a longer number is kept whole.
QString Numero6(qint64 n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }
// The first n characters, then blanks up to n.
QString CortaCompleta(const QVariant& v, int n) {
    return TextoDocumento(v).left(n).leftJustified(n, QLatin1Char(' '));
}
// The rate is a percentage: a service value of 1000 at 5 gives 50. The product is rounded only
// when it is formatted.
double ValorIss(const ClienteNotaFiscal& c, double iss) { return c.adval * 0.01 * iss; }

}  // namespace

QList<ClienteNotaFiscal> LeClientesNotaFiscal(const QString& strConn, const QDate& inicio, const QDate& fim,
                                              qint64 cliente) {
    // The inner joins and the grouping yield one row per client that has operations in the period;
    // a client without any gets no row, not a zero one.
    QString sql = QStringLiteral(
        "SELECT SUM(operacao.adval) AS adval, clientes.nome, cli_dados.endereco, cli_dados.cep, cli_dados.cidade, "
        "cli_dados.uf, clientes.cpf_cnpj FROM operacao JOIN clientes ON clientes.cli_id = operacao.cli_id JOIN "
        "cli_dados ON cli_dados.cli_id = clientes.cli_id WHERE operacao.data_2 >= ? AND operacao.data_2 <= ?");
    QVariantList valores{db::dataOuNulo(inicio), db::dataOuNulo(fim)};
    // The extra condition comes last in the WHERE, so its value must be appended after the two
    // dates to match the order of the placeholders.
    if (cliente != 0) {
        sql += QStringLiteral(" AND operacao.cli_id = ?");
        valores.append(id64(cliente));
    }
    sql += QStringLiteral(" GROUP BY operacao.cli_id ORDER BY clientes.nome ASC");
    QList<ClienteNotaFiscal> r;
    QSqlQuery q = db::executar(strConn, sql, valores);
    // Columns are taken by position: the SELECT list and the fields of ClienteNotaFiscal must keep
    // the same order.
    while (q.next())
        r.append({QuantiaDocumento(q.value(0)).paraDouble(), q.value(1), q.value(2), q.value(3), q.value(4),
                  q.value(5), q.value(6)});
    return r;
}

// The paper is pre-printed, so the line count matters as much as the columns: this makes 47 lines,
// and the CR LF added on sending makes 48. A line added in one place has to be taken from a blank
// run near it, or everything below shifts.
QString TextoNotaFiscal(const ClienteNotaFiscal& c, qint64 nota, const QDate& emissao, double iss) {
    const auto t = [](const QVariant& v) { return TextoDocumento(v); };
    const QString servico = Valor2(c.adval);
    Formulario f;
    f.linha(75, Numero6(nota)).repete({}, 4);
    f.linha(60, DataDocumento(emissao)).repete({}, 1);
    f.linha(11, t(c.nome));
    f.linha(11, t(c.endereco));
    f.peca(11, t(c.cidade) + QStringLiteral(" / ") + t(c.cep), kCr).linha(56, t(c.uf));
    f.linha(11, DocumentoArroba(c.cpf_cnpj, kMascaraCnpjArroba)).repete({}, 7);
    f.linha(15, QStringLiteral("Servicos de assessoria, analise, avaliacao,"));
    f.peca(15, QStringLiteral("selecao, consulta, cadastro e"), kCr).linha(73, servico);
    f.linha(15, QStringLiteral("gerenciamento de informacoes.")).repete({}, 9);
    f.peca(56, Valor2(ValorIss(c, iss)), kCr).linha(73, servico).repete({}, 3);
    f.linha(21, QStringLiteral("ISS aliquota ") + Valor2(iss) + QLatin1Char('%')).repete({}, 7);
    // The foot repeats the invoice number and splits the issue date into day, month name and year,
    // three pieces on one printed line.
    f.linha(66, Numero6(nota));
    f.peca(9, QString::number(emissao.day()), kCr)
        .peca(24, NomeMes(static_cast<qint16>(emissao.month())), kCr)
        .linha(39, QString::number(emissao.year()))
        .repete({}, 3);
    return f.texto();
}

// Same method on a shorter form, 35 lines before the final CR LF, with spacer lines of ten blanks
// instead of empty ones. The ISS rate and amount share one line here.
QString TextoNotaFiscalReduzida(const ClienteNotaFiscal& c, const QDate& emissao, double iss) {
    const QString dez(10, QLatin1Char(' '));
    const QString servico = Valor2(c.adval);
    Formulario f;
    f.repete(dez, 5).linha(46, DataDocumento(emissao)).repete(dez, 2);
    f.linha(11, TextoDocumento(c.nome));
    f.peca(11, CortaCompleta(c.endereco, 45) + QStringLiteral("   "), kCr).linha(49, CepOitoDigitos(c.cep));
    f.peca(11, CortaCompleta(c.cidade, 48) + QStringLiteral("   "), kCr).linha(53, TextoDocumento(c.uf));
    f.linha(11, DocumentoArroba(c.cpf_cnpj, kMascaraCnpjArroba)).repete(dez, 2);
    f.linha(6, QStringLiteral("Serviços de assessoria, analise, "));
    f.peca(6, QStringLiteral("avaliacao, selecao, consulta, cadastro"), kCr).linha(49, servico);
    f.linha(6, QStringLiteral("e gerenciamento de informações.")).repete(dez, 12);
    f.linha(11, QStringLiteral("ISS aliquota ") + Valor2(iss) + QStringLiteral("% = R$ ") + Valor2(ValorIss(c, iss)))
        .repete(dez, 2);
    f.linha(49, servico).repete(dez, 2);
    return f.texto();
}

QString ArquivoNotaFiscal() { return PastaUsuario() + QStringLiteral("/NotaFiscal.prn"); }

namespace {

// False when the run was declined or stopped by a failure.
bool imprimeNotas(bool reduzida, double nota, const QDate& emissao, double iss, const QString& data_inicio,
                  const QDate& data_fim) {
    ImpressoraBruta& impressora = impressoraBruta();
    const DestinoBruto destino = impressora.padrao(ArquivoNotaFiscal());
    QStringList pergunta{QStringLiteral("A impressora que será utilizada é a : "), destino.nome};
    if (!reduzida) pergunta << QStringLiteral("Que está conectada na porta:") << destino.porta;
    pergunta << QString() << QStringLiteral("Confirma?");
    if (Pergunta(pergunta.join(kCrLf), Botoes::YesNo, Icone::Pergunta, QStringLiteral("Continuar?")) == Resposta::No)
        return false;
    // The file that stands for the printer holds this run's invoices only.
    if (!destino.arquivo.isEmpty()) QFile::remove(destino.arquivo);

    // The list is read whole before the first invoice, so no query stays open while the user
    // answers the questions. An empty list prints nothing and still counts as success.
    QList<ClienteNotaFiscal> clientes;
    try {
        // The start date arrives as text and must be in dd/MM/yyyy form, while the end date is
        // already a date. The client filter is IDR_CLIENTE, not a parameter; 0 takes every client.
        clientes = LeClientesNotaFiscal(strConn, QDate::fromString(data_inicio, QStringLiteral("dd/MM/yyyy")),
                                        data_fim, IDR_CLIENTE);
    } catch (const db::Erro& e) {
        MostraErroDocumento(e.texto());
        return false;
    }
    // Any fraction is dropped, so 12.9 starts at 12.
    auto numero = static_cast<qint64>(nota);
    for (const ClienteNotaFiscal& c : clientes) {
        if (!reduzida &&
            Pergunta(QStringLiteral("Deseja imprimir nota fiscal do cliente: ") + kCrLf + TextoDocumento(c.nome),
                     Botoes::YesNo, Icone::Pergunta, QStringLiteral("Nota Fiscal")) == Resposta::No)
            continue;
        const QString texto =
            reduzida ? TextoNotaFiscalReduzida(c, emissao, iss) : TextoNotaFiscal(c, numero, emissao, iss);
        // Each invoice is its own job, so those sent before a failure stay sent.
        const QString erro = impressora.enviar(destino, QStringLiteral("Nota Fiscal"), ParaCp1252(texto + kCrLf));
        if (!erro.isEmpty()) {
            MsgBox(QStringLiteral("A nota fiscal não foi impressa: ") + erro, Icone::Critico,
                   QStringLiteral("Nota Fiscal"));
            return false;
        }
        // Only a sent invoice uses up a number: starting at 100 with the second of three clients
        // declined, the first gets 100 and the third 101.
        if (!reduzida) ++numero;
    }
    return true;
}

}  // namespace

bool frm_notafiscal::carreganf(double nota, const QDate& data_emissao, double iss, const QString& data_inicio,
                               const QDate& data_fim) {
    return imprimeNotas(false, nota, data_emissao, iss, data_inicio, data_fim);
}

bool frm_notafiscal::carreganfRdz(double nota, const QDate& data_emissao, double iss, const QString& data_inicio,
                                  const QDate& data_fim) {
    // `nota` is passed on only to fit the shared routine; the reduced layout prints no number.
    return imprimeNotas(true, nota, data_emissao, iss, data_inicio, data_fim);
}

}  // namespace quelvar
