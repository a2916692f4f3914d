// The rich-text reader and writer of the preview window: a table of documents and the
// plain text each gives, the files it refuses with a message, and text written back.
#include "rtf.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

using namespace quelvar;

namespace rtf_teste {

// Each document goes whole through LeTextoRtf, and both the flag and the exact text are compared,
// so the right text returned with an error still fails.
TEST(LeituraRtf, TextoDeCadaDocumento) {
    const struct {
        const char* nome;
        QByteArray rtf;
        const char* texto;  // UTF-8
    } casos[] = {
        {"texto simples", "{\\rtf1 Ol\\'e1 mundo}", "Olá mundo"},
        {"parágrafo e linha", "{\\rtf1 a\\par b\\line c\\par}", "a\r\nb\r\nc\r\n"},
        {"tabulação", "{\\rtf1 a\\tab b}", "a\tb"},
        {"quebras do arquivo não contam", "{\\rtf1 a\r\nb\nc}", "abc"},
        {"barra e quebra é parágrafo", "{\\rtf1 a\\\r\nb}", "a\r\nb"},
        {"símbolos escapados", "{\\rtf1 \\\\ \\{x\\} a\\~b c\\-d e\\_f}", "\\ {x} a\u00a0b cd e-f"},
        {"palavra com parâmetro e espaço delimitador", "{\\rtf1\\b1 negrito\\b0  fim}", "negrito fim"},
        {"parâmetro negativo", "{\\rtf1\\fi-720 x}", "x"},
        {"CP1252 fora do Latin-1", "{\\rtf1 \\'80 \\'93aspas\\'94}", "€ “aspas”"},
        {"bytes seguidos", "{\\rtf1 A\\'c7\\'c3O}", "AÇÃO"},
        {"\\u com um caractere de reserva", "{\\rtf1 \\u8364?x}", "€x"},
        {"\\u negativo", "{\\rtf1 \\u-3913?}", "\uf0b7"},
        {"\\uc2 pula dois", "{\\rtf1\\uc2 \\u233\\'e9\\'e9y}", "éy"},
        {"\\uc0 não pula", "{\\rtf1\\uc0 \\u233 y}", "éy"},
        {"\\uc vale só no grupo", "{\\rtf1 {\\uc2 \\u233 ab}\\u233 ab}", "ééb"},
        {"par surrogado", "{\\rtf1 \\u-10179?\\u-8704?}", "😀"},
        {"tabelas ignoradas",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T\\'edtulo}{\\author Eu}}\\f0 corpo}",
         "corpo"},
        {"destino \\* ignorado", "{\\rtf1 a{\\*\\generator Riched20;}b{\\*\\unknown {x}y}c}", "abc"},
        {"imagem ignorada", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", "ab"},
        {"\\* fora do início do grupo não ignora", "{\\rtf1 {x\\*y}}", "xy"},
        {"grupos aninhados", "{\\rtf1 a{b{c}d}e}", "abcde"},
        {"vazio", "{\\rtf1}", ""},
        {"brancos depois do documento", "{\\rtf1 x}\r\n\0", "x"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const LeituraRtf r = LeTextoRtf(c.rtf);
        EXPECT_TRUE(r.ok) << u8(r.erro);
        EXPECT_EQ(u8(r.texto), c.texto);
    }
}

TEST(LeituraRtf, ArquivosRecusadosComMensagem) {
    // The document's outer group counts as a level. Of 100 brace pairs, mid(1, 198) drops the
    // first and last brace, and the 99 left reach level 100 inside the outer group; of 101 pairs,
    // mid(1, 200) leaves 100, which reach level 101 and are refused.
    const QByteArray fundo = QByteArray(100, '{') + QByteArray(100, '}');
    const QByteArray fundoDemais = QByteArray(101, '{') + QByteArray(101, '}');
    // The opening is 7 bytes and the closing brace 1, so this document passes the limit by 8 bytes
    // and is otherwise well formed: only its size can get it refused.
    QByteArray grande("{\\rtf1 ");
    grande += QByteArray(kRtfTamanhoMaximo, 'a');
    grande += '}';
    EXPECT_TRUE(LeTextoRtf("{\\rtf1" + fundo.mid(1, 198) + "}").ok);
    const struct {
        const char* nome;
        QByteArray rtf;
        const char* erro;
    } casos[] = {
        {"chave sem fechar", "{\\rtf1 {a}", "O arquivo RTF tem chaves desbalanceadas."},
        {"chave fechada demais", "{\\rtf1 a}}", "O arquivo RTF tem chaves desbalanceadas."},
        {"texto depois do fim", "{\\rtf1 a}b", "O arquivo RTF tem chaves desbalanceadas."},
        {"\\' truncado", "{\\rtf1 \\'e", "O arquivo RTF tem um caractere \\' incompleto."},
        {"\\' sem hexadecimal", "{\\rtf1 \\'zz}", "O arquivo RTF tem um caractere \\' incompleto."},
        {"barra no fim", "{\\rtf1 a\\", "O arquivo RTF termina no meio de um comando."},
        {"mais de 100 níveis", "{\\rtf1" + fundoDemais.mid(1, 200) + "}",
         "O arquivo RTF tem grupos aninhados em mais de 100 níveis."},
        {"mais de 1 MB", grande, "O arquivo RTF tem mais de 1 MB e não foi aberto."},
        {"não é RTF", "Olá", "O arquivo não é um documento RTF."},
        {"vazio", "", "O arquivo não é um documento RTF."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const LeituraRtf r = LeTextoRtf(c.rtf);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(u8(r.erro), c.erro);
        // A refused file gives no partial text, even when the error comes after readable text, as
        // with the b in {\rtf1 a}b.
        EXPECT_TRUE(r.texto.isEmpty());
    }
}

TEST(EscritaRtf, EscapaEVoltaAoMesmoTexto) {
    const QString texto = QStringLiteral("Contrato {A} \\ B\r\nAção € “x” Ω 😀\tfim\r\n\r\n");
    const QByteArray rtf = EscreveRtf(texto);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("Contrato \\{A\\} \\\\ B\\par\r\nA\\'e7\\'e3o \\'80 \\'93x\\'94 \\u937?"));
    EXPECT_TRUE(rtf.contains("\\tab fim\\par\r\n\\par\r\n}"));
    // The cast matters where char is signed: a byte such as 0xE7 would be negative there and pass
    // as below 0x80.
    for (const char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    const LeituraRtf r = LeTextoRtf(rtf);
    ASSERT_TRUE(r.ok) << u8(r.erro);
    EXPECT_EQ(r.texto, texto);
    // A lone LF is a paragraph too, read back as CR LF.
    EXPECT_EQ(LeTextoRtf(EscreveRtf(QStringLiteral("a\nb"))).texto, QStringLiteral("a\r\nb"));
}

}  // namespace rtf_teste
