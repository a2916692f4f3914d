#pragma once
// "Selecione um cliente": finds a client by name or CPF/CNPJ and opens it as the
// current client in the hub (frmClientesGerenciador), or creates it on the spot when a
// valid document belongs to no client. The menu's "Abrir..." shows it modeless; the
// worksheet uses SelecionaClienteModal.
#include "seletores_ui.h"

namespace quelvar {

class frm_cadastrados : public JanelaBusca {
    Q_OBJECT
public:
    frm_cadastrados();

    // Opens the client of the selected row; nothing without one.
    void AbreCliente() override;
    // Empties both boxes.
    void ZeraTudo();
    // Asks, then creates the client from the two boxes and opens it in the hub.
    void CadastroRapido();

protected:
    bool teclaDocumento(int tecla) override;
    void aoMostrar() override {}
    void showEvent(QShowEvent* ev) override;

private:
    void abreNoHub(qint64 id, bool mostrar);
};

// The worksheet's choice of a client: selection mode on, the picker shown modally,
// selection mode off again. Gives IDR_CLIENTE as the picker left it.
qint64 SelecionaClienteModal();

// Registers "frm_cadastrados" for the menu's "Abrir...". Zizuzedav calls it after
// InstalaNavegacao.
void InstalaSeletorClientes();

}  // namespace quelvar
