/*
 * Turns the values a query returns into the texts a title list shows. Colunas pairs field indexes
 * with the formatters defined here, in display order, and Celulas runs one row through those
 * pairs. The numeric formatters share numeroDoServidor and the date formatter relies on comoData,
 * so what counts as a number or a date is decided in one place. They differ in what they do with a
 * value that fails to parse: some show it as it came, others leave the cell empty.
 */
#include "celulas_titulo.h"

#include "cpfcnpj.h"
#include "datas.h"
#include "formatos.h"
#include "numeros.h"
#include "planilha_modelo.h"

#include <QDateTime>

namespace quelvar::celula {

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QDate comoData(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    // Only the first ten characters are read, so "2024-03-05 14:30:00" gives 2024-03-05. Other
    // text gives an invalid date, which data() answers with the original text.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString data(const QVariant& v) {
    if (v.isNull()) return {};
    const QDate d = comoData(v);
    return d.isValid() ? textoData(d) : v.toString();
}

QString simNao(const QVariant& v) { return v.isNull() ? QString() : SimNao(v.toString()); }

std::optional<double> numeroDoServidor(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString numero(const QVariant& v) {
    const std::optional<double> d = numeroDoServidor(v);
    return d ? TextoNumero(*d) : texto(v);
}

QString valor(const QVariant& v) {
    const std::optional<double> d = numeroDoServidor(v);
    return d ? FormataReal(*d) : QString();
}

// NULL converts to 0 here, so it is looked up as kind 0.
QString especie(const QVariant& v) { return NomeEspecie(static_cast<qint16>(v.toInt())); }

QString mora(const QVariant& v) {
    const std::optional<double> d = numeroDoServidor(v);
    return d ? MostraValor(*d) : QString();
}

QString documento(const QVariant& v) { return CPFCNPJDoCodigo(texto(v)); }

static QString vazio(const QVariant&) { return {}; }

QList<ColunaApresentada> Colunas(const PosicoesTitulo& p) {
    QList<ColunaApresentada> c;
    // Only the first flag is tested, so the six positions must be set together or all left at -1.
    if (p.checklist[0] >= 0)
        for (int campo : p.checklist) c << ColunaApresentada{campo, simNao};
    c << QList<ColunaApresentada>{
        {p.docto, texto},         {p.valor, valor},          {p.vencimento, data},     {p.esp, especie},
        {p.cliente, texto},       {p.sacado, texto},         {p.operacao, texto},      {p.dataDigitacao, data},
        {p.nossoNumero, texto},   {p.emissao, data},         {p.fechado, simNao},      {p.baixa, data},
        {p.baixaVencido, simNao}, {p.representante, texto},  {p.mora, mora},           {p.custodia, numero},
        {p.dataTr, data},         {p.tipoBaixa, texto},      {p.data2, data},          {p.banco, texto},
        {p.agencia, texto},       {p.cmp, texto},            {p.cnc7, texto},          {p.devolvido, simNao},
        {p.recompra, simNao},     {p.prorrogado, simNao},    {p.substituicao, p.substituicaoComoTexto ? texto : simNao}, {p.protesto, simNao},
        {p.estorno, simNao},      {p.digitacaoId, texto},    {p.conta, texto},         {p.observacao, texto},
    };
    // A column with no field shows nothing, whichever field it is given.
    auto ou = [&p](int campo, FormatoCelula f) {
        // sacadoDoc stands in because it is known to be a real field at this point; vazio ignores
        // its value.
        return campo >= 0 ? ColunaApresentada{campo, f} : ColunaApresentada{p.sacadoDoc, vazio};
    };
    if (p.sacadoDoc >= 0) c << ColunaApresentada{p.sacadoDoc, documento} << ou(p.sacFone, texto) << ou(p.cliDoc, documento);
    return c;
}

QStringList Celulas(const QList<ColunaApresentada>& colunas, const std::function<QVariant(int)>& campo) {
    QStringList r;
    r.reserve(colunas.size());
    for (const ColunaApresentada& c : colunas) r << c.formato(campo(c.campo));
    return r;
}

}  // namespace quelvar::celula
