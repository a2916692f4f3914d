#pragma once
// A street of the postal-code tables (logradouros, bairros, localidades), as the CEP
// search lists it and the address lookups fill it.
#include <QString>

namespace quelvar {

struct EnderecoCep {
    QString cep;  // "00000-000"
    QString logradouro, bairro, cidade, uf;
    bool operator==(const EnderecoCep&) const = default;
};

// The CEP with its leading zeros back and the hyphen after the fifth digit.
QString MascaraCep(const QString& digitos);

}  // namespace quelvar
