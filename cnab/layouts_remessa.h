#pragma once
// The records of the remittance layouts of Unibanco (409), Banco Nossa Caixa (151, CNAB
// 240), Banco Real (356), HSBC (399) and bank 479, each field where its layout puts it.
// The writer (remessa.cpp) runs them, counts the records and keeps the screen output.
#include "registros.h"
#include "remessa.h"

#include <QDateTime>

namespace quelvar::cnab::layouts {

// Unibanco
QString headerUnibanco(const ContaRemessa& c, const QDate& hoje, int contador);
QString detalheUnibanco(const ContaRemessa& c, const reg::Titulo& t, int contador);
QString mensagemUnibanco(const ContaRemessa& c, const reg::Titulo& t, int contador);
QString trailerUnibanco(qint64 sequencial, int contador);

// Banco Nossa Caixa: records of 240; n numbers the titles, not the records.
QString headerArquivoNossaCaixa(const ContaRemessa& c, const QDateTime& agora, qint64 sequencial);
QString headerLoteNossaCaixa(const ContaRemessa& c, const QDate& hoje);
QString segmentoPNossaCaixa(const ContaRemessa& c, const reg::Titulo& t, int n);
QString segmentoQNossaCaixa(const reg::Titulo& t, int n);
QString trailerLoteNossaCaixa(int titulos);
QString trailerArquivoNossaCaixa(int titulos);

// Banco Real
QString headerReal(const ContaRemessa& c, const QDate& hoje, int contador);
QString detalheReal(const ContaRemessa& c, const reg::Titulo& t, int contador);
QString trailerReal(int titulos, qint64 totalCentavos, int contador);

// HSBC
QString headerHsbc(const ContaRemessa& c, const QDate& hoje, int contador);
QString detalheHsbc(const ContaRemessa& c, const reg::Titulo& t, int contador);
QString trailerHsbc(int contador);

// Bank 479 (its trailer is the writer's common one)
QString header479(const ContaRemessa& c, const QDate& hoje, int contador);
QString detalhe479(const ContaRemessa& c, const reg::Titulo& t, int contador);

}  // namespace quelvar::cnab::layouts
