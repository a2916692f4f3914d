#pragma once
// The smoke run: Zizuzedav started with QUELVAR_SMOKE_RUN set goes through its start-up,
// opens "Títulos › Baixar" from the menu, searches, asks for the list's report (F11) and
// ends, saying which report page it wrote. Nothing waits for a person: every message goes
// to stderr with its default answer, and the page is not handed to a browser.
#include <QString>

namespace quelvar {

inline constexpr const char* kVariavelEnsaio = "QUELVAR_SMOKE_RUN";

// The scripted walk after the start-up, through the menu and the windows as a user
// goes; the report goes to the installed report opener.
void PercursoEnsaio();

// The whole smoke run, as main runs it instead of the event loop: the areas installed,
// the start-up with the command line, then PercursoEnsaio. 0 with the written page's
// path on stdout; 1 with the reason on stderr.
int RodaEnsaio(const QString& linhaComando);

}  // namespace quelvar
