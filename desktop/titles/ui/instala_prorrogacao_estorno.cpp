/*
 * Registers four title-action windows and their loading calls under text names. Each callback
 * takes its window from janela, which replaces a closed one, then converts the loosely typed
 * arguments and passes them on. Dates go through dataArgumento, so callers may send a date value
 * or typed text.
 */
#include "instala_prorrogacao_estorno.h"

#include "alvos.h"
#include "datas.h"
#include "frmProrroga.h"
#include "frm_devolvido.h"
#include "frm_estorno.h"
#include "frm_mora.h"
#include "janelas.h"

#include <QDate>

namespace quelvar {

namespace {

// A closed window is on its way out: the next caller gets a freshly loaded one.
template <class T>
T& janela() {
    // The closed instance goes before obter runs, so the caller's data is not loaded into a window
    // about to disappear.
    if (auto* w = qobject_cast<T*>(Janelas::achar(Janelas::nome<T>())); w && w->fechada())
        Janelas::descarregar<T>();
    return Janelas::obter<T>();
}

// The proposed date as a date or as a typed date text.
QDate dataArgumento(const QVariant& v) {
    // A date with time loses its time part. A missing argument arrives as an invalid QVariant and
    // takes the text path as an empty string.
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) return v.toDate();
    return lerDataDigitada(v.toString());
}

}  // namespace

void InstalaProrrogacaoEstorno() {
    RegistroAlvos::registrarJanela(Janelas::nome<frmProrroga>(),
                                   [] { return static_cast<QObject*>(&janela<frmProrroga>()); });
    RegistroAlvos::registrar(QStringLiteral("frmProrroga.Prorroga"), [](const QVariantList& a) {
        QDate nova = dataArgumento(a.value(1));
        // A missing or non-numeric id becomes 0 here, as in the other loading calls below.
        janela<frmProrroga>().Prorroga(a.value(0).toLongLong(), nova);
    });
    RegistroAlvos::registrarJanela(Janelas::nome<frm_estorno>(),
                                   [] { return static_cast<QObject*>(&janela<frm_estorno>()); });
    RegistroAlvos::registrar(QStringLiteral("frm_estorno.Carregadoc"),
                             [](const QVariantList& a) { janela<frm_estorno>().Carregadoc(a.value(0).toLongLong()); });
    RegistroAlvos::registrarJanela(Janelas::nome<frm_devolvido>(),
                                   [] { return static_cast<QObject*>(&janela<frm_devolvido>()); });
    RegistroAlvos::registrar(QStringLiteral("frm_devolvido.CarregaCheque"), [](const QVariantList& a) {
        janela<frm_devolvido>().CarregaCheque(a.value(0).toLongLong());
    });
    RegistroAlvos::registrarJanela(Janelas::nome<frm_mora>(), [] { return static_cast<QObject*>(&janela<frm_mora>()); });
    RegistroAlvos::registrar(QStringLiteral("frm_mora.Carregadoc"), [](const QVariantList& a) {
        // Arguments are read by position: title, account, then date.
        janela<frm_mora>().Carregadoc(a.value(0).toLongLong(), a.value(1).toLongLong(), dataArgumento(a.value(2)));
    });
}

}  // namespace quelvar
