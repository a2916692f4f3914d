#pragma once
// " Sócio" (frm_cadastro_socios): one partner of a client, one row of cli_dados_socios,
// read for correction and written back.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QStringList>
#include <optional>

namespace quelvar {

// The boxes of the window, as texts.
struct DadosSocio {
    QString nome;
    QString cpf;  // the CPF box: "000.000.000-00"; an incomplete box holds "_"
    QString rg;
    QString oe;
    QString oeData;  // dd/mm/yyyy, empty when none
    QString naturalidade;
    QString sexo;
    QString estCivil;
    QString conjuge;
    QString filiacao1;
    QString filiacao2;
};

// The marital-status list, in order.
QStringList EstadosCivis();

// The partner's row; nothing when the id has no row. NULL columns give empty texts.
// Throws db::Erro.
std::optional<DadosSocio> CarregaSocio(const QString& strConn, qint64 socioId);

// The stored CPF of the box: "1" + its 11 digits, or 0 while the box is incomplete.
qulonglong CodigoCpfSocio(const QString& cpf);

// The issue date to write: a box of more than two characters read as a date; nothing
// (the column is left as it is) for a shorter box or one that is not a date.
std::optional<QDate> DataEmissaoSocio(const QString& oeData);

// The save statement and its values. `tag` is the key the window keeps (empty when no
// row was loaded: the statement then matches no row).
struct ComandoSocio {
    QString sql;
    QVariantList valores;
};
ComandoSocio MontaSalvaSocio(const QString& tag, const DadosSocio& d);

// Runs the save statement. Throws db::Erro.
void SalvaSocio(const QString& strConn, const QString& tag, const DadosSocio& d);

}  // namespace quelvar
