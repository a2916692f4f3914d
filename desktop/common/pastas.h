#pragma once
// Where things live: the program folder (installed files), the per-user data folder
// (everything written at run time) and the per-user settings folder.
#include <QString>

namespace quelvar {

// Folder of the running executable; QUELVAR_PROGRAM_DIR overrides it (tests, scripts).
QString PastaPrograma();
// $XDG_DATA_HOME/Quelvar (default ~/.local/share/Quelvar), created 0700.
QString PastaUsuario();
// $XDG_CONFIG_HOME/Quelvar (default ~/.config/Quelvar), created 0700.
QString PastaConfiguracao();

// Creates the folder (and parents) and restricts it to its owner.
bool CriaPastaPrivada(const QString& caminho);

}  // namespace quelvar
