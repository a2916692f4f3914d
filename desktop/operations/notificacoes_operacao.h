#pragma once
// What the notices window reads of an operation: its drawees and the heading of every
// notice; and the older notice path that fills a local working file per drawee.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace quelvar {

// The distinct stored documents of the operation's titles that a notice lists
// (CondicaoTituloNotificado), as text, in the database's order. Throws db::Erro.
QStringList SacadosNotificacao(const QString& strConn, qint64 operacao);

// "Curitiba, 05 de Março de 2010": the company's city and the operation's date, the day in
// two digits. nullopt when the text is no operation number or no operation has it.
// Throws db::Erro.
std::optional<QString> CabecalhoNotificacao(const QString& strConn, const QString& operacao);
// The heading from its parts; an invalid date gives the city and ", ".
QString TextoCabecalhoNotificacao(const QString& cidade, const QDate& data);

// The older notice path. Its working copy "notificacao.mdb" (an SQLite file in Quelvar_Temp
// under the user's data folder, 0600) is replaced for each drawee from the template
// relatorios/bd/mae/notificacao.mdb under the program folder, then gets one row of corpo
// and one row of duplicatas per title.
QString CaminhoNotificacaoMdb();
QString ModeloNotificacaoMdb();

struct TituloNotificacaoMdb {
    QString duplicata, valor, vencimento;  // docto, money text, dd/mm/yyyy
};
struct SacadoNotificacaoMdb {
    QString documento;  // the stored document, to find its titles
    // The corpo row's values in its column order, the heading last.
    QStringList corpo;
    QList<TituloNotificacaoMdb> titulos;  // largest value first
};
// Per drawee of the operation (with its client, client details and drawee rows), the
// corpo values without the heading, and its titles. Throws db::Erro.
QList<SacadoNotificacaoMdb> LeNotificacoesMdb(const QString& strConn, qint64 operacao);
// Replaces the working copy from the template and writes the drawee's rows in one
// transaction; false, after telling the user, when the template is missing or SQLite fails.
bool GravaNotificacaoMdb(const SacadoNotificacaoMdb& sacado, const QString& cabecalho);

// Thrown by a notice that stopped after telling the user why (a missing template, a
// statement that failed), so that the notices window ends its command there.
class NotificacaoInterrompida : public std::exception {
public:
    const char* what() const noexcept override { return "notificacao interrompida"; }
};

}  // namespace quelvar
