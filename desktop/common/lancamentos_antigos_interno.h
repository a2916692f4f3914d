#pragma once
// What the files of the undo of older settlements share (lancamentos_antigos_*.cpp): the
// reading of the facts the decision and the upgrade's reports both use, the rule on an asked
// row's parts, and the texts that name accounts, totals and files. Not for other callers:
// lancamentos_antigos.h is the public one.
#include "lancamentos_antigos.h"

#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace quelvar::antigos_interno {

inline constexpr qint64 kUmCentavo = 100;  // ten-thousandths

inline Moeda absoluto(Moeda m) { return m < Moeda{} ? -m : m; }

// The facts (lancamentos_antigos_fatos.cpp). ---------------------------------------------

// The older lines of one document (`coluna` names its kind in caixa_nova) of the given
// histories, with the undos of them written since; only `conta` when not negative, only
// those after `depoisDe` when it is not 0.
LinhasAntigas linhasAntigas(const QString& coluna, qint64 documento, const QList<int>& historicos, qint64 marco,
                            qint64 conta = -1, qint64 depoisDe = 0);
// The row's part of a return total of `historico`, as the return added it (the late
// interest only when the older lines hold the row's).
Moeda parteDoRetorno(const RegistroBaixaAntiga& r, int historico);
// The total as large as the part it holds (the discount total is negative); one cent of
// tolerance for the return's rounding.
bool totalCabe(int historico, Moeda valor, Moeda parte);
// A reversed total as the searches read it: its line, account, date, amount and mark in the
// first five columns.
ResumoAntigoEstornado resumoLido(const QSqlQuery& q);
// A link's shares of its file's late interest and discount, the columns of table alias %1;
// read into `t` from column `de` on.
extern const QString kPartesDaLigacao;
void leParteDaLigacao(TotaisDoRetorno& t, const QSqlQuery& q, int de);
// The files the title's own occurrence, left unlinked, could belong to: their totals.
QList<TotalDoRetorno> arquivosDoPago(qint64 digitacao_id);
// Per late-interest or discount total of `arquivos`, the shares of it the other rows linked
// to it prove; none where one of them proves none.
QMap<qint64, std::optional<Moeda>> partesDosOutros(qint64 digitacao_id, const QList<TotalDoRetorno>& arquivos);
// Per file of `arquivos`, the parts of the other rows left unlinked that could be its.
QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos> candidatosDosArquivos(qint64 digitacao_id,
                                                                           const QList<TotalDoRetorno>& arquivos);
// What the undos since the upgrade drew on each of `totais`, their sums locked; a draw whose
// line lies below `marco` is the older program's own reversal.
QMap<qint64, FatosBaixaAntiga::Devolvido> devolvidosDe(const QList<qint64>& totais, qint64 marco);
// The totals of the row's kinds of part, when its own linked totals hold each of them; none
// when they cannot.
std::optional<QList<TotalDoRetorno>> totaisDoTitulo(const std::optional<TotaisDoRetorno>& t,
                                                    const RegistroBaixaAntiga& r);
ResumoAntigoEstornado comoResumo(const TotalDoRetorno& t);

// The rule on an asked row's parts (lancamentos_antigos_decisao.cpp). -------------------

// Whether an asked row's late interest (or discount) `parte` was posted, from the files it
// could belong to.
enum class ParteDoPerguntado { Lancada, NaoLancada, Incerta };
ParteDoPerguntado parteDoPerguntado(const QList<TotalDoRetorno>& arquivos,
                                    const QMap<qint64, std::optional<Moeda>>& outros,
                                    const QMap<qint64, FatosBaixaAntiga::PartesDosCandidatos>& candidatos, int h,
                                    Moeda parte);

// The texts (lancamentos_antigos_textos.cpp). -------------------------------------------

// Every account of `contas` by its name (empty where it has none).
QMap<qint64, QString> nomesDasContas(const QList<qint64>& contas);
// "conta 2 (BANCO A)".
QString nomeDaConta(const QMap<qint64, QString>& nomes, qint64 conta_id);
// "valor R$ 1,00, mora R$ 0,00, desconto R$ 0,00".
QString partes(Moeda valor, Moeda mora, Moeda desconto);
QString porConta(const LinhasAntigas& l, const QMap<qint64, QString>& nomes);
QString descreveResumos(const QList<ResumoAntigoEstornado>& resumos, const QMap<qint64, QString>& nomes);
// "valor", "mora", "desconto".
QString nomeDaParte(int historico);
QString descreveDevolvido(const TotalDoRetorno& t, const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos,
                          const QMap<qint64, QString>& nomes);
// How many files a question names; the rest are counted.
inline constexpr qsizetype kArquivosNaPergunta = 12;
QString listaArquivos(const QList<TotalDoRetorno>& arquivos, const QMap<qint64, QString>& nomes,
                      const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos = {});
QString descreveArquivos(const QList<TotalDoRetorno>& arquivos, const QMap<qint64, QString>& nomes,
                         const QMap<qint64, FatosBaixaAntiga::Devolvido>& devolvidos = {});

}  // namespace quelvar::antigos_interno
