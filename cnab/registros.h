#pragma once
// Fixed-width records of the bank files: each field placed where its layout puts it and
// at its exact width; texts cut or blank-filled to their field, numbers zero-filled or
// refused; and the values every layout derives from a title's row.
#include <QDate>
#include <QString>
#include <optional>

namespace quelvar::db {
class LeitorBlocos;
}

namespace quelvar::cnab::reg {

// A run stops here: the message names the title or the account setting and the field.
struct Recusa {
    QString mensagem;
};

[[noreturn]] void recusa(const QString& onde, const QString& campo, const QString& motivo);

// Where a run names the account's own settings.
inline const QString kOndeConta = QStringLiteral("Conta");
// Refuses a field left empty; an account setting is refused naming the box and the tab
// where it is typed.
[[noreturn]] void recusaVazio(const QString& onde, const QString& campo);

// One record, field after field; each field must start where the layout places it and
// have its exact width, so a record is always of its length (400, or 240) or refused.
class Registro {
public:
    explicit Registro(QString onde, int tamanho = 400);
    void campo(int inicio, int tamanho, const QString& valor);
    QString fim();

private:
    QString onde_;
    int tamanho_;
    QString s_;
};

QString brancos(int n);
QString zeros(int n);
// A database text as one record can hold it: control characters become blanks and a
// character beyond the 16-bit range "?".
QString limpo(const QString& t);
// A text left-aligned, blank-filled and cut to its field.
QString texto(const QString& t, int n);
// A text right-aligned, blank-filled on the left (the "@" masks), cut to its last n.
QString direita(const QString& t, int n);
bool soDigitos(const QString& t);
// A number zero-filled to its field; one that is not a whole number or does not fit
// stops the run.
QString numero(const QString& valor, int n, const QString& onde, const QString& campo);
QString numero(qint64 v, int n, const QString& onde, const QString& campo);
QString ddmmyy(const QDate& d);
// A decimal text of the server ("1234.5600", "3", "1e-05") scaled to `casas` decimals,
// half away from zero; nullopt when it is none.
std::optional<qint64> escalado(const QString& t, int casas);

// What the layouts derive from a title row.
struct Titulo {
    qint64 id = 0;
    QString onde;  // "Título <id>", for refusals
    QDate vencimento, emissao;
    qint64 centavos = 0, jurosCentavos = 0;
    QString docto;  // without "/" and "-", first 10 characters
    QString sacadoDoc;  // 11 or 14 digits
    QString sacadoTipo;  // "01" CPF, "02" CNPJ
    QString cliDoc;     // the client's bare digits, as stored (may be empty)
    QString endereco, sacado, bairro, cep, praca, uf, obs, cliNome;
};

// Where a query holds the columns a title is made of; -1: not selected (empty text).
struct ColunasTitulo {
    int id, vencimento, emissao, mora, docto, cnpjCpf, valor, obs, enderecoCob, praca, bairro, cep, uf, sacado,
        cliNome, cliCnpj;
};

// The title of the reader's current row. A missing issue date is `hoje`; no due date,
// value or document, a drawee document of neither 11 nor 14 digits, or a value or rate
// that is no number stop the run. No text is shortened here.
Titulo LeTitulo(const db::LeitorBlocos& q, const ColunasTitulo& c, const QDate& hoje);

// "1" (CPF) or "2" (CNPJ) for a document of 11 or 14 digits; refused otherwise.
QString tipoDocumento(const QString& doc, const QString& onde, const QString& campo);

}  // namespace quelvar::cnab::reg
