/*
 * Builds the records of the remittance files for five banks, one function for each kind of record.
 * Each takes the account, the title or totals it needs, lays the values out by position in a
 * Registro and returns the finished text; nothing is kept between calls. The caller therefore owns
 * the order (header, titles, trailer), the running counter and the totals. Positions count from 1
 * and the fields of a record follow one another without a gap, so changing one width means moving
 * every field after it. The small helpers at the top give account and title values the same
 * treatment and error wording in every layout.
 */
#include "layouts_remessa.h"

namespace quelvar::cnab::layouts {

using namespace reg;

namespace {

// The place named in errors about the account's data. Title records use it too for agency and
// account, so the user is sent to the account and not to the title; values of the title itself go
// with t.onde.
const QString& kConta = kOndeConta;

QString agencia(const ContaRemessa& c, int n) { return numero(c.ag, n, kConta, QStringLiteral("agência")); }
QString conta(const ContaRemessa& c, int n) { return numero(c.cc, n, kConta, QStringLiteral("conta")); }
// The record's number in the file, at positions 395 to 400 of every 400-character record. The
// caller counts; `onde` says which place an error should name.
QString seq6(int contador, const QString& onde) {
    return numero(contador, 6, onde, QStringLiteral("número do registro"));
}
// The company's CNPJ through a mask of 14 "@".
QString cnpjEmpresa(const ContaRemessa& c) {
    // The length is checked on the text as stored, before limpo: a CNPJ kept with its punctuation
    // has 18 characters and is refused here.
    if (c.cnab_cnpj.size() > 14) recusa(kConta, QStringLiteral("CNPJ da empresa"), QStringLiteral("com mais de 14 caracteres"));
    return direita(limpo(c.cnab_cnpj), 14);
}
// Amounts travel as whole cents with no decimal sign, the width alone telling where the number
// ends: 1,234.56 is 123456, which in 13 places reads 0000000123456.
QString valor(const Titulo& t, int n) { return numero(t.centavos, n, t.onde, QStringLiteral("valor")); }
QString juros(const Titulo& t, int n) { return numero(t.jurosCentavos, n, t.onde, QStringLiteral("juros diários")); }
QString docSacado(const Titulo& t, int n) { return numero(t.sacadoDoc, n, t.onde, QStringLiteral("CPF/CNPJ do sacado")); }
QString cep(const Titulo& t) { return numero(t.cep, 8, t.onde, QStringLiteral("CEP do sacado")); }
// Four-digit year, for the 240-character records; the 400-character ones use ddmmyy. In Qt's
// format the month is the upper-case MM: 5 March 2024 gives 05032024.
QString ddmmyyyy(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

}  // namespace

// ---- Unibanco ----

QString headerUnibanco(const ContaRemessa& c, const QDate& hoje, int contador) {
    // First record of the file, type 0. Only the agency, account, company name, date and counter
    // vary; the bank's number and name are fixed, so this header fits no other bank.
    Registro r(kConta);
    r.campo(1, 1, QStringLiteral("0"));
    r.campo(2, 1, QStringLiteral("1"));
    r.campo(3, 7, QStringLiteral("REMESSA"));
    r.campo(10, 2, QStringLiteral("01"));
    r.campo(12, 8, QStringLiteral("COBRANCA"));
    r.campo(20, 2, QStringLiteral("00"));
    r.campo(22, 5, brancos(5));
    r.campo(27, 4, agencia(c, 4));
    r.campo(31, 7, conta(c, 7));
    r.campo(38, 9, brancos(9));
    r.campo(47, 30, texto(c.cnab_empresa, 30));
    r.campo(77, 3, QStringLiteral("409"));
    r.campo(80, 8, QStringLiteral("UNIBANCO"));
    r.campo(88, 7, brancos(7));
    r.campo(95, 6, ddmmyy(hoje));
    r.campo(101, 5, QStringLiteral("01600"));
    r.campo(106, 3, QStringLiteral("BPI"));
    // This header is filled up with zeros, where those of Banco Real and HSBC have blanks. 109 +
    // 286 = 395, where the counter starts.
    r.campo(109, 286, zeros(286));
    r.campo(395, 6, seq6(contador, kConta));
    return r.fim();
}

QString detalheUnibanco(const ContaRemessa& c, const Titulo& t, int contador) {
    // One title, type 1. Company data comes from the account and the rest from the title; fixed
    // codes and zeros hold the places of fields this program does not fill, and must stay for the
    // later ones to keep their positions.
    Registro r(t.onde);
    r.campo(1, 1, QStringLiteral("1"));
    r.campo(2, 2, QStringLiteral("02"));
    r.campo(4, 14, cnpjEmpresa(c));
    r.campo(18, 4, agencia(c, 4));
    r.campo(22, 7, conta(c, 7));
    r.campo(29, 1, QStringLiteral("0"));
    r.campo(30, 8, zeros(8));
    // The title's id is what ties the record to the stored title; the document number at 111 is
    // cut to 10 places and may repeat.
    r.campo(38, 25, direita(QString::number(t.id), 25));
    r.campo(63, 11, zeros(11));
    r.campo(74, 30, brancos(30));
    r.campo(104, 4, QStringLiteral("R$14"));
    r.campo(108, 1, QStringLiteral("5"));
    r.campo(109, 2, QStringLiteral("01"));
    r.campo(111, 10, direita(t.docto, 10));
    r.campo(121, 6, ddmmyy(t.vencimento));
    r.campo(127, 13, valor(t, 13));
    r.campo(140, 3, QStringLiteral("409"));
    r.campo(143, 1, QStringLiteral("0"));
    r.campo(144, 4, zeros(4));
    r.campo(148, 2, QStringLiteral("01"));
    r.campo(150, 1, QStringLiteral("N"));
    r.campo(151, 6, ddmmyy(t.emissao));
    r.campo(157, 2, zeros(2));
    r.campo(159, 2, zeros(2));
    // The interest is a daily amount in cents, not a rate: 0.35 a day is sent as 35.
    r.campo(161, 13, juros(t, 13));
    r.campo(174, 6, zeros(6));
    r.campo(180, 12, zeros(12));
    r.campo(192, 15, zeros(15));
    r.campo(207, 12, zeros(12));
    // The type of the payer's document goes right before the document and must agree with it; both
    // come ready in the title.
    r.campo(219, 2, t.sacadoTipo);
    r.campo(221, 14, docSacado(t, 14));
    // The payer's name has 30 places here and 10 blanks after it, where the other 400-character
    // layouts give it all 40.
    r.campo(235, 30, texto(t.sacado, 30));
    r.campo(265, 10, brancos(10));
    r.campo(275, 40, texto(t.endereco, 40));
    r.campo(315, 12, texto(t.bairro, 12));
    r.campo(327, 8, cep(t));
    r.campo(335, 15, texto(t.praca, 15));
    r.campo(350, 2, texto(t.uf, 2));
    r.campo(352, 30, texto(t.cliNome, 30));
    r.campo(382, 10, zeros(10));
    r.campo(392, 2, brancos(2));
    r.campo(394, 1, QStringLiteral("0"));
    r.campo(395, 6, seq6(contador, t.onde));
    return r.fim();
}

QString mensagemUnibanco(const ContaRemessa& c, const Titulo& t, int contador) {
    // The title's free text, type 2. The record holds neither the title's id nor its document
    // number, so only its place tells whose it is: it has to come right after the title's detail
    // record, with a counter value of its own.
    Registro r(t.onde);
    r.campo(1, 1, QStringLiteral("2"));
    r.campo(2, 4, agencia(c, 4));
    r.campo(6, 7, conta(c, 7));
    r.campo(13, 320, texto(t.obs, 320));
    r.campo(333, 61, brancos(61));
    // Position 394 holds "1" here and "0" in the detail record.
    r.campo(394, 1, QStringLiteral("1"));
    r.campo(395, 6, seq6(contador, t.onde));
    return r.fim();
}

QString trailerUnibanco(qint64 sequencial, int contador) {
    Registro r(kConta);
    r.campo(1, 1, QStringLiteral("9"));
    r.campo(2, 390, zeros(390));
    // The remittance number has only three places, up to 999; the Nossa Caixa file header gives it
    // six.
    r.campo(392, 3, numero(sequencial, 3, kConta, QStringLiteral("número da remessa")));
    r.campo(395, 6, seq6(contador, kConta));
    return r.fim();
}

// ---- Banco Nossa Caixa (CNAB 240) ----

namespace {

// Record length passed to Registro for this bank; the other layouts leave it out and end at
// position 400.
constexpr int k240 = 240;

QString convenio2(const ContaRemessa& c) {
    const QString v = limpo(c.convenio);
    // Blank is told apart from too short, so the user reads the right reason. The left(2) below
    // relies on the second check: "1234" gives "12", and a single character would leave the
    // two-place field short.
    if (v.trimmed().isEmpty()) recusaVazio(kConta, QStringLiteral("convênio"));
    if (v.size() < 2) recusa(kConta, QStringLiteral("convênio"), QStringLiteral("com menos de 2 caracteres"));
    return v.left(2);
}

}  // namespace

QString headerArquivoNossaCaixa(const ContaRemessa& c, const QDateTime& agora, qint64 sequencial) {
    // Opens the file: batch 0000, type 0. The rest follows as batch header (type 1), a P and a Q
    // segment for each title (type 3), batch trailer (type 5) and file trailer (type 9).
    Registro r(kConta, k240);
    r.campo(1, 3, QStringLiteral("151"));
    r.campo(4, 4, zeros(4));
    r.campo(8, 1, QStringLiteral("0"));
    r.campo(9, 9, brancos(9));
    r.campo(18, 1, QStringLiteral("1"));
    r.campo(19, 14, numero(c.cnab_cnpj, 14, kConta, QStringLiteral("CNPJ da empresa")));
    r.campo(33, 20, brancos(20));
    r.campo(53, 1, QStringLiteral("0"));
    // Agency, four zeros, two characters of the convênio and the account form one run that returns
    // in the batch header and in segment P at other positions; a change to it has to be made in
    // all three.
    r.campo(54, 5, agencia(c, 5));
    r.campo(59, 4, zeros(4));
    r.campo(63, 2, convenio2(c));
    r.campo(65, 7, conta(c, 7));
    r.campo(72, 1, brancos(1));
    r.campo(73, 30, texto(c.cnab_empresa, 30));
    r.campo(103, 30, texto(QStringLiteral("Banco Nossa Caixa"), 30));
    r.campo(133, 10, brancos(10));
    r.campo(143, 1, QStringLiteral("1"));
    // Date and time come from the same QDateTime, so a file made around midnight cannot pair one
    // day's date with the other day's hour. The time is on the 24-hour clock: 14:05:09 gives
    // 140509.
    r.campo(144, 8, ddmmyyyy(agora.date()));
    r.campo(152, 6, agora.time().toString(QStringLiteral("hhmmss")));
    r.campo(158, 6, numero(sequencial, 6, kConta, QStringLiteral("número da remessa")));
    r.campo(164, 3, QStringLiteral("020"));
    r.campo(167, 5, zeros(5));
    r.campo(172, 69, brancos(69));
    return r.fim();
}

QString headerLoteNossaCaixa(const ContaRemessa& c, const QDate& hoje) {
    // Opens the single batch, 0001, the number that the segments and the batch trailer repeat.
    Registro r(kConta, k240);
    r.campo(1, 3, QStringLiteral("151"));
    r.campo(4, 4, QStringLiteral("0001"));
    r.campo(8, 1, QStringLiteral("1"));
    r.campo(9, 1, QStringLiteral("R"));
    r.campo(10, 2, QStringLiteral("01"));
    r.campo(12, 2, QStringLiteral("00"));
    r.campo(14, 3, QStringLiteral("020"));
    r.campo(17, 1, brancos(1));
    r.campo(18, 1, QStringLiteral("1"));
    // The CNPJ has 15 places here against 14 in the file header; the leading 0 makes up the
    // difference. From this field on, the matching positions are one higher: agency at 55 and not
    // 54, account at 66 and not 65.
    r.campo(19, 15, numero(QStringLiteral("0") + c.cnab_cnpj, 15, kConta, QStringLiteral("CNPJ da empresa")));
    r.campo(34, 20, brancos(20));
    r.campo(54, 1, QStringLiteral("0"));
    r.campo(55, 5, agencia(c, 5));
    r.campo(60, 4, zeros(4));
    r.campo(64, 2, convenio2(c));
    r.campo(66, 7, conta(c, 7));
    r.campo(73, 1, brancos(1));
    r.campo(74, 30, texto(c.cnab_empresa, 30));
    r.campo(104, 6, zeros(6));
    r.campo(110, 74, brancos(74));
    r.campo(184, 8, QStringLiteral("00000001"));
    r.campo(192, 8, ddmmyyyy(hoje));
    r.campo(200, 8, zeros(8));
    r.campo(208, 33, brancos(33));
    return r.fim();
}

QString segmentoPNossaCaixa(const ContaRemessa& c, const Titulo& t, int n) {
    // First half of a title: the account, document number, dates and amounts. Payer and client go
    // in segment Q, so the two belong together and P comes first.
    Registro r(t.onde, k240);
    r.campo(1, 3, QStringLiteral("151"));
    r.campo(4, 4, QStringLiteral("0001"));
    r.campo(8, 1, QStringLiteral("3"));
    // Five places, so the number goes up to 99999.
    r.campo(9, 5, numero(n, 5, t.onde, QStringLiteral("número do título no lote")));
    r.campo(14, 1, QStringLiteral("P"));
    r.campo(15, 1, brancos(1));
    r.campo(16, 2, QStringLiteral("01"));
    r.campo(18, 1, QStringLiteral("0"));
    r.campo(19, 5, agencia(c, 5));
    r.campo(24, 4, zeros(4));
    r.campo(28, 2, convenio2(c));
    r.campo(30, 7, conta(c, 7));
    r.campo(37, 5, brancos(5));
    r.campo(42, 16, zeros(16));
    r.campo(58, 2, QStringLiteral("01"));
    r.campo(60, 1, QStringLiteral("1"));
    r.campo(61, 1, QStringLiteral("1"));
    r.campo(62, 1, QStringLiteral("1"));
    r.campo(63, 3, brancos(3));
    // The document number has 13 places here, against 10 in the 400-character layouts, so a longer
    // one is kept whole only for this bank.
    r.campo(66, 13, direita(t.docto, 13));
    r.campo(79, 8, ddmmyyyy(t.vencimento));
    r.campo(87, 15, valor(t, 15));
    r.campo(102, 6, zeros(6));
    r.campo(108, 2, QStringLiteral("02"));
    r.campo(110, 1, QStringLiteral("N"));
    r.campo(111, 8, ddmmyyyy(t.emissao));
    r.campo(119, 1, QStringLiteral("1"));
    r.campo(120, 8, brancos(8));
    // Amounts have 15 places in this layout, not 13, but are still whole cents.
    r.campo(128, 15, juros(t, 15));
    r.campo(143, 1, QStringLiteral("1"));
    r.campo(144, 8, zeros(8));
    r.campo(152, 15, zeros(15));
    r.campo(167, 56, brancos(56));
    r.campo(223, 2, QStringLiteral("99"));
    r.campo(225, 4, brancos(4));
    r.campo(229, 2, QStringLiteral("01"));
    r.campo(231, 3, brancos(3));
    r.campo(234, 3, zeros(3));
    r.campo(237, 4, brancos(4));
    return r.fim();
}

QString segmentoQNossaCaixa(const Titulo& t, int n) {
    // Second half of a title: who pays and who the client is. It takes no account, and names no
    // title id or document number, so it must follow the P segment of the same title.
    Registro r(t.onde, k240);
    r.campo(1, 3, QStringLiteral("151"));
    r.campo(4, 4, QStringLiteral("0001"));
    r.campo(8, 1, QStringLiteral("3"));
    r.campo(9, 5, numero(n, 5, t.onde, QStringLiteral("número do título no lote")));
    r.campo(14, 1, QStringLiteral("Q"));
    r.campo(15, 1, brancos(1));
    r.campo(16, 2, QStringLiteral("01"));
    // The title holds the type in two characters, as the 400-character layouts need it; this field
    // has one, so "02" becomes "2".
    r.campo(18, 1, t.sacadoTipo.right(1));
    r.campo(19, 15, docSacado(t, 15));
    r.campo(34, 40, texto(t.sacado, 40));
    r.campo(74, 40, texto(t.endereco, 40));
    r.campo(114, 15, texto(t.bairro, 15));
    r.campo(129, 8, cep(t));
    r.campo(137, 15, texto(t.praca, 15));
    r.campo(152, 2, texto(t.uf, 2));
    // The client's type is worked out from the document itself, unlike the payer's, which the
    // title already brings. An error names the client, not the payer.
    r.campo(154, 1, tipoDocumento(t.cliDoc, t.onde, QStringLiteral("CPF/CNPJ do cliente")));
    // One 0 in front of a 14-digit CNPJ fills the 15 places exactly; a CPF is filled up with more
    // zeros.
    r.campo(155, 15, numero(QStringLiteral("0") + t.cliDoc, 15, t.onde, QStringLiteral("CPF/CNPJ do cliente")));
    r.campo(170, 40, texto(t.cliNome, 40));
    r.campo(210, 31, brancos(31));
    return r.fim();
}

QString trailerLoteNossaCaixa(int titulos) {
    // Closes batch 0001. The number of titles comes from the caller and has to match the segments
    // written.
    Registro r(kConta, k240);
    r.campo(1, 3, QStringLiteral("151"));
    r.campo(4, 4, QStringLiteral("0001"));
    r.campo(8, 1, QStringLiteral("5"));
    r.campo(9, 9, brancos(9));
    r.campo(18, 6, numero(titulos, 6, kConta, QStringLiteral("número de títulos")));
    r.campo(24, 217, brancos(217));
    return r.fim();
}

QString trailerArquivoNossaCaixa(int titulos) {
    // Closes the file. Batch 9999 and type 9 set it apart from the batch trailer, which keeps 0001
    // and type 5; it goes last.
    Registro r(kConta, k240);
    r.campo(1, 3, QStringLiteral("151"));
    r.campo(4, 4, QStringLiteral("9999"));
    r.campo(8, 1, QStringLiteral("9"));
    r.campo(9, 9, brancos(9));
    r.campo(18, 6, numero(titulos, 6, kConta, QStringLiteral("número de títulos")));
    r.campo(24, 6, numero(titulos + 2, 6, kConta, QStringLiteral("número de títulos")));
    r.campo(30, 6, zeros(6));
    r.campo(36, 205, brancos(205));
    return r.fim();
}

// ---- Banco Real ----

QString headerReal(const ContaRemessa& c, const QDate& hoje, int contador) {
    Registro r(kConta);
    // First record of the file, type 0. Agency and account each have a 0 of their own in front, at
    // 27 and 32.
    r.campo(1, 1, QStringLiteral("0"));
    // One field for what the Unibanco header writes as four: 1, REMESSA, 01 and COBRANCA are 18
    // characters, at positions 2 to 19, and texto fills the field to 25.
    r.campo(2, 25, texto(QStringLiteral("1REMESSA01COBRANCA"), 25));
    r.campo(27, 1, QStringLiteral("0"));
    r.campo(28, 4, agencia(c, 4));
    r.campo(32, 1, QStringLiteral("0"));
    r.campo(33, 7, conta(c, 7));
    r.campo(40, 7, brancos(7));
    r.campo(47, 30, texto(c.cnab_empresa, 30));
    r.campo(77, 3, QStringLiteral("356"));
    r.campo(80, 15, texto(QStringLiteral("Banco Real"), 15));
    r.campo(95, 6, ddmmyy(hoje));
    r.campo(101, 8, QStringLiteral("01600BPI"));
    r.campo(109, 286, brancos(286));
    r.campo(395, 6, seq6(contador, kConta));
    return r.fim();
}

QString detalheReal(const ContaRemessa& c, const Titulo& t, int contador) {
    // One title, type 1. This layout also sends the account's convênio in each title's record, at
    // 96, so an account without a usable one fails here and not in the header.
    Registro r(t.onde);
    r.campo(1, 1, QStringLiteral("1"));
    r.campo(2, 2, QStringLiteral("02"));
    r.campo(4, 14, cnpjEmpresa(c));
    r.campo(18, 1, QStringLiteral("0"));
    r.campo(19, 4, agencia(c, 4));
    r.campo(23, 1, QStringLiteral("0"));
    r.campo(24, 7, conta(c, 7));
    r.campo(31, 7, brancos(7));
    // The id goes through numero here, as a number filled with zeros, where the other
    // 400-character layouts align its text with direita.
    r.campo(38, 25, numero(t.id, 25, t.onde, QStringLiteral("título")));
    r.campo(63, 2, zeros(2));
    r.campo(65, 7, zeros(7));
    r.campo(72, 1, QStringLiteral("0"));
    r.campo(73, 2, zeros(2));
    r.campo(75, 1, QStringLiteral("0"));
    r.campo(76, 13, zeros(13));
    r.campo(89, 7, brancos(7));
    r.campo(96, 9, numero(c.convenio, 9, kConta, QStringLiteral("convênio")));
    r.campo(105, 3, brancos(3));
    r.campo(108, 1, QStringLiteral("5"));
    r.campo(109, 2, QStringLiteral("01"));
    r.campo(111, 10, direita(t.docto, 10));
    r.campo(121, 6, ddmmyy(t.vencimento));
    r.campo(127, 13, valor(t, 13));
    r.campo(140, 3, QStringLiteral("356"));
    r.campo(143, 5, zeros(5));
    r.campo(148, 2, QStringLiteral("01"));
    r.campo(150, 1, QStringLiteral("N"));
    r.campo(151, 6, ddmmyy(t.emissao));
    r.campo(157, 2, zeros(2));
    r.campo(159, 2, brancos(2));
    // This 0 and the 12 places after it cover positions 161 to 173, the same ones other layouts
    // give to a 13-place interest.
    r.campo(161, 1, QStringLiteral("0"));
    r.campo(162, 12, juros(t, 12));
    r.campo(174, 6, zeros(6));
    r.campo(180, 13, zeros(13));
    r.campo(193, 13, zeros(13));
    r.campo(206, 13, zeros(13));
    r.campo(219, 2, t.sacadoTipo);
    r.campo(221, 14, docSacado(t, 14));
    r.campo(235, 40, texto(t.sacado, 40));
    r.campo(275, 40, texto(t.endereco, 40));
    r.campo(315, 12, texto(t.bairro, 12));
    r.campo(327, 8, cep(t));
    r.campo(335, 15, texto(t.praca, 15));
    r.campo(350, 2, texto(t.uf, 2));
    r.campo(352, 40, texto(t.cliNome, 40));
    r.campo(392, 3, QStringLiteral("007"));
    r.campo(395, 6, seq6(contador, t.onde));
    return r.fim();
}

QString trailerReal(int titulos, qint64 totalCentavos, int contador) {
    Registro r(kConta);
    // Last record. Unlike the other 400-character trailers here, it carries totals, so the caller
    // must add up the very titles it wrote, in cents.
    r.campo(1, 1, QStringLiteral("9"));
    r.campo(2, 6, numero(titulos, 6, kConta, QStringLiteral("número de títulos")));
    // The total has the same 13 places as a single title's value, so a sum can outgrow the field
    // although each title fits its own.
    r.campo(8, 13, numero(totalCentavos, 13, kConta, QStringLiteral("total dos títulos")));
    r.campo(21, 374, brancos(374));
    r.campo(395, 6, seq6(contador, kConta));
    return r.fim();
}

// ---- HSBC ----

QString headerHsbc(const ContaRemessa& c, const QDate& hoje, int contador) {
    // First record of the file, type 0. The agency is written twice, at 28 and 34, with the fixed
    // 55 between them; both copies come from the same account field and must stay equal.
    Registro r(kConta);
    r.campo(1, 1, QStringLiteral("0"));
    r.campo(2, 1, QStringLiteral("1"));
    r.campo(3, 7, QStringLiteral("REMESSA"));
    r.campo(10, 2, QStringLiteral("01"));
    r.campo(12, 15, texto(QStringLiteral("COBRANCA"), 15));
    r.campo(27, 1, QStringLiteral("0"));
    r.campo(28, 4, agencia(c, 4));
    r.campo(32, 2, QStringLiteral("55"));
    r.campo(34, 4, agencia(c, 4));
    r.campo(38, 7, conta(c, 7));
    r.campo(45, 2, brancos(2));
    r.campo(47, 30, texto(c.cnab_empresa, 30));
    r.campo(77, 3, QStringLiteral("399"));
    r.campo(80, 15, texto(QStringLiteral("HSBC"), 15));
    r.campo(95, 6, ddmmyy(hoje));
    r.campo(101, 5, QStringLiteral("01600"));
    r.campo(106, 3, QStringLiteral("BPI"));
    r.campo(109, 2, brancos(2));
    r.campo(111, 7, QStringLiteral("LANCV08"));
    r.campo(118, 277, brancos(277));
    r.campo(395, 6, seq6(contador, kConta));
    return r.fim();
}

QString detalheHsbc(const ContaRemessa& c, const Titulo& t, int contador) {
    // One title, type 1. The header's run of agency, 55, agency and account comes again here, nine
    // positions earlier: 19, 23, 25 and 29 against 28, 32, 34 and 38.
    Registro r(t.onde);
    r.campo(1, 1, QStringLiteral("1"));
    r.campo(2, 2, QStringLiteral("02"));
    r.campo(4, 14, cnpjEmpresa(c));
    r.campo(18, 1, QStringLiteral("0"));
    r.campo(19, 4, agencia(c, 4));
    r.campo(23, 2, QStringLiteral("55"));
    r.campo(25, 4, agencia(c, 4));
    r.campo(29, 7, conta(c, 7));
    r.campo(36, 2, brancos(2));
    r.campo(38, 25, direita(QString::number(t.id), 25));
    r.campo(63, 11, zeros(11));
    r.campo(74, 6, zeros(6));
    r.campo(80, 11, zeros(11));
    r.campo(91, 6, zeros(6));
    r.campo(97, 11, zeros(11));
    r.campo(108, 1, QStringLiteral("1"));
    r.campo(109, 2, QStringLiteral("01"));
    r.campo(111, 10, direita(t.docto, 10));
    r.campo(121, 6, ddmmyy(t.vencimento));
    r.campo(127, 13, valor(t, 13));
    r.campo(140, 3, QStringLiteral("399"));
    r.campo(143, 5, zeros(5));
    r.campo(148, 2, QStringLiteral("01"));
    r.campo(150, 1, QStringLiteral("N"));
    r.campo(151, 6, ddmmyy(t.emissao));
    r.campo(157, 2, zeros(2));
    r.campo(159, 2, zeros(2));
    r.campo(161, 13, juros(t, 13));
    r.campo(174, 6, zeros(6));
    r.campo(180, 13, zeros(13));
    r.campo(193, 13, zeros(13));
    r.campo(206, 13, zeros(13));
    r.campo(219, 2, t.sacadoTipo);
    r.campo(221, 14, docSacado(t, 14));
    r.campo(235, 40, texto(t.sacado, 40));
    // The address stops at 38 places, and the two blanks after it bring the district to 315, where
    // Unibanco and Banco Real have it too.
    r.campo(275, 38, texto(t.endereco, 38));
    r.campo(313, 2, brancos(2));
    r.campo(315, 12, texto(t.bairro, 12));
    r.campo(327, 8, cep(t));
    r.campo(335, 15, texto(t.praca, 15));
    r.campo(350, 2, texto(t.uf, 2));
    // One place less than the 40 of Banco Real, because the "S" takes position 391.
    r.campo(352, 39, texto(t.cliNome, 39));
    r.campo(391, 1, QStringLiteral("S"));
    r.campo(392, 2, brancos(2));
    r.campo(394, 1, QStringLiteral("9"));
    r.campo(395, 6, seq6(contador, t.onde));
    return r.fim();
}

QString trailerHsbc(int contador) {
    // Last record: the counter is the only value that varies, so no number of titles or total is
    // needed.
    Registro r(kConta);
    r.campo(1, 1, QStringLiteral("9"));
    r.campo(2, 393, zeros(393));
    r.campo(395, 6, seq6(contador, kConta));
    return r.fim();
}

// ---- Bank 479 ----

QString header479(const ContaRemessa& c, const QDate& hoje, int contador) {
    // First record of the file, type 0. The company is identified by the convênio at 30; agency
    // and account are written in neither this header nor the detail record.
    Registro r(kConta);
    r.campo(1, 1, QStringLiteral("0"));
    r.campo(2, 1, QStringLiteral("1"));
    r.campo(3, 7, QStringLiteral("REMESSA"));
    r.campo(10, 2, QStringLiteral("01"));
    r.campo(12, 15, texto(QStringLiteral("COBRANCA"), 15));
    r.campo(27, 2, zeros(2));
    r.campo(29, 1, QStringLiteral("1"));
    r.campo(30, 8, numero(c.convenio, 8, kConta, QStringLiteral("convênio")));
    r.campo(38, 9, brancos(9));
    r.campo(47, 30, texto(c.cnab_empresa, 30));
    // Number and name of the bank come from the account, not from constants as in the other
    // layouts, so they must be filled in there.
    r.campo(77, 3, numero(c.banco_numero, 3, kConta, QStringLiteral("número do banco")));
    r.campo(80, 15, texto(c.cnab_banco, 15));
    r.campo(95, 6, ddmmyy(hoje));
    r.campo(101, 5, QStringLiteral("01600"));
    r.campo(106, 3, QStringLiteral("BPI"));
    r.campo(109, 91, brancos(91));
    r.campo(200, 8, zeros(8));
    r.campo(208, 187, brancos(187));
    r.campo(395, 6, seq6(contador, kConta));
    return r.fim();
}

QString detalhe479(const ContaRemessa& c, const Titulo& t, int contador) {
    // One title, type 1. Positions 2 to 17 name the title's client, where the other 400-character
    // layouts put the account's company.
    Registro r(t.onde);
    const QString cliente = QStringLiteral("CPF/CNPJ do cliente");
    r.campo(1, 1, QStringLiteral("1"));
    // tipoDocumento gives one character and the 0 makes it the two-place code. It is worked out
    // for each title because a client may be a person with a CPF; the company layouts write a
    // fixed 02.
    r.campo(2, 2, QStringLiteral("0") + tipoDocumento(t.cliDoc, t.onde, cliente));
    // A CPF is zero-filled like a CNPJ, so the record keeps its places.
    r.campo(4, 14, numero(t.cliDoc, 14, t.onde, cliente));
    r.campo(18, 20, brancos(20));
    r.campo(38, 25, direita(QString::number(t.id), 25));
    r.campo(63, 9, zeros(9));
    r.campo(72, 11, zeros(11));
    r.campo(83, 1, brancos(1));
    r.campo(84, 4, QStringLiteral("R$  "));
    r.campo(88, 20, brancos(20));
    r.campo(108, 1, QStringLiteral("3"));
    r.campo(109, 2, QStringLiteral("01"));
    r.campo(111, 10, direita(t.docto, 10));
    r.campo(121, 6, ddmmyy(t.vencimento));
    r.campo(127, 13, valor(t, 13));
    // From the same account field as in the header, so header and titles carry the same bank
    // number.
    r.campo(140, 3, numero(c.banco_numero, 3, kConta, QStringLiteral("número do banco")));
    r.campo(143, 5, brancos(5));
    r.campo(148, 2, QStringLiteral("DM"));
    r.campo(150, 1, QStringLiteral("N"));
    r.campo(151, 6, ddmmyy(t.emissao));
    r.campo(157, 4, zeros(4));
    r.campo(161, 13, juros(t, 13));
    r.campo(174, 6, zeros(6));
    r.campo(180, 13, zeros(13));
    r.campo(193, 13, zeros(13));
    r.campo(206, 13, zeros(13));
    r.campo(219, 2, t.sacadoTipo);
    r.campo(221, 14, docSacado(t, 14));
    r.campo(235, 40, texto(t.sacado, 40));
    // The address has 37 places here, and three blanks complete the 40 that Unibanco and Banco
    // Real use.
    r.campo(275, 37, texto(t.endereco, 37));
    r.campo(312, 3, brancos(3));
    // The district is not sent in this layout: its 12 places stay blank so that the CEP still
    // starts at 327.
    r.campo(315, 12, brancos(12));
    r.campo(327, 8, cep(t));
    r.campo(335, 15, texto(t.praca, 15));
    r.campo(350, 2, texto(t.uf, 2));
    r.campo(352, 40, texto(t.cliNome, 40));
    r.campo(392, 3, brancos(3));
    r.campo(395, 6, seq6(contador, t.onde));
    return r.fim();
}

}  // namespace quelvar::cnab::layouts
