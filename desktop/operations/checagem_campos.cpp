/*
 * Answers the title-entry checks with plain results (a focus target, a normalised text, values to
 * fill in) that the caller applies, while the messages are shown from here. Dates are normalised
 * first and then compared. A drawee's document is turned into a number that selects both the
 * sacados row and the title sums. Nothing is kept between calls.
 */
#include "checagem_campos.h"

#include "banco.h"
#include "configuracoes.h"
#include "cpfcnpj.h"
#include "datas.h"
#include "planilha_modelo.h"
#include "prompter.h"

#include <QSqlQuery>
#include <cmath>

namespace quelvar {
namespace {

QString textoDe(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Rounds instead of truncating, so that a floating-point value a hair below a whole number does
// not select the neighbouring document. Both drawee queries rely on this same form.
qint64 documentoArmazenado(const QString& digitos) { return std::llround(CodigoCPFCNPJ(digitos)); }

}  // namespace

bool DocumentoRepetido(const QString& conn, qint64 operacao_id, const QString& docto) {
    QSqlQuery q = db::executar(
        conn, QStringLiteral("SELECT SQL_NO_CACHE docto FROM digitacao WHERE operacao_id = ? AND docto = ?"),
        {operacao_id, docto});
    return q.next();
}

void AvisaDocumentoRepetido() {
    MsgBox(QStringLiteral("O título já foi digitado nesta mesma operação!"), Icone::Critico, QStringLiteral("Atenção"));
}

std::optional<LinhaCMC7> DivideCMC7(const QString& texto) {
    // More than 30 characters guarantees that every slice below lies inside the text, the last one
    // ending at index 18. mid() counts from 0, and indexes 8 and 9 are skipped:
    // "<123456789018000042..." gives banco 123, agencia 4567, cmp 018 and docto 000042.
    if (texto.size() <= 30 || !texto.startsWith(u'<')) return std::nullopt;
    return LinhaCMC7{texto.mid(1, 3), texto.mid(4, 4), texto.mid(10, 3), texto.mid(13, 6), texto};
}

bool AvisaDocumentoCurto(const QString& txdocto) {
    if (txdocto.size() >= 2) return false;
    MsgBox(QStringLiteral("Número do Documento não pode ficar em branco ou ser inferior a dois caracteres."),
           Icone::Critico, QStringLiteral("Atenção"));
    return true;
}

bool ApagaCamposCheque(int esp) { return esp != 1; }

QString CampoAposEspecie(int esp) { return esp == 1 ? QStringLiteral("txbanco") : QStringLiteral("txmora"); }

QString CampoAposPessoa(int esp) { return esp == 1 ? QStringLiteral("cbnota_fiscal_original") : QString(); }

QString NormalizaEmissao(const QString& texto) {
    const qsizetype n = texto.size();
    // Other lengths never reach FormataData. A text of 0 or 1 character comes back empty in
    // silence, one of 3 or 7 with the warning.
    if (n != 6 && n != 8 && n != 10) {
        // DiaUtil's own warning, so that both date fields answer alike.
        if (n >= 2)
            MsgBox(QStringLiteral("A Entrada: '") + texto + QStringLiteral("' não foi reconhecida como uma data válida"),
                   Icone::Exclamacao, QStringLiteral("Atenção"));
        return {};
    }
    const QString d = FormataData(texto);
    return lerDataDigitada(d).isValid() ? d : QString();
}

EmissaoConferida ConfereEmissao(const QString& txemissao, const QString& txvencimento, int esp, const QDate& hoje) {
    EmissaoConferida r;
    r.texto = NormalizaEmissao(txemissao);
    const QDate emissao = lerDataDigitada(r.texto);
    if (emissao.isValid()) {
        const QDate vencimento = lerDataDigitada(txvencimento);
        QString erro;
        // daysTo counts from the due date to the issue date: with a due date of 10/05, an issue
        // date of 09/05 gives -1 and passes, while 10/05 gives 0 and is refused. Today is compared
        // only when this test finds nothing.
        if (vencimento.isValid() && vencimento.daysTo(emissao) >= 0)
            erro = QStringLiteral("Emissão não pode ser superior ao vencimento");
        else if (emissao > hoje)
            erro = QStringLiteral("Emissão não pode ser superior ao dia ") + textoData(hoje);
        if (erro.isEmpty()) {
            r.foco = EmissaoConferida::Foco::Cep;
        } else {
            MsgBox(erro, Icone::Critico, QString());
            r.foco = EmissaoConferida::Foco::Volta;
            r.seleciona = true;
        }
    } else {
        r.seleciona = true;
    }
    // A cheque may leave the date empty, and its focus then stays at Segue. For other kinds this
    // message can follow a warning already shown by NormalizaEmissao.
    if (r.texto.isEmpty() && esp != 1) {
        MsgBox(QStringLiteral("Emissão não pode ficar em branco"), Icone::Critico, QString());
        r.foco = EmissaoConferida::Foco::Volta;
    }
    return r;
}

bool DocumentoSacadoValido(const QString& digitos) { return ValidaCNPJ(digitos) || ValidaCPF(digitos); }

void AvisaDocumentoInvalido() {
    MsgBox(QStringLiteral("CPF ou CNPJ inválido"), Icone::Critico, QStringLiteral("Atenção!"));
}

std::optional<SacadoCadastro> SacadoDoDocumento(const QString& conn, const QString& digitos) {
    QSqlQuery q = db::executar(conn, QStringLiteral("SELECT SQL_NO_CACHE * FROM sacados WHERE cnpj_cpf = ?"),
                               {documentoArmazenado(digitos)});
    if (!q.next()) return std::nullopt;
    const auto col = [&q](const char* nome) { return q.value(QLatin1String(nome)); };
    SacadoCadastro s;
    s.txTelefone = textoDe(col("telefone_contato"));
    s.txnome_pessoa = textoDe(col("contato"));
    s.txsacado = textoDe(col("sacado"));
    const QVariant cep = col("cep");
    // Read as a number, the code has no leading zeros: 1234567 is shown as "01234567", the eight
    // characters ConfereCep requires. A NULL stays empty instead of becoming eight zeros.
    if (!cep.isNull()) s.txcep = QStringLiteral("%1").arg(cep.toLongLong(), 8, 10, QLatin1Char('0'));
    s.txendereco_cob = textoDe(col("endereco_cob"));
    s.txbairro = textoDe(col("bairro"));
    s.txpraca_pagto = textoDe(col("praca_pagto"));
    s.txuf = textoDe(col("uf"));
    s.lbprimeiraoper = textoData(col("primeira_op").toDate());
    s.lbultimaoper = textoData(col("ultima_op").toDate());
    return s;
}

HistoricoSacado HistoricoDoSacado(const QString& conn, const QString& digitos, const QDate& hoje) {
    const qint64 documento = documentoArmazenado(digitos);
    const auto soma = [&](const QString& condicao, QVariantList valores) {
        // The document fills the first placeholder, so it must precede the values of the added
        // condition.
        valores.prepend(documento);
        const QVariant v = db::escalar(
            conn, QStringLiteral("SELECT SUM(valor) As ValorTotal From digitacao WHERE cnpj_cpf = ? ") + condicao,
            valores);
        // SUM over no rows is NULL; that and a negative total are both shown as zero.
        const double total = v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
        return MostraValor(total > 0 ? total : 0.0);
    };
    HistoricoSacado h;
    h.lbliquidados = soma(QStringLiteral("AND baixado > 0 "), {});
    h.lbavencer = soma(QStringLiteral("AND baixado = 0 AND vencimento >= CURDATE() AND fechado = 1 "), {});
    h.lbvencidos = soma(QStringLiteral("AND baixado = 0 AND vencimento < ? AND fechado = 1 "), {QVariant(hoje)});
    h.lbpagosatraso = soma(QStringLiteral("AND baixa_vencido = 1 "), {});
    return h;
}

CepConferido ConfereCep(const QString& conn, const QString& txcep, const QString& txendereco_cob) {
    CepConferido r;
    if (txcep.size() != 8) return r;
    // Tested before the lookup, so an address already typed is not overwritten.
    if (txendereco_cob.size() >= 2) {
        r.acao = CepConferido::Acao::Endereco;
        return r;
    }
    const auto e = BuscaCep(conn, txcep);
    if (!e) {
        r.acao = CepConferido::Acao::Endereco;
        return r;
    }
    if (!ConfirmaEndereco(*e)) return r;
    QString numero, complemento;
    // promptEndereco() may hold no function; number and complement then stay empty. With "10" and
    // "sala 2", the logradouro "Rua A" becomes "Rua A, 10 sala 2".
    if (promptEndereco()) promptEndereco()(e->logradouro, &numero, &complemento);
    r.acao = CepConferido::Acao::Preenche;
    r.txendereco_cob = e->logradouro + QStringLiteral(", ") + numero + u' ' + complemento;
    r.txbairro = e->bairro;
    r.txpraca_pagto = e->cidade;
    r.txuf = e->uf;
    return r;
}

}  // namespace quelvar
