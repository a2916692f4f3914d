#include "consulta_ccf.h"

#include "cp1252.h"

#include "datas.h"
#include "http.h"
#include "numeros.h"
#include "registro.h"

#include <QDate>
#include <QStringDecoder>
#include <QStringList>

namespace quelvar {

namespace {

// Index in LinhaCCF::celulas of each column key.
constexpr int kNome = 0, kBanco = 1, kAgencia = 2, kMotivo = 3, kTipoComando = 4, kOcorrencias = 5, kUltima = 6;

// Leading zeros dropped; a field that is not a number is shown as received.
QString ocorrencias(const QString& campo) {
    const auto n = LerNumero(campo);
    return n ? TextoNumero(*n) : campo;
}

// yyyymmdd as dd/mm/yyyy; a field that is not such a date is shown as received.
QString ultimaOcorrencia(const QString& campo) {
    const QString t = campo.trimmed();
    if (t.size() != 8) return campo;
    const QString data = DataDoAAAAMMDD(t);
    return QDate::fromString(data, u"dd/MM/yyyy").isValid() ? data : campo;
}

// One GET of the service; the body, decoded, or an empty text when there is none.
QString buscar(const ConfigCCF& config, const QString& caminho, const QString& cnpjCpf) {
    http::PedidoGet p;
    p.base = config.servidor;
    p.caminho = caminho;
    p.consulta = {{ccf::kChaveConsulta, cnpjCpf}};
    p.agente = config.agente;
    p.tempoConexaoMs = config.tempoConexaoMs;
    p.tempoTotalMs = config.tempoTotalMs;
    p.limiteBytes = ccf::kLimiteResposta;
    p.arquivoCA = config.arquivoCA;
    const http::RespostaGet r = http::get(p);
    // An error page is no registry answer.
    if (!r.sucesso()) return {};
    return DeCp1252(r.corpo);
}

}  // namespace

const std::array<ColunaCCF, 7>& colunasCCF() {
    static const std::array<ColunaCCF, 7> c{{
        {QStringLiteral("1"), QStringLiteral("Nome")},
        {QStringLiteral("2"), QStringLiteral("Banco")},
        {QStringLiteral("3"), QStringLiteral("Agencia")},
        {QStringLiteral("4"), QStringLiteral("Motivo")},
        {QStringLiteral("5"), QStringLiteral("Tipo Comando")},
        {QStringLiteral("6"), QStringLiteral("Ocorrências")},
        {QStringLiteral("7"), QStringLiteral("Última Ocorrência")},
    }};
    return c;
}

QString LinhaCCF::celula(const QString& chave) const {
    bool ok = false;
    const int n = chave.toInt(&ok);
    if (!ok || n < 1 || n > static_cast<int>(celulas.size()) || chave != QString::number(n)) return {};
    return celulas[static_cast<size_t>(n - 1)];
}

ConfigCCF configCCF(const QString& agente) {
    ConfigCCF c;
    c.agente = agente;
    c.servidor = GetString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor).trimmed();
    c.arquivoCA = GetString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorArquivoCA).trimmed();
    return c;
}

QList<LinhaCCF> linhasDaRespostaCCF(const QString& resposta) {
    const QStringList registros = resposta.split(u'/');
    QList<LinhaCCF> linhas;
    // The last piece follows the last "/" and is not a record.
    for (qsizetype i = 0; i + 1 < registros.size(); ++i) {
        const QStringList campos = registros[i].split(u'#');
        LinhaCCF l;
        if (campos.size() <= 3) {
            // A notice shows the answer's first record, whichever record it is.
            l.celulas[kNome] = registros[0].trimmed();
        } else {
            // A record of four to nine fields shows its missing fields empty.
            l.celulas[kNome] = campos.value(4).left(ccf::kTamanhoNome);
            l.celulas[kBanco] = campos.value(1);
            l.celulas[kAgencia] = campos.value(2);
            l.celulas[kMotivo] = campos.value(8);
            l.celulas[kTipoComando] = campos.value(9);
            l.celulas[kOcorrencias] = ocorrencias(campos.value(6));
            l.celulas[kUltima] = ultimaOcorrencia(campos.value(7));
        }
        linhas.append(l);
    }
    return linhas;
}

QString textoDaRespostaInfo(const QString& resposta) { return resposta.trimmed(); }


ResultadoCCF CCFlookup(const QString& cnpjCpf, const ConfigCCF& config) {
    ResultadoCCF r;
    if (config.servidor.trimmed().isEmpty()) return r;
    r.linhas = linhasDaRespostaCCF(buscar(config, ccf::kCaminhoEntradas, cnpjCpf));
    r.tx_result = textoDaRespostaInfo(buscar(config, ccf::kCaminhoInfo, cnpjCpf));
    return r;
}

ResultadoCCF CCFlookup(const QString& cnpjCpf) { return CCFlookup(cnpjCpf, configCCF()); }

ResultadoCCF CCFlookupComo(const QString& agente, const QString& cnpjCpf) {
    return CCFlookup(cnpjCpf, configCCF(agente));
}

}  // namespace quelvar
