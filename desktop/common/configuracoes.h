#pragma once
// Company settings (configs_empresa) and default rates (configs_taxas), each a single
// row 1; the texts the settings windows show and save; and the start-up loaders that
// copy them into IDR_EMPRESA, ConfigEmpresa and TaxasPadrao (estado.h).
#include "cep.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace quelvar {

// configs_empresa row 1 as the settings window shows it: documents without their
// leading "1", the CEP as eight digits.
struct CamposEmpresa {
    QString cnpj, empresa, cep, endereco, bairro, cidade, uf, rep_legal, rep_cpf, rep_rg, telefone, fax,
        email;
};

// One charge of configs_taxas: three rates and two flags ("Sim"/"Não" as SimNao shows them).
struct CamposImposto {
    QString taxa, ret, maior, me, meRet;
};

// configs_taxas row 1 as the settings window shows it.
struct CamposTaxas {
    CamposImposto pis, cofins, iss, irpf, csll, iof_pj, iof_pf, cpmf, adv;
    QString fator, mora, float_padrao, tempo_adic;
};

// The nine charges by base column name, in the order the statements list them.
inline const std::array<std::pair<const char*, CamposImposto CamposTaxas::*>, 9> kImpostos{{
    {"pis", &CamposTaxas::pis},
    {"cofins", &CamposTaxas::cofins},
    {"iss", &CamposTaxas::iss},
    {"irpf", &CamposTaxas::irpf},
    {"csll", &CamposTaxas::csll},
    {"iof_pj", &CamposTaxas::iof_pj},
    {"iof_pf", &CamposTaxas::iof_pf},
    {"cpmf", &CamposTaxas::cpmf},
    {"adv", &CamposTaxas::adv},
}};

struct Configuracoes {
    CamposEmpresa empresa;
    CamposTaxas taxas;
};

// Reads both rows, creating a missing one as row 1. Numbers come as the regional
// settings write them (decimal comma); Substitue_ponto turns them for the window.
// Throws db::Erro.
Configuracoes LeConfiguracoes(const QString& strConn);

// "," to "." in the numeric fields (rates and the four worksheet defaults) only.
void Substitue_ponto(CamposTaxas& taxas);

// Pis, Cofins or ISS empty: the first-use question is due.
bool FaltamImpostosBasicos(const CamposTaxas& taxas);
// Asks the first-use question; No ends the program, so this returns only on Yes.
void PerguntaCadastroImpostos();

// What F12 stores for Rep. CPF, or nothing when the text cannot be stored (the field
// check refuses it). An empty field gives 1.
std::optional<qint64> RepCpfArmazenado(const QString& texto);
// The refusal of the Rep. CPF check.
void AvisaRepCpfInvalido();

// F12: both rows in one transaction. Throws db::Erro, and std::invalid_argument when
// Rep. CPF cannot be stored.
void SalvaConfiguracoes(const QString& strConn, const Configuracoes& c);

// Postal-code lookup of the CEP field.
// The first street of an 8-digit CEP; nothing for another length, a text that is not
// all digits, or an unknown CEP. Throws db::Erro.
std::optional<EnderecoCep> BuscaCep(const QString& strConn, const QString& cep);
// "Confirma Endereço?" with the address found; true on Yes.
bool ConfirmaEndereco(const EnderecoCep& e);
// The confirmed address into the company fields, with the number and complement that
// the street-number prompt gave (empty ones leave the street ready for the number).
void AplicaEndereco(CamposEmpresa& campos, const EnderecoCep& e, const QString& numero = {},
                    const QString& complemento = {});
// The street-number prompt after a confirmed lookup ("Digite o Endereço"): shows the
// street, waits, and gives back the number and complement typed. The client records
// install it; while it is empty the lookup asks nothing. True when it asked.
std::function<bool(const QString& rua, QString* numero, QString* complemento)>& promptEndereco();

// The rates window "Taxas para esta operação": configs_taxas row 1, base rates only,
// as the regional settings write them (commas stay).
struct CamposTaxasOperacao {
    QString pis, cofins, iss, irpf, csll, iof_pj, iof_pf, cpmf, adv;
};
CamposTaxasOperacao LeTaxasOperacao(const QString& strConn);

// Field readings of the loaders. A settings-window number is the longest leading part
// written with a point (empty or no number: 0). Day counts round half to even and must
// fit 16 bits. A rates-window number is Brazilian text; empty is 0.
double ValorCampoConfig(const QString& texto);
std::optional<qint16> DiasCampoConfig(const QString& texto);
std::optional<double> ValorCampoTaxa(const QString& texto);

// Where the loaders read the settings from. The window layer installs one that loads
// the two windows hidden (their load may show the settings window for the first-use
// rates); the default reads the rows directly and can only ask the question.
class FonteConfiguracoes {
public:
    virtual ~FonteConfiguracoes() = default;
    virtual Configuracoes carregaConfig() = 0;  // the settings window's fields
    virtual void descarregaConfig() = 0;        // its closing runs the first-use check again
    virtual CamposTaxasOperacao carregaTaxasOperacao() = 0;
    virtual void descarregaTaxasOperacao() = 0;
};
FonteConfiguracoes& fonteConfiguracoes();
void instalarFonteConfiguracoes(FonteConfiguracoes* f);  // not owned; nullptr restores the default

// Start-up loaders, in this order, once a run. Each field is converted on its own: an
// empty one reads 0, one that cannot be read keeps its value and is named in a single
// warning; a database failure is warned once too. They always return, unless the
// first-use question ends the program.
void CarregaEmpresa();
void CarregaImpostos();

}  // namespace quelvar
