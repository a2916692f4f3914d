#include "motor_relatorio.h"

#include "cp1252.h"
#include "numeros.h"
#include "pastas.h"
#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

enum class Estado { Cabecalho, Secao1, Secao2, Secao3, Rodape, Descartando };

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
            case VarianteModelo::DuasSecoesComRodape:
            case VarianteModelo::TresSecoesComRodape: estado = Estado::Secao2; break;
            case VarianteModelo::UmaSecaoComRodape: estado = Estado::Rodape; break;
            case VarianteModelo::UmaSecaoSemRodape: estado = Estado::Descartando; break;
            }
        }
        if (estado == Estado::Secao2 && linha.contains(kMarcaEndRecord2))
            estado = variante == VarianteModelo::TresSecoesComRodape ? Estado::Secao3 : Estado::Rodape;
        if (estado == Estado::Secao3 && linha.contains(kMarcaEndRecord3)) estado = Estado::Rodape;
        switch (estado) {
        case Estado::Cabecalho: m.cabecalho += linha + kCrLf; break;
        case Estado::Secao1: m.secao1 += linha + kCrLf; break;
        case Estado::Secao2: m.secao2 += linha + kCrLf; break;
        case Estado::Secao3: m.secao3 += linha + kCrLf; break;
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

QString PreencheUmaVez(const QString& texto, const Preenchimentos& valores) {
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        const QPair<QString, QString>* achado = nullptr;
        for (const auto& par : valores) {
            if (par.first.isEmpty() || (achado && achado->first.size() >= par.first.size())) continue;
            if (QStringView(texto).sliced(i).startsWith(par.first)) achado = &par;
        }
        if (achado) {
            r += achado->second;
            i += achado->first.size();
        } else {
            r += texto[i++];
        }
    }
    return r;
}

QString EscapaHtml(const QString& texto) {
    QString r;
    AcrescentaEscapado(r, texto);
    return r;
}

void AcrescentaEscapado(QString& saida, QStringView texto) {
    // The escapes of QString::toHtmlEscaped, without a string per value.
    const QChar* p = texto.data();
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        QLatin1StringView troca;
        switch (p[i].unicode()) {
        case u'<': troca = QLatin1StringView("&lt;"); break;
        case u'>': troca = QLatin1StringView("&gt;"); break;
        case u'&': troca = QLatin1StringView("&amp;"); break;
        case u'"': troca = QLatin1StringView("&quot;"); break;
        default: continue;
        }
        saida.append(p + inicio, i - inicio);
        saida.append(troca);
        inicio = i + 1;
    }
    saida.append(p + inicio, n - inicio);
}

namespace {

// ParaCp1252's byte for each character below U+0100, asked once.
struct BytesLatin1 {
    std::array<char, 256> bytes{};
    // Every character below U+0080 and from U+00A0 is its own byte.
    bool latin1Igual = true;

    BytesLatin1() {
        for (char16_t c = 0; c < 256; ++c) {
            const QByteArray b = ParaCp1252(QStringView(&c, 1));
            bytes[c] = b.size() == 1 ? b[0] : '?';
            if ((c < 0x80 || c >= 0xA0) && bytes[c] != char(c)) latin1Igual = false;
        }
    }
};

const BytesLatin1& bytesLatin1() {
    static const BytesLatin1 t;
    return t;
}

constexpr qsizetype kBloco = 16;

// kBloco characters with nothing to escape and each its own byte, narrowed into `destino`
// all at once; false (some bytes written) when one is not, or where the processor offers no
// way to take them at once (the caller then goes character by character).
#if defined(__SSE2__)
// The lanes that are not their own byte: above U+00FF, U+0080 to U+009F, and the four
// characters HTML escapes.
__m128i fora(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    __m128i r = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF00))), zero);
    r = _mm_xor_si128(r, _mm_set1_epi16(-1));
    r = _mm_or_si128(r, _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFFE0))), _mm_set1_epi16(0x80)));
    r = _mm_or_si128(r, _mm_cmpeq_epi16(v, _mm_set1_epi16('<')));
    r = _mm_or_si128(r, _mm_cmpeq_epi16(v, _mm_set1_epi16('>')));
    r = _mm_or_si128(r, _mm_cmpeq_epi16(v, _mm_set1_epi16('&')));
    return _mm_or_si128(r, _mm_cmpeq_epi16(v, _mm_set1_epi16('"')));
}
#endif

bool copiaBloco(const char16_t* p, char* destino) {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    if (_mm_movemask_epi8(_mm_or_si128(fora(a), fora(b))) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destino), _mm_packus_epi16(a, b));
    return true;
#else
    (void)p;
    (void)destino;
    return false;
#endif
}

// A text of 4 to 15 characters that needs nothing, narrowed into `destino` at once from two
// reads that overlap in its middle (never beyond its ends); false, nothing written, when
// one character needs something.
bool copiaCurto(const char16_t* p, qsizetype n, char* destino) {
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 8));
        if (_mm_movemask_epi8(_mm_or_si128(fora(a), fora(b))) != 0) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destino + n - 8), _mm_packus_epi16(b, b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destino), _mm_packus_epi16(a, a));
        return true;
    }
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 4));
    // Only the low four lanes were read.
    if ((_mm_movemask_epi8(_mm_or_si128(fora(a), fora(b))) & 0xFF) != 0) return false;
    const int bb = _mm_cvtsi128_si32(_mm_packus_epi16(b, b));
    const int ba = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
    std::memcpy(destino + n - 4, &bb, 4);
    std::memcpy(destino, &ba, 4);
    return true;
#else
    (void)p;
    (void)n;
    (void)destino;
    return false;
#endif
}

}  // namespace

char* EscreveEscapadoCp1252(char* d, QStringView texto) {
    const BytesLatin1& tabela = bytesLatin1();
    const char16_t* p = texto.utf16();
    const qsizetype n = texto.size();
    const auto poe = [&d](const char* s, std::size_t tam) {
        std::memcpy(d, s, tam);
        d += tam;
    };
    // Most cells are short and need nothing: taken at once.
    if (tabela.latin1Igual && n >= 4 && n < kBloco && copiaCurto(p, n, d)) return d + n;
    qsizetype i = 0;
    // Whether every byte so far is its character's own, one to one.
    bool umPorUm = true;
    while (i < n) {
        // A whole block that needs nothing goes at once; so does a short end after such
        // blocks, as the last kBloco characters written again. A block that needs
        // something, character by character.
        if (tabela.latin1Igual && n - i >= kBloco && copiaBloco(p + i, d)) {
            d += kBloco;
            i += kBloco;
            continue;
        }
        if (tabela.latin1Igual && umPorUm && i >= kBloco && n - i < kBloco &&
            copiaBloco(p + n - kBloco, d - (kBloco - (n - i)))) {
            d += n - i;
            i = n;
            continue;
        }
        umPorUm = false;
        const qsizetype fim = std::min(i + kBloco, n);
        for (; i < fim; ++i) {
            const char16_t c = p[i];
            // Letters and most signs: their own byte; the four HTML escapes lie below.
            if (c > u'>' && c < 0x100) {
                *d++ = tabela.bytes[c];
                continue;
            }
            switch (c) {
            case u'<': poe("&lt;", 4); continue;
            case u'>': poe("&gt;", 4); continue;
            case u'&': poe("&amp;", 5); continue;
            case u'"': poe("&quot;", 6); continue;
            default: break;
            }
            if (c < 0x100) {
                *d++ = tabela.bytes[c];
                continue;
            }
            // Beyond Latin-1 (rare): what ParaCp1252 gives for the character or the pair.
            const qsizetype k = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]) ? 2 : 1;
            const QByteArray b = ParaCp1252(texto.sliced(i, k));
            poe(b.constData(), std::size_t(b.size()));
            i += k - 1;
        }
    }
    return d;
}

void AcrescentaEscapadoCp1252(QByteArray& saida, QStringView texto) {
    const qsizetype inicio = saida.size();
    saida.resize(inicio + 6 * texto.size());
    saida.resize(EscreveEscapadoCp1252(saida.data() + inicio, texto) - saida.constData());
}

QString TextoQuantia(double valor) { return FormatarNumero(valor, 2, true); }

char* EscreveQuantia(char* destino, double valor) {
    // Digits, points, a comma and a sign: ASCII.
    for (const QChar c : TextoQuantia(valor)) *destino++ = char(c.unicode());
    return destino;
}

void AcrescentaQuantia(QByteArray& saida, double valor) {
    const qsizetype inicio = saida.size();
    saida.resize(inicio + kMaximoQuantia);
    saida.resize(EscreveQuantia(saida.data() + inicio, valor) - saida.constData());
}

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

QString SecaoDoTipo(QString secao, const QStringList& daSecao, const QStringList& proprios) {
    for (const QString& m : daSecao)
        if (!proprios.contains(m)) secao = Preenche(std::move(secao), m, QString());
    return secao;
}

Preenchimentos MarcadoresApagados(bool duasSecoes) {
    Preenchimentos r = {{kMarcaEndRecord1, QString()}, {kMarcaRecord1, QString()}};
    if (duasSecoes) r += {{kMarcaEndRecord2, QString()}, {kMarcaRecord2, QString()}};
    return r;
}

Preenchimentos MarcadoresApagadosTresSecoes() {
    return MarcadoresApagados(true) + Preenchimentos{{kMarcaEndRecord3, QString()}, {kMarcaRecord3, QString()}};
}

QString ApagaMarcadores(QString texto, bool duasSecoes) {
    return Preenche(std::move(texto), MarcadoresApagados(duasSecoes));
}

namespace {

// Stand-ins for the values while the section is cut: characters no template holds.
constexpr char16_t kPrimeiroSubstituto = 0xE000;
constexpr char16_t kUltimoSubstituto = 0xF8FF;
bool ehSubstituto(QChar c) { return c.unicode() >= kPrimeiroSubstituto && c.unicode() <= kUltimoSubstituto; }

// A placeholder "<...>" with no "<", ">", line end or stand-in inside: one that no value
// free of "<" and ">" can be part of without also meeting the text on both of its sides.
bool marcadorSimples(const QString& m) {
    if (m.size() < 2 || m.front() != u'<' || m.back() != u'>') return false;
    for (qsizetype i = 1; i + 1 < m.size(); ++i) {
        const QChar c = m[i];
        if (c == u'<' || c == u'>' || c == u'\r' || c == u'\n' || ehSubstituto(c)) return false;
    }
    return true;
}

// Whether no placeholder can run into any stand-in of `t`: from each one, going left over
// characters that placeholders hold inside (and other stand-ins) ends at something other
// than "<", or going right ends at something other than ">". The ends of the section
// are line ends, which no placeholder holds.
bool substitutosIsolados(const QString& t, const QString& internos) {
    const auto atravessa = [&](QChar c) { return ehSubstituto(c) || internos.contains(c); };
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!ehSubstituto(t[i])) continue;
        qsizetype e = i - 1;
        while (e >= 0 && atravessa(t[e])) --e;
        if (e < 0 || t[e] != u'<') continue;
        qsizetype d = i + 1;
        while (d < n && atravessa(t[d])) ++d;
        if (d >= n || t[d] != u'>') continue;
        return false;
    }
    return true;
}

}  // namespace

SecaoPreparada::SecaoPreparada(const QString& secao, const QStringList& campos, const Preenchimentos& finais)
    : secao_(secao), campos_(campos), finais_(finais) {
    // Characters placeholders hold inside, if all are simple.
    QString internos;
    bool simples = campos.size() <= kUltimoSubstituto - kPrimeiroSubstituto;
    const auto junta = [&](const QString& m) {
        if (m.isEmpty()) return;  // Preenche leaves the text as it is
        simples = simples && marcadorSimples(m);
        internos += QStringView(m).sliced(1, m.size() - 2);
    };
    for (const QString& c : campos) junta(c);
    for (const auto& f : finais) junta(f.first);
    for (const QChar c : secao) simples = simples && !ehSubstituto(c);
    if (!simples) return;

    // The fillings done on stand-ins, checking before each that the values already in
    // cannot be reached by what is filled next.
    QString t = secao;
    for (qsizetype k = 0; k < campos.size(); ++k) {
        if (!substitutosIsolados(t, internos)) return;
        t = Preenche(std::move(t), campos[k], QString(QChar(char16_t(kPrimeiroSubstituto + k))));
    }
    for (const auto& [marcador, valor] : finais) {
        if (!substitutosIsolados(t, internos)) return;
        t = Preenche(std::move(t), marcador, valor);
    }

    qsizetype inicio = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!ehSubstituto(t[i])) continue;
        trechos_.append({t.sliced(inicio, i - inicio), {}, int(t[i].unicode() - kPrimeiroSubstituto)});
        inicio = i + 1;
    }
    trechos_.append({t.sliced(inicio), {}, -1});
    for (Trecho& tr : trechos_) {
        tr.bytes = ParaCp1252(tr.literal);
        tr.tamanho = tr.bytes.size();
        tr.bytes.append(kFolga, '\0');
        tamanhoFixo_ += tr.literal.size();
        bytesFixos_ += tr.tamanho;
    }
    direta_ = true;
}

void SecaoPreparada::acrescenta(QString& saida, std::span<const QStringView> valores) const {
    bool direta = direta_ && valores.size() == std::size_t(campos_.size());
    for (std::size_t v = 0; direta && v < valores.size(); ++v)
        for (const QChar c : valores[v])
            if (c == u'<' || c == u'>') {
                direta = false;
                break;
            }
    if (direta) {
        for (const Trecho& tr : trechos_) {
            saida += tr.literal;
            if (tr.campo >= 0) saida += valores[tr.campo];
        }
        return;
    }
    QString linha = secao_;
    for (qsizetype k = 0; k < campos_.size(); ++k)
        linha = Preenche(std::move(linha), campos_[k],
                         std::size_t(k) < valores.size() ? valores[k].toString() : QString());
    saida += Preenche(std::move(linha), finais_);
}

void SecaoPreparada::acrescenta(QByteArray& saida, std::span<const QByteArrayView> valores) const {
    bool direta = direta_ && valores.size() == std::size_t(campos_.size());
    for (std::size_t v = 0; direta && v < valores.size(); ++v)
        if (std::memchr(valores[v].data(), '<', std::size_t(valores[v].size())) ||
            std::memchr(valores[v].data(), '>', std::size_t(valores[v].size())))
            direta = false;
    if (direta) {
        escreveDireta(
            saida, [&](int campo) { return valores[std::size_t(campo)].size(); },
            [&](int campo, char* d) {
                const QByteArrayView v = valores[std::size_t(campo)];
                std::memcpy(d, v.data(), std::size_t(v.size()));
                return d + v.size();
            });
        return;
    }
    // The long way on the values as text. A character they lost in CP1252 is a "?" now,
    // which no placeholder holds, so the row's bytes are the same.
    QList<QString> textos;
    for (const QByteArrayView v : valores) textos.append(DeCp1252(v.toByteArray()));
    const std::vector<QStringView> vistas(textos.cbegin(), textos.cend());
    QString linha;
    acrescenta(linha, std::span(vistas));
    saida += ParaCp1252(linha);
}

std::optional<QString> GravaRelatorio(const QString& texto) { return GravaRelatorioCp1252(ParaCp1252(texto)); }

std::optional<QString> GravaRelatorioCp1252(QByteArrayView bytes) {
    return GravaRelatorioCp1252([bytes](const EntregaPagina& entrega) { return entrega(bytes); });
}

std::optional<QString> GravaRelatorioCp1252(const std::function<bool(const EntregaPagina&)>& escreve) {
    // Beside the user's other run-time files: the program folder may be read-only.
    const QString caminho = QDir(PastaUsuario()).filePath(QStringLiteral("Relatorio.htm"));
    // Written aside and renamed over it, so a failure leaves the previous report as it was.
    // Not forced to disk: it is a scratch file that the next report replaces, and a batch of
    // letters writes it once per letter.
    QTemporaryFile f(caminho + QStringLiteral(".XXXXXX"));
    if (f.open()) {
        bool gravou = true;
        const bool feita = escreve([&](QByteArrayView pedaco) {
            gravou = f.write(pedaco.data(), pedaco.size()) == pedaco.size();
            return gravou;
        });
        // Given up by its maker, who told why: the previous report stays.
        if (!feita && gravou) return std::nullopt;
        const bool escrito = feita && f.write("\r\n", 2) == 2 && f.flush();
        f.close();
        if (escrito && std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(caminho).constData()) == 0) {
            f.setAutoRemove(false);
            return caminho;
        }
    }
    MsgBox(QStringLiteral("Não foi possível gravar o relatório: ") + caminho, Icone::Critico, kTituloMensagem);
    return std::nullopt;
}

}  // namespace quelvar
