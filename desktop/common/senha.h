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

// What SenhaSuperv holds at start-up for the built-in default password. Its hash is
// deliberately slow, so it is made only when a password is first checked or stored,
// never at each start; this marker is no hash and is never stored.
inline const QString kSenhaSupervPadraoAdiada = QStringLiteral("padrao-adiada");
// SenhaSuperv as a stored hash: the default's hash is made here on first use and kept.
const QString& SenhaSupervHash();

// Asks for the supervisor password and checks it against SenhaSuperv; a wrong or
// cancelled entry gets a message and false. Asks once: a caller that wants another try
// calls again.
bool SenhaSupervisor();

}  // namespace quelvar
