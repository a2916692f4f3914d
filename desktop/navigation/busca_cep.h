#pragma once
// The postal-code lookup: streets found by part of their name, by one CEP or by a town's
// exact name, with their district, town and state, in CEP order.
#include "cep.h"

#include <QList>
#include <QString>

namespace quelvar {

enum class ModoBuscaCep { Endereco, Cep, Localidade };

// Streets at most in a town search.
inline constexpr int kLimiteLocalidade = 500;

// The streets of the search, in CEP order. The street text matches anywhere in the name
// (an empty text matches every street); a CEP is compared as a number (a text that is no
// number finds nothing); a town by its whole name. Rows whose stored CEP has two digits
// or fewer are left out. Throws db::Erro when the query fails.
QList<EnderecoCep> BuscaCep(const QString& strConn, ModoBuscaCep modo, const QString& texto);

}  // namespace quelvar
