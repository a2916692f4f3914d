#pragma once
// The cnab tests' database with the accounts of the further banks (cnab_bancos.sql), and
// the bank-487 settings the expected files were written with.
#include "cnab_teste.h"
#include "registro.h"
#include "remessa_487.h"

namespace quelvar::cnab::teste {

class CnabBancosBanco : public CnabBanco {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql", "db/fixtures/cnab_bancos.sql"});
        } catch (const std::exception& e) {
            erro() = e.what();
        }
    }
};

inline void GravaConfiguracao487() {
    SaveStrings(HKEY_CURRENT_USER, QString::fromLatin1(kChaveCnab487),
                {{"carteira", "1"}, {"agencia", "1234"}, {"conta", "56789"}, {"digito", "0"},
                 {"codigo_empresa", "12345678901234567890"}});
}

}  // namespace quelvar::cnab::teste
