/*
 * Turns the bytes of a 400-column bank return into lines, cuts each detail line into a record by
 * the layout of the header's bank, looks the records' keys up in the digitacao table and sorts the
 * records into the class lists that the report prints. The calls follow that order:
 * CarregaRetorno, LeRegistros, Vincula, Classifica, RelatorioRetorno. Records and bindings are
 * parallel lists matched by index, so neither may be filtered or reordered before Classifica. An
 * unreadable field never stops the reading: it becomes zero, an invalid date or an empty text, and
 * three of the amounts are also noted in ilegiveis.
 */
#include "retorno.h"

#include "banco.h"
#include "cp1252.h"
#include "datas.h"
#include "formatos.h"
#include "lotes.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace quelvar::cnab {

namespace {

constexpr int kLarguraRegistro = 400;

// Characters inicio..fim (1-based, both included) of a line blank-filled to 400. A view:
// a return of thousands of records reads dozens of fields from each.
QStringView pos(const QString& linha, int inicio, int fim) {
    // mid counts from 0, so position 109 is index 108 and pos(l, 109, 110) gives 2 characters. The
    // view points into `linha`, which must outlive it.
    return QStringView(linha).mid(inicio - 1, fim - inicio + 1);
}
// A copy, so unlike the view of pos it may outlive the line.
QString aparado(const QString& linha, int inicio, int fim) { return pos(linha, inicio, fim).trimmed().toString(); }

// Blanks and signs fail too, so a caller that tolerates padding has to trim first.
bool soDigitos(QStringView t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

struct TextoBanco {
    int banco, codigo;
    const char16_t* texto;
};

// A bank listed only in kTextos would still count as supported, but without the shared texts of
// codes 2, 3 and 6.
constexpr int kBancos[] = {237, 1, 409, 399, 356, 341, 479};

// A code means nothing without its bank: 10 is a requested write-off at bank 1 and a rejected one
// at 479.
constexpr TextoBanco kTextos[] = {
    {237, 10, u"Baixado Conf Instr. Da Agencia"}, {237, 14, u"Titulo Prorrogado"},
    {237, 15, u"Liquidacao em Cartorio"},        {237, 16, u"Pago em Cheque (vinculado)"},
    {237, 19, u"Aguardando Cartorio"},           {237, 23, u"Entrada em Cartorio"},
    {237, 24, u"CEP Irregular"},                 {1, 10, u"Baixa Solicitada"},
    {1, 14, u"Titulo Prorrogado"},               {1, 15, u"Liquidacao em Cartorio"},
    {1, 19, u"Instrucao Cartorio"},              {1, 23, u"Encaminhamento Cartorio"},
    {409, 8, u"Liquidacao em Cartório"},         {409, 9, u"Baixa Automatica"},
    {409, 10, u"Baixa conf Instrução"},          {409, 14, u"Titulo Prorrogado"},
    {399, 9, u"Baixa Automatica"},               {399, 10, u"Baixa conf Instrução"},
    {399, 14, u"Titulo Prorrogado"},             {399, 15, u"Liquidacao em Cartório"},
    {356, 8, u"Baixado Protesto"},               {356, 9, u"Baixa Automatica"},
    {356, 10, u"Baixa conf Instrução"},          {356, 14, u"Titulo Prorrogado"},
    {341, 8, u"Liquidacao em Cartório"},         {341, 9, u"Baixa Simples"},
    {341, 10, u"Baixa por ter sido liquidado"},  {341, 14, u"Titulo Prorrogado"},
    {479, 10, u"Baixa rejeitada"},               {479, 14, u"Prorrogação vencimento rejeitada"},
    {479, 15, u"Protesto acatado"},              {479, 16, u"Protesto rejeitado"},
    {479, 19, u"Cancelar protesto acatado"},     {479, 23, u"Cancelamento abatimento rejeitado"},
    {479, 24, u"Liquidação em cartório"},
};

// Built on the first call and only read afterwards. The zero-padded prefix matters beyond display:
// codigoClasse cuts it off again, so 6 has to be kept as "06 - Liquidacao Normal".
const QHash<int, QHash<int, QString>>& tabelaOcorrencias() {
    static const QHash<int, QHash<int, QString>> t = [] {
        QHash<int, QHash<int, QString>> r;
        // The texts every bank shares.
        for (int banco : kBancos) {
            QHash<int, QString>& b = r[banco];
            b.insert(2, QStringLiteral("Entr. Confirmada"));
            b.insert(3, QStringLiteral("Entr. Rejeitada"));
            b.insert(6, QStringLiteral("Liquidacao Normal"));
        }
        for (const TextoBanco& x : kTextos) r[x.banco].insert(x.codigo, QString::fromUtf16(x.texto));
        // Kept as shown, "cc - text", so that each record shares the one text.
        for (auto b = r.begin(); b != r.end(); ++b)
            for (auto c = b->begin(); c != b->end(); ++c)
                *c = QStringLiteral("%1 - ").arg(c.key(), 2, 10, QLatin1Char('0')) + *c;
        return r;
    }();
    return t;
}

// The occurrence code of positions 109-110; -1 when it is no number.
int codigoOcorrencia(const QString& linha) {
    // Trimming lets "6 " read as 6. The -1 makes TextoOcorrencia return an empty text, which
    // matches no code in Classifica.
    const QStringView c = pos(linha, 109, 110).trimmed();
    return soDigitos(c) ? c.toInt() : -1;
}

Moeda centavos(QStringView campo) {
    // Up to 18 digits always fit; longer fields are wider than any amount of a layout.
    if (!soDigitos(campo) || campo.size() > 18) return {};
    // The field counts cents and Moeda a finer unit, hence the factor: "0000000000123" is 123
    // cents, R$ 1,23.
    return Moeda{campo.toLongLong() * (Moeda::kEscala / 100)};
}

// A ddmmyy field, its two-digit year read against the clock's year `ano`.
QDate dataCnab(QStringView campo, int ano) {
    if (campo.size() != 6 || !soDigitos(campo)) return {};
    const int aa = campo.mid(4, 2).toInt();
    // Year 00 means no date, which covers a field filled with zeros.
    if (aa == 0) return {};
    // With the clock in 2026, "100130" gives 10/01/2030. QDate itself turns an impossible day such
    // as 310224 into an invalid date.
    return QDate(anoCompleto(aa, ano), campo.mid(2, 2).toInt(), campo.left(2).toInt());
}

// The clock's year, read once for a whole file: reading the clock asks the system for
// its time zone each time.
int anoDoRelogio() { return relogio().hoje().year(); }

// The class code: the first two characters of the occurrence text.
QStringView codigoClasse(const RegistroRetorno& r) { return QStringView(r.cobranca).left(2); }

QString textoMoeda(Moeda m) { return MostraMoeda(m); }

}  // namespace

// Without `comCabecalho` the bank and its name keep the values of an earlier load, while the lines
// and the header list are emptied in either case.
void LeTextoRetorno(const QByteArray& bytes, ArquivoRetorno* a, bool comCabecalho) {
    a->Linhas = QStringList{QString()};
    a->TotalLinhas = 0;
    a->cabecalho.clear();
    if (comCabecalho) {
        a->BancoArquivo = 0;
        a->NomeBancoArquivo.clear();
    }
    // Line by line: CR and LF are single bytes in CP1252, and a file of thousands of
    // records is never held whole a second time.
    const char* const texto = bytes.constData();
    qsizetype inicio = 0;
    const qsizetype n = bytes.size();
    // Estimates 400 characters plus CR LF per line, with room for the unused entry 0 and a short
    // last line: 4020 bytes reserve 12. A wrong estimate costs only memory or regrowth.
    a->Linhas.reserve(n / (kLarguraRegistro + 2) + 2);
    // A line end closes a line and opens none: "A\r\nB\r\n" stops with inicio at 6 and two lines.
    // An empty line in between is kept as an empty entry, so the indexes go on matching the lines
    // of the file.
    while (inicio < n) {
        qsizetype i = inicio;
        while (i < n && texto[i] != '\r' && texto[i] != '\n') ++i;
        // fromRawData wraps the bytes without copying them, so they must stay alive until the
        // conversion is done.
        a->Linhas.append(DeCp1252(QByteArray::fromRawData(texto + inicio, i - inicio)));
        // Moves onto the LF of a CR LF pair; otherwise the pair would count as two line ends and
        // add an empty line after each record.
        if (i < n && texto[i] == '\r' && i + 1 < n && texto[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    a->TotalLinhas = static_cast<int>(a->Linhas.size() - 1);
    // A header, one detail and a trailer already make three lines.
    if (!comCabecalho || a->TotalLinhas <= 2) return;
    const QString h = a->Linhas[1].leftJustified(kLarguraRegistro, u' ');
    const QString banco = aparado(h, 77, 79);
    a->cabecalho = {QStringLiteral("Literal: ") + aparado(h, 3, 9),
                    QStringLiteral("COD Empresa: ") + aparado(h, 27, 46),
                    QStringLiteral("Empresa: ") + aparado(h, 47, 76),
                    QStringLiteral("CMP: ") + banco,
                    QStringLiteral("Banco: ") + aparado(h, 80, 94),
                    QStringLiteral("Gravado em: ") + pos(h, 95, 100).toString(),
                    QStringLiteral("Nº Aviso Bancario: ") + aparado(h, 109, 113)};
    // 0 is in no table, so BancoSuportado refuses it.
    a->BancoArquivo = soDigitos(banco) ? banco.toInt() : 0;
    a->NomeBancoArquivo = aparado(h, 80, 94);
}

ResultadoCarga CarregaRetorno(const QString& caminho, ArquivoRetorno* a, bool comCabecalho) {
    // Reading an empty array serves only to clear the buffer, so the failure returns below leave
    // no lines of an earlier file behind.
    LeTextoRetorno({}, a, comCabecalho);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {CargaRetorno::NaoAbriu, f.errorString()};
    if (f.size() > kMaiorRetorno) return {CargaRetorno::GrandeDemais, kMsgRetornoGrande};
    // The file may have grown since its size was checked. Asking for one byte past the limit
    // reveals that without loading the rest.
    const QByteArray bytes = f.read(kMaiorRetorno + 1);
    // A failed read and an empty file can both give no bytes; only error() tells them apart.
    if (f.error() != QFileDevice::NoError) return {CargaRetorno::NaoAbriu, f.errorString()};
    if (bytes.size() > kMaiorRetorno) return {CargaRetorno::GrandeDemais, kMsgRetornoGrande};
    LeTextoRetorno(bytes, a, comCabecalho);
    return {CargaRetorno::Lida, {}};
}

QString ConfereArquivoRetorno(const ArquivoRetorno& a) {
    bool algo = false;
    for (int i = 1; i <= a.TotalLinhas && !algo; ++i) algo = !a.Linhas[i].trimmed().isEmpty();
    if (!algo) return kMsgRetornoSemRegistros;
    const QString& h = a.Linhas[1];
    // mid counts from 0: index 1 is position 2, and indexes 2 to 8 are positions 3 to 9. The
    // leading 0 is required; of the other two signs one is enough.
    if (!h.startsWith(u'0') || (h.mid(1, 1) != u"2" && h.mid(2, 7) != u"RETORNO")) return kMsgNaoERetorno;
    // The same walk as in LeRegistros, so an empty answer means that it will return at least one
    // record.
    for (int i = 2; i <= a.TotalLinhas; ++i) {
        if (a.Linhas[i].startsWith(u'9')) break;
        if (!a.Linhas[i].trimmed().isEmpty()) return {};
    }
    return kMsgRetornoSemRegistros;
}

Moeda CentavosDoCampo(const QString& campo) { return centavos(campo); }

QString ValorCentavos(const QString& campo) { return textoMoeda(CentavosDoCampo(campo)); }

QDate DataCNAB(const QString& campo) { return dataCnab(campo, anoDoRelogio()); }

QString TextoOcorrencia(int codigo, int banco) {
    const auto b = tabelaOcorrencias().constFind(banco);
    if (b == tabelaOcorrencias().cend() || codigo < 0) return {};
    const auto t = b->constFind(codigo);
    // A known bank with an unlisted code still gives its two digits, such as "09" at 237, so
    // codigoClasse works with or without a text.
    return t == b->cend() ? QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0')) : *t;
}

bool BancoSuportado(int banco) { return tabelaOcorrencias().contains(banco); }

std::optional<qint64> ChaveTitulo(const QString& campo) {
    const QString t = campo.trimmed();
    if (t.size() > 25 || !soDigitos(t)) return std::nullopt;
    bool ok = false;
    // Leading zeros fall away, and 25 digits can exceed 64 bits: such a value gives no key instead
    // of a wrong one.
    const qint64 v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

QStringList RegistroRetorno::textos() const {
    // Keeps three cases apart: a field the bank's layout does not give is blank, a zero is "0",
    // and another amount is money text.
    const auto opcional = [](const std::optional<Moeda>& m) {
        if (!m) return QString();
        return *m == Moeda{} ? QStringLiteral("0") : textoMoeda(*m);
    };
    return {numero,
            docto,
            nossoNumero,
            textoMoeda(valor),
            textoData(vencimento),
            entrada,
            ocorrencia,
            textoMoeda(valorPago),
            textoMoeda(mora),
            textoMoeda(desconto),
            opcional(outros),
            opcional(despesas),
            textoData(dataCredito),
            cobranca};
}

namespace {

// Cuts the positions the layouts share first, then lets the switch fill or replace what differs. A
// bank without a case of its own, even an unknown one, is cut by the last branch; the unknown
// one's occurrence text stays empty.
RegistroRetorno leRegistro(const QString& linhaLida, int banco, int ano) {
    const QString l = linhaLida.leftJustified(kLarguraRegistro, u' ');
    const auto A = [&](int i, int f) { return centavos(pos(l, i, f)); };
    const auto D = [&](int i, int f) { return dataCnab(pos(l, i, f), ano); };
    RegistroRetorno r;
    // The amounts a paid record settles with: the face value must be written; banks leave
    // interest and discount blank when there is none.
    const auto confere = [&](const QString& nome, int i, int f, bool brancoVale) {
        const QStringView campo = pos(l, i, f);
        // The field is tested untrimmed, so digits with a blank among them are unreadable as well.
        // centavos turns such a field into 0, and without this note it would pass for a true zero.
        if (soDigitos(campo) || (brancoVale && campo.trimmed().isEmpty())) return;
        r.ilegiveis << QStringLiteral("%1 (posições %2 a %3)").arg(nome).arg(i).arg(f);
    };
    // These names are a contract with Classifica, which finds an unreadable amount by the start of
    // its entry. The positions must also stay those the amounts are read from below.
    confere(QStringLiteral("valor do título"), 153, 165, false);
    confere(QStringLiteral("juros de mora"), 267, 279, true);
    if (banco == 479)
        confere(QStringLiteral("desconto"), 228, 240, true);
    else
        confere(QStringLiteral("desconto"), 241, 253, true);
    r.numero = aparado(l, 38, 62);
    r.docto = aparado(l, 117, 126);
    r.valor = A(153, 165);
    r.vencimento = D(147, 152);
    r.valorPago = A(254, 266);
    r.mora = A(267, 279);
    r.desconto = A(241, 253);
    r.cobranca = TextoOcorrencia(codigoOcorrencia(l), banco);
    switch (banco) {
    case 237:
    case 341:
    case 479:
        r.nossoNumero = banco == 341 ? aparado(l, 127, 134) : aparado(l, 127, 146);
        r.entrada = aparado(l, 176, 188);
        r.ocorrencia = aparado(l, 295, 295);
        // The credit date of 479 lies at 280-285, inside the span the other two banks use for
        // outros, so outros and despesas stay unset here.
        if (banco == 479) {
            r.desconto = A(228, 240);
            r.dataCredito = D(280, 285);
        } else {
            r.outros = A(280, 292);
            r.despesas = A(189, 201);
            r.dataCredito = D(296, 301);
        }
        break;
    case 1:
        // A 10-character agreement's remittance puts the key one place later, in a
        // detail of type 7, followed by the bank's own number.
        if (l.startsWith(u'7')) {
            // Replaces the key cut above from 38-62, which would be off by one place in this
            // detail.
            r.numero = aparado(l, 39, 63);
            r.nossoNumero = aparado(l, 64, 80);
        } else {
            r.nossoNumero = aparado(l, 63, 74);
        }
        // Zero instead of unset, so that the cell shows "0" and not a blank.
        r.outros = Moeda{};
        r.despesas = A(189, 201);
        r.dataCredito = D(111, 116);
        break;
    default:  // 409, 356, 399
        r.nossoNumero = aparado(l, 127, 137);
        r.outros = Moeda{};
        r.despesas = banco == 399 ? Moeda{} : A(189, 201);
        r.dataCredito = D(111, 116);
        break;
    }
    return r;
}

}  // namespace

// Reads the clock on each call and leaves `linha` at 0; LeRegistros does better for a whole file.
RegistroRetorno LeRegistro(const QString& linha, int banco) { return leRegistro(linha, banco, anoDoRelogio()); }

QList<RegistroRetorno> LeRegistros(const ArquivoRetorno& a) {
    QList<RegistroRetorno> r;
    const int ano = anoDoRelogio();
    for (int i = 2; i <= a.TotalLinhas; ++i) {
        const QString& linha = a.Linhas[i];
        if (linha.startsWith(u'9')) break;
        if (QStringView(linha).trimmed().isEmpty()) continue;
        r.append(leRegistro(linha, a.BancoArquivo, ano));
        r.last().linha = i;
    }
    return r;
}

// Collects the keys, fetches their titles, then makes one binding per record. A record without a
// usable key still gets an entry in `chaves`, which keeps that list aligned with `registros`.
QList<Vinculo> Vincula(const QString& strConn, const QList<RegistroRetorno>& registros) {
    QList<std::optional<qint64>> chaves;
    QList<qint64> distintas;
    QSet<qint64> vistas;
    for (const RegistroRetorno& r : registros) {
        chaves.append(ChaveTitulo(r.numero));
        // A title named by two records is looked up once, and both records bind to it in the last
        // loop.
        if (chaves.last() && !vistas.contains(*chaves.last())) {
            vistas.insert(*chaves.last());
            distintas.append(*chaves.last());
        }
    }
    struct Guardado {
        QString docto;
        Moeda valor;
        QDate vencimento;
    };
    QHash<qint64, Guardado> titulos;
    db::EmLotes(distintas, [&](const QList<qint64>& lote) {
        QVariantList valores;
        for (qint64 id : lote) valores.append(id64(id));
        // The value crosses as an integer in Moeda's own unit: 1234.56 arrives as 12345600. The
        // factor here has to agree with Moeda::kEscala. A key without a stored title brings no
        // row.
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT digitacao_id, docto, CAST(valor * 10000 AS SIGNED), vencimento FROM "
                                                  "digitacao WHERE digitacao_id IN (") +
                                       db::Marcadores(lote.size()) + u')',
                                   valores);
        while (q.next())
            titulos.insert(q.value(0).toLongLong(),
                           {q.value(1).toString(), Moeda{q.value(2).toLongLong()}, q.value(3).toDate()});
    });
    QList<Vinculo> v;
    v.reserve(registros.size());
    for (qsizetype i = 0; i < registros.size(); ++i) {
        const RegistroRetorno& r = registros[i];
        // cend stands both for a record without a key and for a key that found no title.
        const auto t = chaves[i] ? titulos.constFind(*chaves[i]) : titulos.cend();
        if (t == titulos.cend()) {
            v.append({false, 0, r.docto, r.nossoNumero, textoMoeda(r.valor), textoData(r.vencimento)});
            continue;
        }
        // The document number comes from the stored title, the bank's number from the file.
        Vinculo b{true, *chaves[i], t->docto, r.nossoNumero, {}, {}};
        // A difference does not undo the binding, `ok` stays true and only the look of the cells
        // tells: 1234.57 stored against 1234.56 in the file shows "1234,57" and not "R$ 1.234,57".
        const bool iguais = textoMoeda(r.valor) == textoMoeda(t->valor) && r.vencimento == t->vencimento;
        // A record that disagrees shows the stored values as they are.
        b.valor = iguais ? textoMoeda(t->valor) : t->valor.paraTexto();
        b.vencimento = iguais ? textoData(t->vencimento) : t->vencimento.toString(QStringLiteral("yyyy-MM-dd"));
        v.append(b);
    }
    return v;
}

QStringList LinhaClasse::textos(bool pagos) const {
    QStringList t{id, docto, nossoNumero, valor, vencimento, motivo};
    if (pagos) t << mora << desconto << pagamento;
    return t;
}

// The classes do not overlap, and a bound record whose code belongs to none of them, such as 14,
// goes into no list.
QList<LinhaClasse> Classifica(Classe classe, const QList<RegistroRetorno>& registros, const QList<Vinculo>& vinculos,
                              int banco) {
    QList<LinhaClasse> r;
    const qsizetype n = qMin(registros.size(), vinculos.size());
    for (qsizetype i = 0; i < n; ++i) {
        const RegistroRetorno& g = registros[i];
        const QStringView codigo = codigoClasse(g);
        const bool ok = vinculos[i].ok;
        bool entra = false;
        switch (classe) {
        case Classe::Orfaos:
            // 24 is a rejection only at 237; at 479 the same code is a settlement, so the bank has
            // to be tested with it.
            entra = ok && (codigo == u"03" || (banco == 237 && codigo == u"24"));
            break;
        case Classe::Pagos:
            entra = ok && codigo == u"06";
            break;
        case Classe::Enviados:
            entra = ok && (codigo == u"02" || codigo == u"23");
            break;
        case Classe::Ignorados:
            // The code plays no part: an unbound record with 06 is ignored, not paid.
            entra = !ok;
            break;
        }
        if (!entra) continue;
        LinhaClasse c;
        c.id = g.numero;
        c.docto = g.docto;
        c.nossoNumero = g.nossoNumero;
        // A field the record holds no amount in shows so, never as 0,00.
        const auto mostra = [&g](const QString& campo, Moeda m) {
            for (const QString& i : g.ilegiveis)
                if (i.startsWith(campo)) return kIlegivel;
            return textoMoeda(m);
        };
        c.valor = mostra(QStringLiteral("valor do título"), g.valor);
        c.vencimento = textoData(g.vencimento);
        c.motivo = codigo.size() == 2 && soDigitos(codigo) ? TextoOcorrencia(codigo.toInt(), banco) : QString();
        c.mora = mostra(QStringLiteral("juros de mora"), g.mora);
        c.desconto = mostra(QStringLiteral("desconto"), g.desconto);
        c.pagamento = textoData(g.dataCredito);
        // The amounts and date go along unformatted for sums and applying. An unreadable amount is
        // 0 here, so `ilegiveis` has to be consulted before one is used.
        c.valorMoeda = g.valor;
        c.moraMoeda = g.mora;
        c.descontoMoeda = g.desconto;
        c.dataPagamento = g.dataCredito;
        c.linha = g.linha;
        c.ilegiveis = g.ilegiveis;
        r.append(c);
    }
    // The placeholder row has an empty id, from which ChaveTitulo gives no key: test `marcador`
    // before using a row as a title.
    if (r.isEmpty() && classe != Classe::Orfaos) {
        LinhaClasse m;
        m.marcador = true;
        m.motivo = classe == Classe::Pagos      ? QStringLiteral("Nenhum Titulo foi Pago")
                   : classe == Classe::Enviados ? QStringLiteral("Nenhum Titulo foi Enviado")
                                                : QStringLiteral("Nenhum Titulo Ignorado");
        r.append(m);
    }
    return r;
}

// Going through the key drops the leading zeros, giving "ID Interno 108, Nosso Numero
// 88888888888". An id that is no key is shown as the file has it.
QString NomeDoTitulo(const LinhaClasse& l) {
    if (!l.docto.trimmed().isEmpty()) return l.docto;
    const auto chave = ChaveTitulo(l.id);
    QString nome = QStringLiteral("ID Interno ") + (chave ? QString::number(*chave) : l.id.trimmed());
    if (!l.nossoNumero.trimmed().isEmpty()) nome += QStringLiteral(", Nosso Numero ") + l.nossoNumero.trimmed();
    return nome;
}

Moeda SomaValores(const QList<LinhaClasse>& linhas) {
    Moeda s;
    for (const LinhaClasse& l : linhas)
        if (!l.marcador && l.valor != kIlegivel) s += l.valorMoeda;
    return s;
}

QStringList RelatorioRetorno(const QList<RegistroRetorno>& registros, const QList<LinhaClasse>& orfaos,
                             const QList<LinhaClasse>& pagos, const QList<LinhaClasse>& enviados,
                             const QList<LinhaClasse>& ignorados) {
    const QString tracos(42, u'-');
    Moeda arquivo;
    // Adds up every record, including those in no class list, so this total can exceed the sum of
    // the four below it.
    for (const RegistroRetorno& r : registros) arquivo += r.valor;
    QStringList l{QStringLiteral("Relatorio do Recebimento de Dados"),
                  tracos,
                  QStringLiteral(" Valor Dos Titulos no Arquivo: ") + textoMoeda(arquivo),
                  QStringLiteral(" Valor Dos Titulos no Orfanato: ") + textoMoeda(SomaValores(orfaos)),
                  QStringLiteral(" Valor Dos Titulos Pagos: ") + textoMoeda(SomaValores(pagos)),
                  QStringLiteral(" Valor Dos Titulos Enviados: ") + textoMoeda(SomaValores(enviados)),
                  QStringLiteral(" Valor Dos Titulos Ignorados: ") + textoMoeda(SomaValores(ignorados))};
    // The ignored titles get a total but no block. A placeholder row prints its empty cells too: "
    // -  -  -  - Nenhum Titulo foi Pago".
    const auto bloco = [&](const QString& titulo, const QList<LinhaClasse>& linhas) {
        l << tracos << titulo << tracos;
        for (const LinhaClasse& c : linhas)
            l << QStringList{c.id, c.docto, c.valor, c.vencimento, c.motivo}.join(QStringLiteral(" - "));
    };
    bloco(QStringLiteral("Títulos no Orfanato"), orfaos);
    bloco(QStringLiteral("Títulos Pagos"), pagos);
    bloco(QStringLiteral("Títulos Enviados"), enviados);
    return l;
}

}  // namespace quelvar::cnab
