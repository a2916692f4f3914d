#pragma once
// The supervisor password: stored only as a salted hash, typed in a masked field.
#include <QString>

namespace quelvar {

// "sha256$<iterations>$<salt hex>$<hash hex>" with a fresh random salt.
QString HashSenha(const QString& senha);
// True when `digitada` is the password behind the stored hash. Anything stored that is
// not such a hash (empty, a clear password, a damaged value) matches nothing.
bool ConfereSenha(const QString& digitada, const QString& armazenada);
// True when the text has the form HashSenha produces.
bool EhHashDeSenha(const QString& texto);

// Asks for the supervisor password and checks it against SenhaSuperv; a wrong or
// cancelled entry gets a message and false. Asks once: a caller that wants another try
// calls again.
bool SenhaSupervisor();

}  // namespace quelvar
