/*
 * Checks the registry that links target names to routines and windows. The registry is static and
 * shared by the whole process, so the fixture empties it before and after each test. The tests
 * cover how arguments reach a routine, how a window target differs from a routine, and which
 * changes call the aoMudar callback.
 */
#include "alvos.h"

#include "qt_gtest.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

class AlvosTest : public ::testing::Test {
protected:
    void SetUp() override { RegistroAlvos::limpar(); }
    void TearDown() override {
        // The callback holds a reference to a counter local to the test body, which is gone by
        // now. It is dropped before clearing, so that no change made by the clearing can reach it.
        RegistroAlvos::aoMudar() = {};
        RegistroAlvos::limpar();
    }
};

TEST_F(AlvosTest, RoutinesReceiveTheArgumentsAndUnknownTargetsRunNothing) {
    QVariantList recebidos;
    int semArgumentos = 0;
    RegistroAlvos::registrar("frmGeraContrato.ProcuraCliente", [&](const QVariantList& a) { recebidos = a; });
    RegistroAlvos::registrar("mnuVersao", [&] { ++semArgumentos; });

    EXPECT_TRUE(RegistroAlvos::chamar("frmGeraContrato.ProcuraCliente", {qint64(5000000000)}));
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_EQ(recebidos[0].toLongLong(), 5000000000LL);
    // A routine registered without parameters can still be called with arguments; they are
    // ignored.
    EXPECT_TRUE(RegistroAlvos::chamar("mnuVersao", {1, 2}));
    EXPECT_EQ(semArgumentos, 1);

    EXPECT_FALSE(RegistroAlvos::chamar("frmGeraContratoFundo.ProcuraCliente"));
    EXPECT_FALSE(RegistroAlvos::disponivel("frmGeraContratoFundo.ProcuraCliente"));
    EXPECT_EQ(RegistroAlvos::janela("mnuVersao"), nullptr);  // a routine is no window
}

TEST_F(AlvosTest, WindowTargetsGiveTheirOneInstance) {
    QObject janela;
    int criacoes = 0;
    RegistroAlvos::registrarJanela("frm_cadastrados", [&] {
        ++criacoes;
        return &janela;
    });
    EXPECT_TRUE(RegistroAlvos::ehJanela("frm_cadastrados"));
    EXPECT_EQ(RegistroAlvos::janela("frm_cadastrados"), &janela);
    EXPECT_TRUE(RegistroAlvos::chamar("frm_cadastrados"));  // loads it
    // One call came from janela() and one from chamar(); ehJanela() made none. The registry does
    // not keep the pointer, so the function registered must itself return the same instance.
    EXPECT_EQ(criacoes, 2);
    EXPECT_FALSE(RegistroAlvos::ehJanela("frm_procura_tit"));
}

TEST_F(AlvosTest, EveryChangeIsAnnouncedAndRemovalDisablesAgain) {
    int avisos = 0;
    RegistroAlvos::aoMudar() = [&] { ++avisos; };
    RegistroAlvos::registrar("FechaCliente", [] {});
    RegistroAlvos::registrarJanela("frmOtimiza", [] { return static_cast<QObject*>(nullptr); });
    EXPECT_EQ(avisos, 2);
    EXPECT_TRUE(RegistroAlvos::disponivel("FechaCliente"));
    RegistroAlvos::remover("FechaCliente");
    EXPECT_FALSE(RegistroAlvos::disponivel("FechaCliente"));
    RegistroAlvos::remover("FechaCliente");  // nothing left to remove: no announcement
    EXPECT_EQ(avisos, 3);
    // An empty function registers nothing.
    RegistroAlvos::registrar("mnuCache", std::function<void()>{});
    EXPECT_FALSE(RegistroAlvos::disponivel("mnuCache"));
    EXPECT_EQ(RegistroAlvos::registrados(), QStringList{"frmOtimiza"});
}

}  // namespace
