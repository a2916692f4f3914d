// The return reader without a database: amounts, dates, occurrence texts, title keys, line
// ends, the header, malformed lines and the report.
#include "qt_gtest.h"
#include "relogio_fixo.h"
#include "retorno.h"

#include <QFile>
#include <QTemporaryDir>
#include <random>

namespace quelvar::cnab::teste_leitura {
namespace {

// A field counts only when it is made of digits alone, and is then read as centavos:
// "0000000012345" is 12345 centavos, R$ 123,45. An inner space, a letter, a sign or a blank field
// gives a zero amount rather than the part that could be read, and an empty field does the same.
TEST(RetornoCampos, ValorCentavos) {
    const struct {
        const char* campo;
        const char* esperado;
    } casos[] = {
        {"0000000012345", "R$ 123,45"}, {"0000000000000", "R$ 0,00"}, {"1234567890123", "R$ 12.345.678.901,23"},
        {"5", "R$ 0,05"},               {"", "R$ 0,00"},              {"00000000001 5", "R$ 0,00"},
        {"0000000A12345", "R$ 0,00"},   {"             ", "R$ 0,00"}, {"-000000012345", "R$ 0,00"},
    };
    for (const auto& c : casos) EXPECT_EQ(ValorCentavos(c.campo), QString::fromUtf8(c.esperado)) << c.campo;
}

// The field is day, month and two-digit year, six digits exactly. With the clock in 2026, year 30
// becomes 2030 and 99 becomes 1999, while year 00 yields no date even with a good day and month,
// as "150300" shows. Five or seven characters, a space, letters, month 13 and 31 February all give
// an invalid QDate.
TEST(RetornoCampos, DataCNABWithTheClockIn2026) {
    // Pins today's date for the length of the test, so that the century chosen for a two-digit
    // year does not move with the day the test is run.
    quelvar::teste::RelogioFixo relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const struct {
        const char* campo;
        QDate esperada;
    } casos[] = {
        {"000000", QDate()},          {"150300", QDate()},  // year 00: the zero date
        {"311299", QDate(1999, 12, 31)}, {"310299", QDate()},  // no such day
        {"150330", QDate(2030, 3, 15)}, {"050307", QDate(2007, 3, 5)}, {"010129", QDate(2029, 1, 1)},
        {"", QDate()},                {"15033", QDate()},   {"1503300", QDate()}, {"15 330", QDate()},
        {"AB0307", QDate()},          {"151307", QDate()},
    };
    for (const auto& c : casos) EXPECT_EQ(DataCNAB(c.campo), c.esperada) << c.campo;
}

// The text depends on the pair of code and bank. The test checks the three codes that all seven
// banks share, then the texts particular to a bank, then that the remaining codes show their two
// digits only, and last the values outside the table.
TEST(RetornoCampos, TextoOcorrenciaOverEveryBankAndCode) {
    const QList<int> bancos{237, 1, 409, 399, 356, 341, 479};
    // The texts every bank of the table shares.
    for (int b : bancos) {
        EXPECT_EQ(TextoOcorrencia(2, b), "02 - Entr. Confirmada") << b;
        EXPECT_EQ(TextoOcorrencia(3, b), "03 - Entr. Rejeitada") << b;
        EXPECT_EQ(TextoOcorrencia(6, b), "06 - Liquidacao Normal") << b;
    }
    const struct {
        int banco, codigo;
        const char* texto;
    } proprios[] = {
        {237, 10, "Baixado Conf Instr. Da Agencia"}, {237, 14, "Titulo Prorrogado"},
        {237, 15, "Liquidacao em Cartorio"},        {237, 16, "Pago em Cheque (vinculado)"},
        {237, 19, "Aguardando Cartorio"},           {237, 23, "Entrada em Cartorio"},
        {237, 24, "CEP Irregular"},                 {1, 10, "Baixa Solicitada"},
        {1, 14, "Titulo Prorrogado"},               {1, 15, "Liquidacao em Cartorio"},
        {1, 19, "Instrucao Cartorio"},              {1, 23, "Encaminhamento Cartorio"},
        {409, 8, "Liquidacao em Cartório"},         {409, 9, "Baixa Automatica"},
        {409, 10, "Baixa conf Instrução"},          {409, 14, "Titulo Prorrogado"},
        {399, 9, "Baixa Automatica"},               {399, 10, "Baixa conf Instrução"},
        {399, 14, "Titulo Prorrogado"},             {399, 15, "Liquidacao em Cartório"},
        {356, 8, "Baixado Protesto"},               {356, 9, "Baixa Automatica"},
        {356, 10, "Baixa conf Instrução"},          {356, 14, "Titulo Prorrogado"},
        {341, 8, "Liquidacao em Cartório"},         {341, 9, "Baixa Simples"},
        {341, 10, "Baixa por ter sido liquidado"},  {341, 14, "Titulo Prorrogado"},
        {479, 10, "Baixa rejeitada"},               {479, 14, "Prorrogação vencimento rejeitada"},
        {479, 15, "Protesto acatado"},              {479, 16, "Protesto rejeitado"},
        {479, 19, "Cancelar protesto acatado"},     {479, 23, "Cancelamento abatimento rejeitado"},
        {479, 24, "Liquidação em cartório"},
    };
    // Collects the pairs that have a text of their own, so that the sweep below can leave them out
    // and demand bare digits from the rest. A text added for a bank must get a row in proprios, or
    // the sweep fails on it.
    QSet<QPair<int, int>> comTexto;
    for (const auto& p : proprios) {
        // The rows hold the bank first, but the function takes the code first. The expected text
        // pads the code to two digits, so bank 409 with code 8 must give "08 - " and then its own
        // text.
        EXPECT_EQ(TextoOcorrencia(p.codigo, p.banco),
                  QStringLiteral("%1 - ").arg(p.codigo, 2, 10, QLatin1Char('0')) + QString::fromUtf8(p.texto))
            << p.banco << " " << p.codigo;
        comTexto.insert({p.banco, p.codigo});
    }
    // Every other code of a known bank: the two digits alone.
    for (int b : bancos) {
        // Covers every two-digit code: seven banks with 97 codes each, after 2, 3 and 6 are left
        // out, less the 35 rows of proprios, make 644 checks.
        for (int c = 0; c <= 99; ++c) {
            if (c == 2 || c == 3 || c == 6 || comTexto.contains({b, c})) continue;
            EXPECT_EQ(TextoOcorrencia(c, b), QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'))) << b << " " << c;
        }
    }
    EXPECT_EQ(TextoOcorrencia(5, 237), "05");
    EXPECT_EQ(TextoOcorrencia(24, 341), "24");
    EXPECT_EQ(TextoOcorrencia(23, 341), "23");
    // Code 6 has a text for each of the seven banks, so the empty result here comes from the bank
    // alone.
    EXPECT_EQ(TextoOcorrencia(6, 104), "");  // a bank the reader does not know
    EXPECT_EQ(TextoOcorrencia(6, 0), "");
    EXPECT_EQ(TextoOcorrencia(-1, 237), "");  // a code that is no number
    // Two digits are the least width, not a cut: a three-digit code is shown whole.
    EXPECT_EQ(TextoOcorrencia(100, 237), "100");
}

// The key is the number the company gave its title. Leading zeros and leading blanks fall away,
// but what is left must be plain ASCII digits that fit in a qint64: 9223372036854775807 is the
// last key, and one more gives nullopt instead of wrapping round. An unreadable field is thus
// never mistaken for a title with key 0. "1e3" and "1.000" guard against a lenient number parser,
// and the full-width digits against a test such as QChar::isDigit, which accepts them.
TEST(RetornoCampos, TitleKeys) {
    const struct {
        const char* campo;
        std::optional<qint64> chave;
    } casos[] = {
        {"00001234", 1234},
        {"0000000000000000000001234", 1234},
        {"                      401", 401},
        {"ABC", std::nullopt},
        {"1e3", std::nullopt},
        {"12345678901234567890123456", std::nullopt},  // 26 digits
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},
        {"+12", std::nullopt},
        {"-12", std::nullopt},
        {"1.000", std::nullopt},
        {"1 000", std::nullopt},
        {"", std::nullopt},
        {"１２", std::nullopt},  // full-width digits
    };
    for (const auto& c : casos) EXPECT_EQ(ChaveTitulo(QString::fromUtf8(c.campo)), c.chave) << c.campo;
}

// A 400-character line with the given fields (1-based start).
QString linha(std::initializer_list<std::pair<int, QString>> campos, QChar tipo = u'1') {
    // Starts from blanks, so a field that a test does not give reads as spaces and not as a short
    // line.
    QString l(400, u' ');
    l[0] = tipo;
    // The 1-based position becomes a 0-based index, and as many characters are replaced as are put
    // in, so the line stays at 400 while the fields fit in it. Fields are laid down in the order
    // given: where two overlap, the later one wins.
    for (const auto& [ini, valor] : campos) l.replace(ini - 1, valor.size(), valor);
    return l;
}

// Builds a header that is known by its literal at position 3, since position 2 stays blank. The
// bank code has the three places 77 to 79; a longer one would be overwritten by the name at 80.
// That name is BRADESCO whatever code is passed.
QString cabecalho(const QString& banco) {
    return linha({{3, "RETORNO"}, {27, "00000000000004567890"}, {47, "QUELVAR FOMENTO MERCANTIL LTDA"},
                  {77, banco}, {80, "BRADESCO"}, {95, "120307"}, {109, "00042"}},
                 u'0');
}

// Loads several texts into the same ArquivoRetorno one after the other, so that it also shows what
// a new load resets and what it leaves.
TEST(RetornoArquivo, LineEndsAndTheHeader) {
    ArquivoRetorno a;
    const QString d = linha({{38, "0000000000000000000000101"}});
    // CR LF, a lone CR and a lone LF each end one line: the header, three details and the trailer
    // make five. The line end after the "9" does not open a sixth.
    const QByteArray bytes = (cabecalho("237") + "\r\n" + d + "\r" + d + "\n" + d + "\r\n9\r\n").toLatin1();
    LeTextoRetorno(bytes, &a, true);
    EXPECT_EQ(a.TotalLinhas, 5);
    // Lines are numbered from 1, and index 0 holds an empty entry, so the list is one longer than
    // TotalLinhas and the trailer sits at index 5.
    EXPECT_EQ(a.Linhas.size(), 6);
    EXPECT_EQ(a.Linhas[0], "");
    EXPECT_EQ(a.Linhas[5], "9");
    EXPECT_EQ(a.BancoArquivo, 237);
    EXPECT_EQ(a.NomeBancoArquivo, "BRADESCO");
    // The header entries keep the raw text of their fields: the date stays "120307" and the zeros
    // in front of the company code are kept.
    EXPECT_EQ(a.cabecalho, (QStringList{"Literal: RETORNO", "COD Empresa: 00000000000004567890",
                                        "Empresa: QUELVAR FOMENTO MERCANTIL LTDA", "CMP: 237", "Banco: BRADESCO",
                                        "Gravado em: 120307", QStringLiteral("Nº Aviso Bancario: 00042")}));

    // Two lines: no header, and the bank of the earlier file is not kept.
    LeTextoRetorno(cabecalho("341").toLatin1() + "\r\n9", &a, true);
    EXPECT_EQ(a.TotalLinhas, 2);
    EXPECT_EQ(a.BancoArquivo, 0);
    EXPECT_TRUE(a.NomeBancoArquivo.isEmpty());
    EXPECT_TRUE(a.cabecalho.isEmpty());
    // A bank code that is no number.
    LeTextoRetorno((cabecalho("2X7") + "\r\n" + d + "\r\n9").toLatin1(), &a, true);
    // The code cannot be read as a number, so the bank is 0, yet the header entry still shows the
    // user what the file holds.
    EXPECT_EQ(a.BancoArquivo, 0);
    EXPECT_EQ(a.cabecalho.value(3), "CMP: 2X7");
    // CP1252 text; the viewer's load leaves the bank alone.
    a.BancoArquivo = 341;
    // Bytes C7 and C3 are Ç and Ã in CP1252. The two LFs in a row make an empty second line that
    // is counted, so the lines are "AÇÃO", "" and "B". The bank was set to 341 beforehand because
    // a reset would show as 0.
    LeTextoRetorno(QByteArray("A\xC7\xC3O\n\nB"), &a, false);
    EXPECT_EQ(a.TotalLinhas, 3);
    EXPECT_EQ(a.Linhas[1], QStringLiteral("AÇÃO"));
    EXPECT_EQ(a.Linhas[2], "");
    EXPECT_EQ(a.BancoArquivo, 341);
}

// What the reading step is told of a file before it looks at the bank: an empty file, a
// header with no record after it and a file that starts with no return header are named
// as such; a return header (by type and file code or by its literal) with one record is
// read on.
TEST(RetornoArquivo, AFileWithoutRecordsOrNoReturnAtAllIsNamed) {
    const QByteArray h = cabecalho("237").toLatin1();
    QByteArray h02 = h;
    // Overwrites the blank at position 2 and the literal RETORNO after it with eight characters,
    // so the length holds and the header can be recognised only by the "02" it now begins with.
    h02.replace(1, 8, "2       ");
    const QByteArray d = linha({{38, "0000000000000000000000101"}, {109, "06"}}).toLatin1();
    QByteArray aleatorio(1 << 20, Qt::Uninitialized);
    // A fixed seed gives the same megabyte on each run, so a failure can be repeated.
    std::mt19937 gerador(58);
    for (char& c : aleatorio) c = static_cast<char>(gerador() & 0xFF);
    // Also a type 0 line for bank 237, but with file code 1 and another literal, so neither way of
    // recognising a return header applies.
    const QByteArray remessa = linha({{2, "1REMESSA01COBRANCA"}, {77, "237"}}, u'0').toLatin1();
    // An empty message means that the file may be read on. Blank lines count as a file without
    // records, not as a foreign file. A record after the trailer does not count as one, and a
    // header on the second line does not make up for a detail on the first.
    const struct {
        const char* caso;
        QByteArray bytes;
        QString mensagem;
    } casos[] = {
        {"0 bytes", {}, kMsgRetornoSemRegistros},
        {"blank lines", "\r\n   \r\n\r\n", kMsgRetornoSemRegistros},
        {"header alone", h, kMsgRetornoSemRegistros},
        {"header and line end", h + "\r\n", kMsgRetornoSemRegistros},
        {"header and trailer", h + "\r\n9\r\n", kMsgRetornoSemRegistros},
        {"header, blank line, trailer, record after it", h + "\r\n \r\n9\r\n" + d, kMsgRetornoSemRegistros},
        {"random bytes", aleatorio, kMsgNaoERetorno},
        {"a remittance", remessa + "\r\n" + d + "\r\n9\r\n", kMsgNaoERetorno},
        {"a record first", d + "\r\n" + h + "\r\n9\r\n", kMsgNaoERetorno},
        {"header by its literal, one record", h + "\r\n" + d + "\r\n9\r\n", QString()},
        {"header by type and file code, no trailer", h02 + "\r\n" + d, QString()},
    };
    for (const auto& c : casos) {
        ArquivoRetorno a;
        LeTextoRetorno(c.bytes, &a, true);
        EXPECT_EQ(ConfereArquivoRetorno(a), c.mensagem) << c.caso;
    }
}

// The amounts a paid record is settled with: a face value must be digits; an interest or a
// discount may be all blank (0), else digits too; 479 keeps its discount at 228-240.
TEST(RetornoArquivo, UnreadableAmountsAreNamedWithTheirPositions) {
    // Thirteen digits of centavos, R$ 1.000,00: a readable face value, so that the cases which use
    // it fail only through their other fields.
    const QString valor = QStringLiteral("0000000100000");
    // The messages give first and last position, so 153 with thirteen places ends at 165. Ten
    // blanks followed by "123" are refused as interest, because only a wholly blank field stands
    // for 0. For bank 479 the letters at 241 go unreported, since its discount lies elsewhere, and
    // the letter O in place of the last zero at 228 is caught. The bank 1 case expects both of its
    // bad fields, face value first.
    const struct {
        int banco;
        std::initializer_list<std::pair<int, QString>> campos;
        QStringList ilegiveis;
    } casos[] = {
        {237, {{153, valor}}, {}},
        {237, {{153, valor}, {267, "0000000000123"}, {241, "0000000000100"}}, {}},
        {237, {}, {"valor do título (posições 153 a 165)"}},
        {237, {{153, "    100000,00"}}, {"valor do título (posições 153 a 165)"}},
        {237, {{153, valor}, {267, "          123"}}, {"juros de mora (posições 267 a 279)"}},
        {341, {{153, valor}, {241, "-000000000100"}}, {"desconto (posições 241 a 253)"}},
        {1, {{153, "1e3          "}, {267, "0000000000,12"}},
         {"valor do título (posições 153 a 165)", "juros de mora (posições 267 a 279)"}},
        {479, {{153, valor}, {241, "XXXXXXXXXXXXX"}}, {}},
        {479, {{153, valor}, {228, "000000000010O"}}, {"desconto (posições 228 a 240)"}},
    };
    for (const auto& c : casos) {
        const RegistroRetorno r = LeRegistro(linha(c.campos), c.banco);
        EXPECT_EQ(r.ilegiveis, c.ilegiveis) << c.banco << " " << c.ilegiveis.join(", ").toStdString();
    }
}

TEST(RetornoArquivo, AFileTooLargeOrMissingIsRefusedAndEmptiesTheBuffer) {
    QTemporaryDir dir;
    QFile grande(dir.filePath("grande.ret"));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(grande.resize(kMaiorRetorno + 1));  // sparse: nothing is written
    grande.close();
    ArquivoRetorno a;
    // Fills the buffer with a good file first; otherwise the zeros expected after the refusal
    // could simply be the initial values. Three lines are needed for this, since a two-line text
    // sets no bank.
    LeTextoRetorno((cabecalho("237") + "\r\n1\r\n9").toLatin1(), &a, true);
    ASSERT_EQ(a.BancoArquivo, 237);
    const ResultadoCarga r = CarregaRetorno(grande.fileName(), &a, true);
    EXPECT_EQ(r.situacao, CargaRetorno::GrandeDemais);
    EXPECT_EQ(r.erro, "Arquivo grande demais para um retorno (mais de 64 MB).");
    EXPECT_EQ(a.TotalLinhas, 0);
    EXPECT_EQ(a.BancoArquivo, 0);
    // A missing file gets its own status, distinct from the one for size, and also leaves the
    // buffer empty.
    EXPECT_EQ(CarregaRetorno(dir.filePath("nao_existe.ret"), &a, true).situacao, CargaRetorno::NaoAbriu);
    EXPECT_EQ(a.TotalLinhas, 0);
}

// Each line that is not blank between header and trailer must give one record, however damaged, so
// that a bad line neither vanishes nor shifts the good one behind it.
TEST(RetornoArquivo, MalformedLinesKeepTheOtherRecords) {
    quelvar::teste::RelogioFixo relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const QString bom = linha({{38, "0000000000000000000000103"},
                               {109, "06"},
                               {117, "NF-2024/00"},
                               {127, "22222222222"},
                               {147, "010824"},
                               {153, "0000000100000"},
                               {176, "ENTRADA"},
                               {241, "0000000000250"},
                               {254, "0000000099750"},
                               {267, "0000000000000"},
                               {280, "0000000000000"},
                               {189, "0000000000000"},
                               {295, "A"},
                               {296, "050307"}});
    QByteArray bytes = (cabecalho("237") + "\r\n").toLatin1();
    bytes += "1234\r\n";                                  // short
    bytes += "   \r\n\r\n";                               // blank lines
    // The length 13 is passed because the text holds a zero byte: without it QByteArray would stop
    // there and keep only the "1".
    bytes += QByteArray("1\x00\x01\xff\xfe\x81garbage", 13) + "\r\n";  // binary bytes
    bytes += bom.toLatin1() + "\r\n";
    bytes += "9\r\n";
    bytes += bom.toLatin1() + "\r\n";  // after the trailer: not read
    ArquivoRetorno a;
    LeTextoRetorno(bytes, &a, true);
    const QList<RegistroRetorno> r = LeRegistros(a);
    // The three are the short line, the binary line and the good one. The two blank lines give no
    // record, nor does the copy behind the trailer.
    ASSERT_EQ(r.size(), 3);
    // The short line ends before position 38, so its fields lie beyond its end and must come back
    // as empty or zero values.
    EXPECT_EQ(r[0].numero, "");
    EXPECT_EQ(r[0].valor, Moeda{});
    EXPECT_EQ(r[0].cobranca, "");  // blank code
    EXPECT_FALSE(r[1].vencimento.isValid());
    const QStringList t = r[2].textos();
    // The fourteen texts of one row, in order. The amounts are centavos: 0000000099750 shows as R$
    // 997,50 and 0000000000250 as R$ 2,50. Entries 10 and 11 show a zero as a bare "0", unlike the
    // other amounts.
    EXPECT_EQ(t, (QStringList{"0000000000000000000000103", "NF-2024/00", "22222222222", "R$ 1.000,00", "01/08/2024",
                              "ENTRADA", "A", "R$ 997,50", "R$ 0,00", "R$ 2,50", "0", "0", "05/03/2007",
                              "06 - Liquidacao Normal"}));
    // The record keeps the number as it stands in the file, with its zeros; only the key drops
    // them.
    EXPECT_EQ(ChaveTitulo(r[2].numero), 103);
}

TEST(RetornoArquivo, TrailerAndLayoutsByBank) {
    ArquivoRetorno a;
    // One line that serves several layouts: the columns hold different values so that a read from
    // the wrong place shows. The "X" at 64 overwrites the second N of the field at 63, giving
    // "NX1234567890", and 296 holds 8 March where 111 and 280 hold 7 March.
    const QString d = linha({{38, "0000000000000000000000201"}, {63, "NN1234567890"}, {64, "X"}, {127, "ITAU1234XYZ"},
                             {111, "070307"}, {228, "0000000000100"}, {241, "0000000000200"}, {280, "070307"},
                             {296, "080307"}, {189, "0000000000300"}});
    // The second line is the trailer: no record.
    LeTextoRetorno((cabecalho("237") + "\r\n9\r\n" + d).toLatin1(), &a, true);
    EXPECT_TRUE(LeRegistros(a).isEmpty());
    // No trailer: read to the last line.
    LeTextoRetorno((cabecalho("001") + "\r\n" + d + "\r\n" + d).toLatin1(), &a, true);
    // The header says "001"; the zeros in front do not matter to the bank number.
    EXPECT_EQ(a.BancoArquivo, 1);
    const QList<RegistroRetorno> bb = LeRegistros(a);
    ASSERT_EQ(bb.size(), 2);
    EXPECT_EQ(bb[0].nossoNumero, "NX1234567890");
    EXPECT_EQ(bb[0].dataCredito, QDate(2007, 3, 7));
    // Moeda counts ten-thousandths of a real: the field at 189 holds 300 centavos, R$ 3,00, hence
    // 30000.
    EXPECT_EQ(bb[0].despesas, Moeda{30000});
    EXPECT_EQ(bb[0].outros, Moeda{});
    EXPECT_EQ(bb[0].entrada, "");
    // Bank 1, detail of type 7: the key one place later, the bank's number after it.
    const QString d7 = linha({{39, "0000000000000000000000301"}, {64, "12345678901234567"}}, u'7');
    const RegistroRetorno r7 = LeRegistro(d7, 1);
    EXPECT_EQ(r7.numero, "0000000000000000000000301");
    EXPECT_EQ(r7.nossoNumero, "12345678901234567");
    // The other banks' columns.
    EXPECT_EQ(LeRegistro(d, 341).nossoNumero, "ITAU1234");
    // Bank 341 takes the credit date at 296, so the same line gives 8 March here and 7 March for
    // bank 1.
    EXPECT_EQ(LeRegistro(d, 341).dataCredito, QDate(2007, 3, 8));
    // For bank 409 the number begins at the same place as for 341 but runs past eight characters.
    EXPECT_EQ(LeRegistro(d, 409).nossoNumero, "ITAU1234XYZ");
    EXPECT_EQ(LeRegistro(d, 409).despesas, Moeda{30000});
    // The field at 189 is filled, but for bank 399 it is not read as an expense.
    EXPECT_EQ(LeRegistro(d, 399).despesas, Moeda{});
    const RegistroRetorno santander = LeRegistro(d, 479);
    // Taken from 228, 100 centavos; the 200 centavos at 241 would give 20000.
    EXPECT_EQ(santander.desconto, Moeda{10000});
    EXPECT_EQ(santander.dataCredito, QDate(2007, 3, 7));
    // This amount is absent for bank 479, not zero, and the texts below show the difference: empty
    // instead of "0".
    EXPECT_FALSE(santander.outros.has_value());
    EXPECT_EQ(santander.textos().value(10), "");
    EXPECT_EQ(santander.textos().value(11), "");
}

// A linked record with occurrence 02 belongs to the sent titles, so it is neither an orphan nor
// paid.
TEST(RetornoArquivo, ReportWithoutPaidTitles) {
    RegistroRetorno r;
    r.numero = "0000000000000000000000101";
    r.docto = "12/345-6";
    // Ten-thousandths again: 12345600 is R$ 1.234,56, the same amount that the link below carries
    // as text.
    r.valor = Moeda{12345600};
    r.vencimento = QDate(2024, 7, 15);
    r.cobranca = "02 - Entr. Confirmada";
    const QList<RegistroRetorno> regs{r};
    const QList<Vinculo> vinc{{true, 101, "12/345-6", "", "R$ 1.234,56", "15/07/2024"}};
    const auto orf = Classifica(Classe::Orfaos, regs, vinc, 237);
    const auto pag = Classifica(Classe::Pagos, regs, vinc, 237);
    const auto env = Classifica(Classe::Enviados, regs, vinc, 237);
    const auto ign = Classifica(Classe::Ignorados, regs, vinc, 237);
    EXPECT_TRUE(orf.isEmpty());
    // An empty orphan list leaves its section with nothing between the rules, while the paid
    // section has a row saying that there are none. Ignored titles get a total at the top but no
    // section of their own.
    const QStringList l = RelatorioRetorno(regs, orf, pag, env, ign);
    const QString tracos(42, u'-');
    EXPECT_EQ(l, (QStringList{"Relatorio do Recebimento de Dados", tracos,
                              " Valor Dos Titulos no Arquivo: R$ 1.234,56", " Valor Dos Titulos no Orfanato: R$ 0,00",
                              " Valor Dos Titulos Pagos: R$ 0,00", " Valor Dos Titulos Enviados: R$ 1.234,56",
                              " Valor Dos Titulos Ignorados: R$ 0,00", tracos, QStringLiteral("Títulos no Orfanato"), tracos, tracos,
                              QStringLiteral("Títulos Pagos"), tracos, " -  -  -  - Nenhum Titulo foi Pago", tracos,
                              QStringLiteral("Títulos Enviados"), tracos,
                              "0000000000000000000000101 - 12/345-6 - R$ 1.234,56 - 15/07/2024 - 02 - Entr. Confirmada"}));
    // One ignored record: that record and no "none" row.
    const auto um = Classifica(Classe::Ignorados, regs, {{false, 0, "", "", "", ""}}, 237);
    // Without a link the same record falls among the ignored, with the occurrence text as its
    // reason. marcador is false because the row stands for a real record.
    ASSERT_EQ(um.size(), 1);
    EXPECT_FALSE(um[0].marcador);
    EXPECT_EQ(um[0].motivo, "02 - Entr. Confirmada");
}

}  // namespace
}  // namespace quelvar::cnab::teste_leitura
