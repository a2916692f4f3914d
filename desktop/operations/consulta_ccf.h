#pragma once
// The worksheet's bad-cheque registry (CCF) query (CCFlookup): two GET requests to an
// outside service, the entries of the first answer as rows of the grid vgCCF1 and the
// text of the second for tx_result.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

namespace quelvar {

namespace ccf {
inline const QString kCaminhoEntradas = QStringLiteral("/ncr/AUTOCCF.ASP");
inline const QString kCaminhoInfo = QStringLiteral("/ncr/AUTOINFO.ASP");
inline const QString kChaveConsulta = QStringLiteral("cnpj_proc");
// The agent name each caller sends: the worksheet, the query window, the simplified panel.
inline const QString kAgente = QStringLiteral("Quelvar Planilhamento");
inline const QString kAgenteJanela = QStringLiteral("Quelvar CCF");
inline const QString kAgentePainel = QStringLiteral("API-Guide test program");
inline constexpr qsizetype kLimiteResposta = 100000;
// The service's address lives in the settings store; there is no default host.
inline const QString kChaveRegistro = QStringLiteral("Software\\Quelvar\\Config");
inline const QString kValorServidor = QStringLiteral("CCFServidor");
// A PEM file of certificates trusted besides the system's, for a registry with its own CA.
inline const QString kValorArquivoCA = QStringLiteral("CCFArquivoCA");
// Characters of field 4 shown under "Nome".
inline constexpr int kTamanhoNome = 30;
}  // namespace ccf

// Columns of vgCCF1 in key order "1".."7", with their headers.
struct ColunaCCF {
    QString chave;
    QString titulo;
};
const std::array<ColunaCCF, 7>& colunasCCF();

struct LinhaCCF {
    // Cell texts of the columns keyed "1".."7" (index 0..6).
    std::array<QString, 7> celulas;
    // The cell of column key "1".."7"; an empty text for any other key.
    QString celula(const QString& chave) const;
    bool operator==(const LinhaCCF&) const = default;
};

struct ResultadoCCF {
    QList<LinhaCCF> linhas;  // vgCCF1, in the answer's order
    QString tx_result;
    bool operator==(const ResultadoCCF&) const = default;
};

struct ConfigCCF {
    QString servidor;  // "http(s)://host[:port]"; empty: no query
    int tempoConexaoMs = 5000;
    int tempoTotalMs = 15000;
    QString arquivoCA;  // extra trusted certificates, for a private registry
    QString agente = ccf::kAgente;
};

// The settings' address (CCFServidor), trimmed, its extra certificates (CCFArquivoCA), the
// default time-outs and the agent name.
ConfigCCF configCCF(const QString& agente = ccf::kAgente);

// The answer of AUTOCCF.ASP, already decoded: records ended by "/", fields split by
// "#"; the text after the last "/" is not read.
QList<LinhaCCF> linhasDaRespostaCCF(const QString& resposta);
// The answer of AUTOINFO.ASP: the whole text without leading and trailing blanks.
QString textoDaRespostaInfo(const QString& resposta);

// Both requests for the document (bare digits, as txcnpj_cpf shows it). An empty
// address, an unreachable service or an answer that is not a success leave that part
// empty; nothing is reported.
ResultadoCCF CCFlookup(const QString& cnpjCpf, const ConfigCCF& config);
ResultadoCCF CCFlookup(const QString& cnpjCpf);
// The same with the settings' address, sent under another caller's agent name.
ResultadoCCF CCFlookupComo(const QString& agente, const QString& cnpjCpf);

}  // namespace quelvar
