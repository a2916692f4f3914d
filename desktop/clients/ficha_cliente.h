#pragma once
// The client record hub (frmClientesGerenciador) without its window: which client it
// shows, the header line of the current client, the blacklist warning, the closing
// questions, and CarregaFichaCliente, which makes a client current by its id.
#include <QString>
#include <QtGlobal>

namespace quelvar {

// The client's identity as the hub shows it.
struct FichaCliente {
    bool achado = false;  // the clientes row exists
    qint64 id = 0;
    QString nome;
    QString cpf_cnpj;      // stored number as text ("1" + digits)
    QString rotulo;        // the header line "Cliente: ..."
    bool listaNegra = false;
};

// "Cliente: <nome>  -  CNPJ: <mask>" for a 15-character stored number, else the CPF form.
QString RotuloCliente(const QString& nome, const QString& cpf_cnpj);

// The clientes row (name and stored number) of the id; achado false without a row.
// Throws db::Erro.
FichaCliente LeFichaCliente(const QString& strConn, qint64 id);

// Whether cli_dados marks the client as blacklisted (lista_negra = 1). Throws db::Erro.
bool ListaNegraCliente(const QString& strConn, qint64 id);

// The hub's CarregaCliente without its window: reads the client, makes its name and
// number current (IDR_NOME_CLIENTE, IDR_CNPJ_CLIENTE), enables the four client items
// and reads the blacklist mark. A missing clientes row changes nothing. Throws db::Erro.
FichaCliente CarregaClienteFicha(const QString& strConn, qint64 id);

// "Cliente na Lista Negra!!!" (critical icon, "Atenção!!!").
void AvisaListaNegra();

// The sub-windows the hub asks about when it closes.
enum class SubJanelaFicha { Cadastro, Socios, Fiador };
// "Existe um cadastro ... aberto, deseja que ele seja fechado?"; true on Yes.
bool ConfirmaFechaSubJanela(SubJanelaFicha qual);

// CarregaFichaCliente without the windows: sets IDR_CLIENTE, enables "Ficha Cadastral",
// "Alterar Razão / Inscrição" and "Fechar", and gives the header line, empty when the
// client cannot be read (then the line keeps its text). Traps every error.
QString CarregaFichaClienteDados(const QString& strConn, qint64 id);

}  // namespace quelvar
