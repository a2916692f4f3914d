/*
 * Turns typed text into dates, moves them forward past weekends and holidays, and writes them back
 * as dd/mm/yyyy. An invalid QDate stands for unreadable input along the whole path and ends as an
 * empty text. DiaUtil and ValidaVencimento each come in two forms: one queries the holidays around
 * the typed date on every call, the other uses a set the caller already holds, which saves a query
 * per date. Two-digit years and the due-date check depend on the clock from relogio().
 */
#include "datas.h"

#include "banco.h"
#include "estado.h"
#include "prompter.h"
#include "relogio.h"

#include <QSqlQuery>
#include <algorithm>

namespace quelvar {

namespace {

// Value of s[de, de+n) when all of it is digits, else -1.
int numeroEm(QStringView s, qsizetype de, qsizetype n) {
    // The caller must have checked that de + n lies within s, since the characters are indexed
    // directly.
    int v = 0;
    for (qsizetype i = de; i < de + n; ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

QDate montar(int dia, int mes, int ano) {
    // The -1 that numeroEm returns for a non-digit is stopped here, so callers can pass its result
    // for day and month unchecked.
    if (dia < 0 || mes < 0 || ano <= 0) return {};
    return QDate(ano, mes, dia);  // invalid when the day or month is out of range
}

// A date text in day, month, year order: 1-2 digit day and month, 2- or 4-digit year,
// "/", "-" or "." between them (the same both times).
QDate lerDiaMesAno(QStringView s) {
    qsizetype p1 = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'/' || s[i] == u'-' || s[i] == u'.') {
            p1 = i;
            break;
        }
    }
    if (p1 < 1 || p1 > 2) return {};
    const qsizetype p2 = s.indexOf(s[p1], p1 + 1);
    // A missing second separator leaves p2 at -1, which makes this length negative, so
    // "05/03-2024" is refused here too.
    if (p2 - p1 - 1 < 1 || p2 - p1 - 1 > 2) return {};
    const qsizetype nAno = s.size() - p2 - 1;
    if (nAno != 2 && nAno != 4) return {};
    const int ano = numeroEm(s, p2 + 1, nAno);
    // This must come before anoCompleto, which would turn -1 into 1999 and let a bad year pass as
    // a date.
    if (ano < 0) return {};
    return montar(numeroEm(s, 0, p1), numeroEm(s, p1 + 1, p2 - p1 - 1), nAno == 2 ? anoCompleto(ano) : ano);
}

void escreverDoisDigitos(QChar* p, int v) {
    p[0] = QChar(u'0' + v / 10);
    p[1] = QChar(u'0' + v % 10);
}

bool fimDeSemana(const QDate& d) {
    // Qt numbers Monday 1 to Sunday 7, so this covers Saturday and Sunday; an invalid date gives 0
    // and is not a weekend.
    return d.dayOfWeek() >= Qt::Saturday;
}

// The typed date, or an invalid date; tells the user only when the length itself
// rules the text out (a half-typed mask or a wrong day is left to the caller).
QDate dataDigitada(const QString& texto) {
    const qsizetype n = texto.size();
    // An empty text or a single character is refused silently; other wrong lengths show the
    // message.
    if (n != 6 && n != 8 && n != 10) {
        if (n >= 2)
            prompter().mensagem(QStringLiteral("A Entrada: '") + texto +
                                    QStringLiteral("' não foi reconhecida como uma data válida"),
                                Botoes::Ok, Icone::Exclamacao, QStringLiteral("Atenção"));
        return {};
    }
    return lerDataDigitada(texto);
}

Feriados feriadosPara(const QDate& d) {
    try {
        // proximoDiaUtil moves at most kMaxMovimentosDiaUtil days, so holidays beyond this range
        // cannot affect the result.
        return Feriados::carregar(strConn, d, d.addDays(kMaxMovimentosDiaUtil));
    } catch (const db::Erro&) {
        // Without an answer from the server the date stands as typed (weekends still move).
        return {};
    }
}

QString vencimento(const QDate& d, const Feriados& feriados) {
    if (!d.isValid()) return {};
    const QDate util = proximoDiaUtil(d, feriados);
    // The comparison uses the moved date: a Saturday typed on the following Sunday becomes Monday
    // and is still accepted, if Monday is no holiday. A date before today gives an empty text.
    return relogio().hoje().daysTo(util) >= 0 ? textoData(util) : QString();
}

Feriados lerFeriados(QSqlQuery& q) {
    QList<QDate> datas;
    while (q.next()) datas.append(q.value(0).toDate());
    return Feriados(datas);
}

}  // namespace

int anoCompleto(int aa) { return anoCompleto(aa, relogio().hoje().year()); }

int anoCompleto(int aa, int anoDoRelogio) {
    const int ano = 2000 + aa;
    // With the clock in 2024, 99 first becomes 2099, 75 years ahead; if that exceeds
    // kJanelaAnoFuturo, the result is 1999.
    return ano - anoDoRelogio > kJanelaAnoFuturo ? ano - 100 : ano;
}

Feriados::Feriados(const QList<QDate>& datas) {
    dias_.reserve(datas.size());
    for (const QDate& d : datas)
        if (d.isValid()) dias_.push_back(d.toJulianDay());
    // contem and adicionar search dias_ by halving, so it must stay sorted; duplicates are dropped
    // as well.
    std::sort(dias_.begin(), dias_.end());
    dias_.erase(std::unique(dias_.begin(), dias_.end()), dias_.end());
}

Feriados Feriados::carregar(const QString& strConn, const QDate& de, const QDate& ate) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT data_2 FROM feriados WHERE data_2 BETWEEN ? AND ?"),
                               {QVariant(de), QVariant(ate)});
    return lerFeriados(q);
}

Feriados Feriados::carregarTodos(const QString& strConn) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT data_2 FROM feriados"));
    return lerFeriados(q);
}

void Feriados::adicionar(const QDate& d) {
    if (!d.isValid()) return;
    const qint64 j = d.toJulianDay();
    // Inserting at the lower bound keeps the order, and a day already present is not added again.
    const auto it = std::lower_bound(dias_.begin(), dias_.end(), j);
    if (it == dias_.end() || *it != j) dias_.insert(it, j);
}

bool Feriados::contem(const QDate& d) const {
    return std::binary_search(dias_.begin(), dias_.end(), d.toJulianDay());
}

QDate proximoDiaUtil(const QDate& d, const Feriados& feriados) {
    if (!d.isValid()) return d;
    QDate r = d;
    // A holiday on Friday moves three days, to Monday. The move limit ends the loop even if the
    // holidays form a longer run, and the day reached is then returned as it is.
    for (int i = 0; i < kMaxMovimentosDiaUtil && (fimDeSemana(r) || feriados.contem(r)); ++i) r = r.addDays(1);
    return r;
}

QDate lerDataDigitada(const QString& texto) {
    switch (texto.size()) {
    case 6: {
        // The year is checked by itself for the same reason as in lerDiaMesAno: anoCompleto would
        // hide the -1.
        const int aa = numeroEm(texto, 4, 2);
        return aa < 0 ? QDate() : montar(numeroEm(texto, 0, 2), numeroEm(texto, 2, 2), anoCompleto(aa));
    }
    case 8:
        // Eight characters mean ddmmaaaa without separators; "05/03/24" fails because its month
        // would be read from "/0".
        return montar(numeroEm(texto, 0, 2), numeroEm(texto, 2, 2), numeroEm(texto, 4, 4));
    case 10:
        return lerDiaMesAno(texto);
    default:
        return {};
    }
}

QString textoData(const QDate& d) {
    // The layout below has room for exactly four year digits.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) return {};
    int dia = 0, mes = 0, ano = 0;
    d.getDate(&ano, &mes, &dia);
    // Filling with "/" first leaves the separators at positions 2 and 5, which the digit writes
    // skip. The year goes in as two pairs, 2024 as 20 and 24.
    QString s(10, u'/');
    QChar* p = s.data();
    escreverDoisDigitos(p, dia);
    escreverDoisDigitos(p + 3, mes);
    escreverDoisDigitos(p + 6, ano / 100);
    escreverDoisDigitos(p + 8, ano % 100);
    return s;
}

QString DiaUtil(const QString& texto) {
    const QDate d = dataDigitada(texto);
    // Returning here avoids a holiday query for a text that is not a date.
    if (!d.isValid()) return {};
    return textoData(proximoDiaUtil(d, feriadosPara(d)));
}

QString DiaUtil(const QString& texto, const Feriados& feriados) {
    // No check is needed: an invalid date passes through proximoDiaUtil unchanged and textoData
    // makes it empty.
    return textoData(proximoDiaUtil(dataDigitada(texto), feriados));
}

QString ValidaVencimento(const QString& texto) {
    const QDate d = dataDigitada(texto);
    if (!d.isValid()) return {};
    return vencimento(d, feriadosPara(d));
}

QString ValidaVencimento(const QString& texto, const Feriados& feriados) {
    return vencimento(dataDigitada(texto), feriados);
}

QString FormataData(const QString& texto) {
    if (texto.size() < 6 || texto.size() > 10) return {};
    QString u = texto;
    // Removing the slashes lets "05/03/24" and "050324" take the same path.
    u.remove(u'/');
    QString d;
    if (u.size() == 6)
        d = u.left(2) + u'/' + u.mid(2, 2) + u'/' + u.mid(4, 2);
    else if (u.size() == 8)
        d = u.left(2) + u'/' + u.mid(2, 2) + u'/' + u.mid(4, 4);
    else
        d = u;
    const QDate lida = lerDiaMesAno(d);
    // Digits that form no real date come back with slashes but unconverted: "310224" gives
    // "31/02/24". No message is shown.
    return lida.isValid() ? textoData(lida) : d;
}

QString DataDoAAAAMMDD(const QString& texto) {
    // Pure rearrangement with no date check: "20240305" gives "05/03/2024".
    return texto.mid(6, 2) + u'/' + texto.mid(4, 2) + u'/' + texto.left(4);
}

QString NomeDiaSemana(qint16 dia) {
    static const char16_t* const nomes[] = {u"Domingo",        u"Segunda - Feira", u"Terça - Feira",
                                            u"Quarta - Feira", u"Quinta - Feira",  u"Sexta - Feira",
                                            u"Sábado"};
    return dia >= 1 && dia <= 7 ? QString::fromUtf16(nomes[dia - 1]) : QString();
}

QString NomeMes(qint16 mes) {
    static const char16_t* const nomes[] = {u"Janeiro",  u"Fevereiro", u"Março",    u"Abril",
                                            u"Maio",     u"Junho",     u"Julho",    u"Agosto",
                                            u"Setembro", u"Outubro",   u"Novembro", u"Dezembro"};
    return mes >= 1 && mes <= 12 ? QString::fromUtf16(nomes[mes - 1]) : QString();
}

qint16 diaDaSemana(const QDate& d) {
    // Sunday is 7 in Qt and 7 % 7 + 1 makes it 1, while Saturday becomes 7, matching the order in
    // NomeDiaSemana. The 0 for an invalid date gives an empty name there.
    return d.isValid() ? static_cast<qint16>(d.dayOfWeek() % 7 + 1) : 0;
}

}  // namespace quelvar
