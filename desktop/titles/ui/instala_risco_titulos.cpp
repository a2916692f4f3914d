/*
 * Registers the risk title list and its search call under text names, looking the window up at
 * each use so that a closed one is replaced first.
 */
#include "instala_risco_titulos.h"

#include "alvos.h"
#include "frm_risco_procura_tit.h"
#include "janelas.h"

#include <QDate>

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
frm_risco_procura_tit& lista() {
    if (auto* w = qobject_cast<frm_risco_procura_tit*>(Janelas::achar(Janelas::nome<frm_risco_procura_tit>()));
        w && w->fechada())
        Janelas::descarregar<frm_risco_procura_tit>();
    return Janelas::obter<frm_risco_procura_tit>();
}

}  // namespace

void InstalaRiscoTitulos() {
    RegistroAlvos::registrarJanela(Janelas::nome<frm_risco_procura_tit>(),
                                   [] { return static_cast<QObject*>(&lista()); });
    RegistroAlvos::registrar(QStringLiteral("frm_risco_procura_tit.tits"), [](const QVariantList& a) {
        // The seven arguments are positional. Missing ones become 0, false or a null date, and a
        // date sent as text must be in ISO form for toDate to read it.
        lista().tits(static_cast<qint16>(a.value(0).toInt()), a.value(1).toBool(), a.value(2).toBool(),
                     a.value(3).toBool(), a.value(4).toDouble(), a.value(5).toDouble(), a.value(6).toDate());
    });
}

}  // namespace quelvar
