#pragma once
// What the two report choosers share: reading the manager window that opened them (its
// option buttons, check boxes, text boxes and the titles of its grid), found by name, and
// their look (a fixed tool window, white, centred, out of the task bar, Esc unloading it).
#include <QString>
#include <QStringList>

class QWidget;

namespace quelvar {

// Whether the manager's button (option or check box) `nome` is set; false when the window
// or the button is not there.
bool MarcadoNoGerenciador(const QString& janela, const QString& nome);
// The text of the manager's box `nome`; empty when it is not there.
QString TextoNoGerenciador(const QString& janela, const QString& nome);
// The column titles of the manager's grid vg1, in column order.
QStringList TitulosDaGrade(const QString& janela);

// The chooser's window: caption, flags, white background; Esc hides and unloads it.
void PreparaEscolha(QWidget* janela, const QString& titulo);
// Centres a shown window on its screen.
void CentraNaTela(QWidget* janela);
// Whether the report method "frmRelatorioHTML.<metodo>" is installed.
bool MetodoInstalado(const QString& metodo);

}  // namespace quelvar
