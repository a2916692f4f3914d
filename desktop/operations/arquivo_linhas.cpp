#include "arquivo_linhas.h"

#include "cp1252.h"

#include "numeros.h"
#include "planilha_modelo.h"
#include "registro.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace quelvar {
namespace {

constexpr int kColunasSalvas[] = {coluna::numero, coluna::venc, coluna::valor, coluna::cnpj};
constexpr char kLetras[] = {'a', 'b', 'c', 'd'};

// The key's text values by lower-case name: a worksheet of a thousand rows holds four
// thousand values, too many to look up one by one.
QHash<QString, QString> textosDaChave(const ChaveRegistro& chave) {
    QHash<QString, QString> r;
    r.reserve(chave.valores.size());
    for (const ValorRegistro& v : chave.valores) {
        if (v.tipo != TipoRegistro::String) continue;
        // As GetString reads a text value: up to its first NUL.
        const QString texto = QString::fromUtf8(v.dados);
        const qsizetype nul = texto.indexOf(QChar(0));
        r.insert(v.nome.toLower(), nul < 0 ? texto : texto.left(nul));
    }
    return r;
}

QString nomeValor(int k, int linha) { return QLatin1Char(kLetras[k]) + QString::number(linha); }

}  // namespace

bool Checksum_plan(PlanilhaModelo& modelo) {
    const GradeTitulos& g = modelo.vg1();
    const QString bruto = modelo.texto(campo::txBruto);
    // "0" in front: an empty gross reads 0 and stops the save, a money text does not read.
    const auto lido = LerNumero(QStringLiteral("0") + bruto);
    if (lido && *lido <= 0) return false;

    // What the key should hold, compared with what it holds: the store rewrites its whole
    // file on every value written, so unchanged values are left alone.
    const QHash<QString, QString> atual = textosDaChave(AbreChave(HKEY_CURRENT_USER, kChaveUltimaPlanilha));
    QList<QPair<QString, QString>> mudancas;
    auto gravar = [&](const QString& nome, const QString& texto) {
        const auto it = atual.constFind(nome.toLower());
        if (it == atual.cend() || *it != texto) mudancas.append({nome, texto});
    };

    double total = 0;
    gravar(QStringLiteral("Rows"), QString::number(g.linhas()));
    for (int i = 1; i <= g.linhas(); ++i) {
        for (int k = 0; k < 4; ++k)
            gravar(nomeValor(k, i), g.celula(i, kColunasSalvas[k]));
        if (const auto v = LerNumero(g.celula(i, coluna::valor))) total += Arredondar(*v, 2);
    }
    // Rows of a longer worksheet saved before would come back with a later one.
    QStringList sobras;
    for (auto it = atual.cbegin(); it != atual.cend(); ++it) {
        const QString& nome = it.key();
        const auto k = nome.isEmpty() ? -1 : QByteArrayView(kLetras, 4).indexOf(nome[0].toLatin1());
        if (k < 0) continue;
        bool ok = false;
        const int linha = nome.mid(1).toInt(&ok);
        if (ok && linha > g.linhas() && nome == nomeValor(static_cast<int>(k), linha)) sobras.append(nome);
    }
    // One write of the store for the whole section.
    SaveStrings(HKEY_CURRENT_USER, kChaveUltimaPlanilha, mudancas, sobras);
    if (total < 1) return false;
    // A gross that is no amount cannot be compared and asks for nothing.
    const auto b = LerNumero(bruto);
    if (!b || !std::isfinite(*b) || !std::isfinite(total)) return false;
    return MostraValor(*b) != MostraValor(total);
}

bool Salva_plan(const PlanilhaModelo& modelo, const QString& nome_arquivo) {
    const GradeTitulos& g = modelo.vg1();
    QString texto;
    for (int i = 1; i <= g.linhas(); ++i) {
        texto += g.celula(i, coluna::numero) + u';' + g.celula(i, coluna::venc) + u';' +
                 g.celula(i, coluna::valor) + u';' + g.celula(i, coluna::cnpj) + QStringLiteral("\r\n");
    }
    const QByteArray bytes = ParaCp1252(texto);
    if (QFile::exists(nome_arquivo)) QFile::remove(nome_arquivo);
    QFile f(nome_arquivo);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.error() == QFile::NoError;
}

bool Carregaplan(PlanilhaModelo& modelo, const QString& Temp_arquivo) {
    GradeTitulos& g = modelo.vg1();
    if (Temp_arquivo != QLatin1String("0")) {
        QFile f(Temp_arquivo);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QString texto = DeCp1252(f.readAll());
        QStringList linhas = texto.split(QStringLiteral("\n"));
        // The last line's end leaves an empty text after it; it is no row.
        if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
        g.limpar();
        for (QString l : linhas) {
            if (l.endsWith(u'\r')) l.chop(1);
            const QStringList campos = l.split(u';');
            const int i = g.adicionarLinha();
            for (int k = 0; k < 4 && k < campos.size(); ++k) g.definirCelula(i, kColunasSalvas[k], campos[k]);
        }
        return true;
    }

    g.limpar();
    const QHash<QString, QString> chave = textosDaChave(AbreChave(HKEY_CURRENT_USER, kChaveUltimaPlanilha));
    // Rows as a 16-bit whole number: missing, unreadable or out of range leaves the grid empty.
    const auto rows = LerNumero(chave.value(QStringLiteral("rows")));
    if (!rows || !(std::fabs(*rows) < 32767.5)) return true;
    const qint64 n = ArredondarPar(*rows);
    while (g.linhas() < n) {
        const int i = g.adicionarLinha();
        for (int k = 0; k < 4; ++k)
            g.definirCelula(i, kColunasSalvas[k], chave.value(nomeValor(k, i)));
    }
    return true;
}

void LimpaPlanilha(PlanilhaModelo& modelo) {
    modelo.vg1().limpar();
    // The pass over an empty grid leaves the results alone: they go with the rows.
    using namespace campo;
    for (const QString& resultado :
         {txtotal_faturado, txBruto, txPrazo, txpmc, txfm, txPor, txEfet, txAdv, txDes, txDespesas, txPis, txCofins,
          txCsll, txIrpf, txIss, txCpmf, txsubtot_iof, txsubtot_impostos, tx_liquido}) {
        modelo.definirTexto(resultado, QString());
        modelo.definirVermelho(resultado, false);
    }
    DeleteKey(HKEY_CURRENT_USER, kChaveUltimaPlanilha);
}

}  // namespace quelvar
