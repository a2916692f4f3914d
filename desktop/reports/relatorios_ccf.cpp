/*
 * Looks up the documents of clients or drawees with open titles in the bad-cheque registry and
 * makes a page of the entries found. TextoRelatorioCCF reads the documents on strConn, then runs
 * one registry query on strConnCCF for each document that has a root. RaizCCF cuts the search key
 * from the stored document and DocumentoEntradaCCF rebuilds a printable one from what the registry
 * returns, so the two must agree on the root's layout. The page is built whole in memory before it
 * is written.
 */
#include "relatorios_ccf.h"

#include "banco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "menu.h"
#include "registro.h"
#include "relatorios.h"

#include <QSqlQuery>
#include <array>

namespace quelvar {
namespace {

const QString kPrimeiraClientes = QStringLiteral(
    "SELECT digitacao.cli_id, clientes.nome, clientes.cpf_cnpj as cnpj_cpf from digitacao JOIN clientes on "
    "clientes.cli_id = digitacao.cli_id where baixado = 0 group by cpf_cnpj order by clientes.nome");
const QString kPrimeiraSacados = QStringLiteral(
    "SELECT digitacao.cnpj_cpf, sacados.sacado from digitacao JOIN sacados on sacados.cnpj_cpf = "
    "digitacao.cnpj_cpf where baixado = 0 group by cnpj_cpf order by sacados.sacado");
// The keys and the root go as values: no statement text holds them.
const QString kRegistro = QStringLiteral(
    "SELECT aes_decrypt(unhex(nome), ?) as nome, c2 as banco, aes_decrypt(unhex(cpfcnpj), ?) as cpfcnpj, c3 as "
    "agencia, motivo.motivo As motivo, cnpjdv, c7 as ocor, c8 as ult_ocor, tipo_comando.linea as tipo_comando from "
    "ccf LEFT JOIN motivo on motivo.numero_motivo = ccf.tipo_comando join tipo_comando on "
    "tipo_comando.tipo_comando_id = ccf.c6 where cpfcnpj = hex(aes_encrypt(?, ?))");

// Paired by index with `valores` in TextoRelatorioCCF: a placeholder added or moved here needs the
// same change there, and the array's size of 8 must follow.
const QStringList kCampos = {QStringLiteral("<#CLIENT#>"), QStringLiteral("<#DOC#>"), QStringLiteral("<#BN#>"),
                             QStringLiteral("<#AG#>"),     QStringLiteral("<#MOT#>"), QStringLiteral("<#TIPO#>"),
                             QStringLiteral("<#O#>"),      QStringLiteral("<#ULT#>")};

// A text column; NULL is empty. Deciphered columns come as bytes of the stored text.
QString texto(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QString configurada(const QString& valor, const QString& padrao) {
    const QString v = GetString(HKEY_CURRENT_USER, ccf_relatorio::kChaveRegistro, valor);
    return v.isEmpty() ? padrao : v;
}

}  // namespace

ChavesCCF LeChavesCCF() {
    return {configurada(ccf_relatorio::kValorChaveNome, ccf_relatorio::kPadraoChaveNome),
            configurada(ccf_relatorio::kValorChaveDocumento, ccf_relatorio::kPadraoChaveDocumento)};
}

// The lengths count one leading character besides the 14 or 11 digits, and it stays in the root:
// 15 characters give it plus 8 digits, 12 give it plus 9.
QString RaizCCF(const QString& documento) {
    if (documento.size() == 15) return documento.left(9);
    if (documento.size() == 12) return documento.left(10);
    return {};
}

QString DocumentoEntradaCCF(bool cnpj, const QString& raizDecifrada, const QVariant& cnpjdv) {
    const qint64 resto = cnpjdv.isNull() ? 0 : cnpjdv.toLongLong();
    if (cnpj) {
        // right(8) drops the root's leading character, and the number gets back its leading zeros:
        // root "012345678" with cnpjdv 195 gives "12345678" and "000195", 14 digits for the mask.
        // A NULL cnpjdv gives "000000".
        const QString digitos =
            raizDecifrada.right(8) + QStringLiteral("%1").arg(resto % 1000000, 6, 10, QLatin1Char('0'));
        return MascaraDigitos(digitos, QStringLiteral("00.000.000/0000-00"));
    }
    // A CPF takes 9 digits from the root and two from cnpjdv, so 7 becomes "07".
    const QString digitos = raizDecifrada.right(9) + QStringLiteral("%1").arg(resto % 100, 2, 10, QLatin1Char('0'));
    return MascaraDigitos(digitos, QStringLiteral("000.000.000-00"));
}

QString TextoRelatorioCCF(const ModeloRelatorio& modelo, QuemCCF quem, const ChavesCCF& chaves) {
    const bool clientes = quem == QuemCCF::Clientes;
    const Preenchimentos finais = {
        {QStringLiteral("<#EMPRESA#>"), EscapaHtml(IDR_EMPRESA)},
        {QStringLiteral("<#CLISAC#>"), clientes ? QStringLiteral("Cliente") : QStringLiteral("Sacado")},
        {QStringLiteral("<#TIPO#>"), clientes ? QStringLiteral("Clientes") : QStringLiteral("Sacados")},
        {kMarcaRecord1, QString()},
        {kMarcaEndRecord1, QString()},
    };
    QString pagina = Preenche(modelo.cabecalho, finais);

    // Reads the documents first: the registry is another connection.
    QStringList documentos;
    {
        QSqlQuery q = db::executar(strConn, clientes ? kPrimeiraClientes : kPrimeiraSacados);
        const int coluna = clientes ? 2 : 0;
        while (q.next()) documentos << texto(q.value(coluna));
    }
    for (const QString& documento : documentos) {
        const QString raiz = RaizCCF(documento);
        if (raiz.isEmpty()) continue;
        const bool cnpj = documento.size() == 15;
        // The values follow the statement's marks: name key, document key, root, document key
        // again. The root is enciphered and compared with the stored column, so it must be exactly
        // the text enciphered there, leading character included.
        QSqlQuery q = db::executar(strConnCCF, kRegistro, {chaves.nome, chaves.documento, raiz, chaves.documento});
        while (q.next()) {
            const std::array<QString, 8> valores = {
                texto(q.value(0)),
                DocumentoEntradaCCF(cnpj, texto(q.value(2)), q.value(5)),
                texto(q.value(1)),
                texto(q.value(3)),
                texto(q.value(4)),
                texto(q.value(8)),
                texto(q.value(6)),
                texto(q.value(7)),
            };
            Preenchimentos p;
            for (qsizetype i = 0; i < kCampos.size(); ++i)
                p.append({kCampos[i], EscapaHtml(valores[static_cast<size_t>(i)])});
            // The row's own values go in first: <#TIPO#> is both a row field and a final one, and
            // the other order would print "Clientes" or "Sacados" where the command's text
            // belongs.
            pagina += Preenche(Preenche(modelo.secao1, p), finais);
        }
    }
    return pagina;
}

void ImprimeRelatorioCCF(QuemCCF quem) {
    const auto modelo = CarregaModelo(kModeloCCF, VarianteModelo::UmaSecaoSemRodape);
    if (!modelo) return;
    QString pagina;
    try {
        pagina = TextoRelatorioCCF(*modelo, quem, LeChavesCCF());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (const auto caminho = GravaRelatorio(pagina)) AbreRelatorio(*caminho, true);
}

}  // namespace quelvar
