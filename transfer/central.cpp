/*
 * Takes the central server's settings from the current user's registry key to a connection string,
 * and writes a run's two rows over that connection. LeConfigCentral's result feeds StringCentral,
 * whose string the caller passes to InsereFundo and then InsereCobranca. No state is kept between
 * these calls.
 */
#include "central.h"

#include "banco.h"
#include "cp1252.h"
#include "inicio.h"
#include "registro.h"

namespace quelvar::transfer {

ConfigCentral LeConfigCentral() {
    const QString chave = QString::fromLatin1(kChaveCentral);
    // A value of blanks alone counts as empty and takes the default.
    const auto le = [&](const char* nome, const char* padrao) {
        const QString v = GetString(HKEY_CURRENT_USER, chave, QLatin1String(nome)).trimmed();
        return v.isEmpty() ? QString::fromLatin1(padrao) : v;
    };
    ConfigCentral c;
    c.host = le("host", "");
    c.porta = le("porta", "3308");
    c.usuario = le("usuario", "quelvarreceb");
    // Read without `le`, so blanks at either end of a stored password stay part of it.
    c.pwd = GetString(HKEY_CURRENT_USER, chave, QStringLiteral("pwd"));
    if (c.pwd.isEmpty()) c.pwd = QStringLiteral("zomqaldurnopwhekx");
    c.banco = le("banco", "quelvarreceb");
    c.ca = le("ca", "");
    return c;
}

QString StringCentral(const ConfigCentral& c) {
    QString s = QStringLiteral("Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; Server=") + ValorConexao(c.host) +
                QStringLiteral("; port=") + ValorConexao(c.porta) + QStringLiteral("; UID=") +
                ValorConexao(c.usuario) + QStringLiteral("; PWD=") + ValorConexao(c.pwd) +
                QStringLiteral("; database=") + ValorConexao(c.banco) +
                QStringLiteral("; OPTION=3; FORCETLS=1; SSLVERIFY=1; ");
    if (!c.ca.isEmpty()) s += QStringLiteral("SSLCA=") + ValorConexao(c.ca) + QStringLiteral("; ");
    return s + LimiteConexao() + QLatin1Char(';');
}

// Encoding and decoding again puts the "?" into the bound value itself: "D'ÁVILA Ł" becomes
// "D'ÁVILA ?".
QString FormaCp1252(const QString& texto) { return DeCp1252(ParaCp1252(texto)); }

// `valorBruto` is bound as it comes, already formatted by the caller, such as "R$ 1.335,00".
void InsereFundo(const QString& strConn, const QString& empresa, const QString& valorBruto, const QString& fundo) {
    db::executarComando(strConn,
                        QStringLiteral("INSERT INTO quelvarreceb (data_2, empresa, valor_bruto,  dados) "
                                       "VALUES (NOW(), ?, ?, ?)"),
                        {FormaCp1252(empresa), valorBruto, FormaCp1252(fundo)});
}

void InsereCobranca(const QString& strConn, const QString& empresa, const QString& cobranca) {
    db::executarComando(strConn, QStringLiteral("INSERT INTO cnab (data_2, empresa, dados) VALUES (NOW(), ?, ?)"),
                        {FormaCp1252(empresa), FormaCp1252(cobranca)});
}

// Works on its own copy of the path; a mixed-case "/Recebiveis_Transf" stays.
QString PastaAtualizador(QString pastaPrograma) {
    pastaPrograma.remove(QStringLiteral("/recebiveis_transf"), Qt::CaseSensitive);
    pastaPrograma.remove(QStringLiteral("/RECEBIVEIS_TRANSF"), Qt::CaseSensitive);
    return pastaPrograma;
}

}  // namespace quelvar::transfer
