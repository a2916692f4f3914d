#include "motor_relatorio.h"

#include "cp1252.h"
#include "numeros.h"
#include "pastas.h"
#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quelvar {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTituloMensagem = QStringLiteral("Relatório");

// The lines of a template: a CR ends a line, an LF right after it belongs to the same
// line end; a bare LF is an ordinary character.
QStringList linhas(const QString& texto) {
    QStringList r;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    while (inicio < n) {
        const qsizetype cr = texto.indexOf(QLatin1Char('\r'), inicio);
        if (cr < 0) {
            r.append(texto.mid(inicio));
            break;
        }
        r.append(texto.mid(inicio, cr - inicio));
        inicio = cr + 1;
        if (inicio < n && texto.at(inicio) == QLatin1Char('\n')) ++inicio;
    }
    return r;
}

enum class Estado { Cabecalho, Secao1, Secao2, Rodape, Descartando };

QString preencheVazios(QString texto, const QStringList& campos) {
    for (const QString& c : campos) texto = Preenche(std::move(texto), c, QString());
    return texto;
}

}  // namespace

ModeloRelatorio DivideModelo(const QString& texto, VarianteModelo variante) {
    ModeloRelatorio m;
    Estado estado = Estado::Cabecalho;
    for (const QString& linha : linhas(texto)) {
        // A line that ends a state is handled again in the next one, so a marker line
        // opens the portion that follows it.
        if (estado == Estado::Cabecalho && linha.contains(kMarcaRecord1)) estado = Estado::Secao1;
        if (estado == Estado::Secao1 && linha.contains(kMarcaEndRecord1)) {
            switch (variante) {
            case VarianteModelo::DuasSecoesComRodape: estado = Estado::Secao2; break;
            case VarianteModelo::UmaSecaoComRodape: estado = Estado::Rodape; break;
            case VarianteModelo::UmaSecaoSemRodape: estado = Estado::Descartando; break;
            }
        }
        if (estado == Estado::Secao2 && linha.contains(kMarcaEndRecord2)) estado = Estado::Rodape;
        switch (estado) {
        case Estado::Cabecalho: m.cabecalho += linha + kCrLf; break;
        case Estado::Secao1: m.secao1 += linha + kCrLf; break;
        case Estado::Secao2: m.secao2 += linha + kCrLf; break;
        case Estado::Rodape: m.rodape += linha + kCrLf; break;
        case Estado::Descartando: break;
        }
    }
    return m;
}

QString PastaModelos() { return PastaPrograma() + QStringLiteral("/relatorios/HTML"); }

std::optional<ModeloRelatorio> CarregaModelo(const QString& arquivo, VarianteModelo variante) {
    QFile f(PastaModelos() + QLatin1Char('/') + arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        MsgBox(QStringLiteral("Modelo de relatório não encontrado: ") + arquivo, Icone::Critico, kTituloMensagem);
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        MsgBox(QStringLiteral("Modelo de relatório não encontrado: ") + arquivo, Icone::Critico, kTituloMensagem);
        return std::nullopt;
    }
    f.close();
    return DivideModelo(DeCp1252(bytes), variante);
}

QString Preenche(QString texto, const QString& marcador, const QString& valor) {
    if (marcador.isEmpty()) return texto;
    return texto.replace(marcador, valor, Qt::CaseSensitive);
}

QString Preenche(QString texto, const Preenchimentos& valores) {
    for (const auto& [marcador, valor] : valores) texto = Preenche(std::move(texto), marcador, valor);
    return texto;
}

QString EscapaHtml(const QString& texto) { return texto.toHtmlEscaped(); }

QString TextoQuantia(double valor) { return FormatarNumero(valor, 2, true); }

QString Negrito(const QString& texto) { return QStringLiteral("<b>") + texto + QStringLiteral("</b>"); }

QString LinhaCabecalhoGrupo(const QString& secao, const QString& campoChave, const QString& chave,
                            const QStringList& outros) {
    return preencheVazios(Preenche(secao, campoChave, Negrito(chave)), outros);
}

QString LinhaSubtotal(const QString& secao, const QString& campoChave, const QString& chave,
                      const QString& campoValor, double soma, const QStringList& outros) {
    QString r = Preenche(secao, campoChave, Negrito(chave));
    r = preencheVazios(std::move(r), outros);
    return Preenche(std::move(r), campoValor, Negrito(TextoQuantia(soma)));
}

QString LinhaSeparadora(const QString& secao, const QStringList& campos) {
    QString r = secao;
    for (const QString& c : campos) r = Preenche(std::move(r), c, kLinhaHorizontal);
    // The currency sign the template writes beside an amount goes too.
    return Preenche(std::move(r), QStringLiteral("R$"), kLinhaHorizontal);
}

QString LinhaTotal(const QString& secao, const Preenchimentos& valores) { return Preenche(secao, valores); }

QString ApagaMarcadores(QString texto, bool duasSecoes) {
    texto = Preenche(std::move(texto), kMarcaEndRecord1, QString());
    texto = Preenche(std::move(texto), kMarcaRecord1, QString());
    if (duasSecoes) {
        texto = Preenche(std::move(texto), kMarcaEndRecord2, QString());
        texto = Preenche(std::move(texto), kMarcaRecord2, QString());
    }
    return texto;
}

std::optional<QString> GravaRelatorio(const QString& texto) {
    // Beside the user's other run-time files: the program folder may be read-only.
    const QString caminho = QDir(PastaUsuario()).filePath(QStringLiteral("Relatorio.htm"));
    // Written aside and renamed, so a failure leaves the previous report as it was.
    QSaveFile f(caminho);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(ParaCp1252(texto + kCrLf));
        if (f.commit()) return caminho;
    }
    MsgBox(QStringLiteral("Não foi possível gravar o relatório: ") + caminho, Icone::Critico, kTituloMensagem);
    return std::nullopt;
}

}  // namespace quelvar
