#pragma once
// Client partners (frmClientesSocios): the rows of cli_dados_socios of one client,
// added from the entry boxes and removed one at a time.
#include "edita_socio.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace quelvar {

// One grid row: the partner's id (item data), CPF through "@@@.@@@.@@@-@@" and name.
struct LinhaSocio {
    qint64 id = 0;
    QString cpf;
    QString nome;
};


// The client's partners by name. Throws db::Erro.
QList<LinhaSocio> ListaSocios(const QString& strConn, qint64 cli_id);

enum class ResultadoSocio {
    Gravado,          // inserted; the window empties its boxes and reloads the grid
    DadosIncorretos,  // "Entre corretamente com os dados": the boxes but the CPF are emptied
    SemData,          // the date question was not answered Yes
    NomeCurto,        // fewer than 3 characters: nothing said, nothing written
    Erro,             // the insert failed (message shown); the boxes keep their texts
};

// "Adicionar Sócio": the checks and questions, then the insert. On the date question's
// Yes, d.oeData becomes today's date.
ResultadoSocio AdicionaSocio(const QString& strConn, qint64 cli_id, DadosSocio& d);

// The INSERT alone. Throws db::Erro.
void InsereSocio(const QString& strConn, qint64 cli_id, const DadosSocio& d);

// Delete on the grid: "Deseja remover este sócio?"; on Yes the row goes. True when it
// was removed. Throws db::Erro.
bool RemoveSocio(const QString& strConn, qint64 socio_id);

}  // namespace quelvar
