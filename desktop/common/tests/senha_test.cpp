/*
 * Checks how a password is turned into a stored hash and compared with it, and how the
 * supervisor's prompt uses that comparison. The first tests call HashSenha, EhHashDeSenha and
 * ConfereSenha directly, with no stored state. The later ones put a hash in the global
 * SenhaSuperv, queue the user's answers in a scripted prompter and call SenhaSupervisor, which
 * takes no arguments; the prompter must therefore be alive, with its answers queued, before the
 * call.
 */
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "senha.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

TEST(SenhaHash, MatchesOnlyTheExactPassword) {
    struct Caso {
        QString senha;
        QStringList erradas;
    };
    // The wrong entries differ by case, a space at either end, a missing or extra letter, or an
    // accent, so nothing may be trimmed or folded before hashing. An empty password also has a
    // valid hash, which only the empty entry matches.
    const Caso casos[] = {
        {"pomba", {"Pomba", "pomba ", " pomba", "pomb", "pombaa", ""}},
        {"Senha Com Espaço ção", {"Senha Com Espaco ção", "senha com espaço ção", "Senha Com Espaço ção "}},
        {"", {" ", "a"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.senha.toStdString());
        const QString h = HashSenha(c.senha);
        EXPECT_TRUE(EhHashDeSenha(h));
        EXPECT_TRUE(ConfereSenha(c.senha, h));
        for (const QString& e : c.erradas) EXPECT_FALSE(ConfereSenha(e, h)) << e.toStdString();
    }
}

TEST(SenhaHash, FormIsSha256IterationsSaltHashAndSaltIsFresh) {
    const QString a = HashSenha("pomba");
    const QString b = HashSenha("pomba");
    EXPECT_NE(a, b);
    const QStringList pa = a.split('$');
    const QStringList pb = b.split('$');
    // Stops the test here if the form is wrong, since the lines below index four fields.
    ASSERT_EQ(pa.size(), 4);
    EXPECT_EQ(pa[0], "sha256");
    EXPECT_GE(pa[1].toInt(), 10000);
    EXPECT_EQ(pa[2].size(), 32);
    EXPECT_EQ(pa[3].size(), 64);
    // The same password gives another salt each time and so another hash; two stored values can't
    // be compared as text to tell whether the passwords are equal.
    EXPECT_NE(pa[2], pb[2]);
    EXPECT_NE(pa[3], pb[3]);
}

TEST(SenhaHash, StoredValuesThatAreNotHashesMatchNothing) {
    const QString bom = HashSenha("pomba");
    QStringList partes = bom.split('$');
    const QString outroHash = partes[0] + '$' + partes[1] + '$' + partes[2] + '$' + QString(64, 'a');
    // section('$', n) keeps everything from field n on, counted from 0, so most entries spoil one
    // field and leave the rest good: section('$', 2) is the salt and hash, put behind a bad
    // iteration count.
    const QStringList invalidos{
        "",
        "pomba",                                            // a clear password
        bom.left(bom.size() - 2),                           // hash cut short
        "md5$" + bom.section('$', 1),                       // other algorithm
        "sha256$0$" + bom.section('$', 2),                  // no iterations
        "sha256$-5$" + bom.section('$', 2),
        "sha256$99999999$" + bom.section('$', 2),           // beyond the bound
        "sha256$ 100000$" + bom.section('$', 2),
        "sha256$100000$$" + bom.section('$', 3),            // no salt
        "sha256$100000$abc$" + bom.section('$', 3),         // odd salt
        bom + "$00",
    };
    for (const QString& v : invalidos) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_FALSE(EhHashDeSenha(v));
        EXPECT_FALSE(ConfereSenha("pomba", v));
        // The empty entry is tried too: with nothing stored, a plain comparison of texts would
        // find it equal.
        EXPECT_FALSE(ConfereSenha("", v));
    }
    // Well-formed but of another password.
    EXPECT_TRUE(EhHashDeSenha(outroHash));
    // EhHashDeSenha judges only the form; 64 letters a pass it, and just the comparison tells that
    // they aren't this password's hash.
    EXPECT_FALSE(ConfereSenha("pomba", outroHash));
}

// Records how the password was asked for.
class PrompterSenha : public PrompterRoteiro {
public:
    QStringList titulos;
    QList<bool> mascarados;
    std::optional<QString> entrada(const QString& texto, const QString& titulo, const QString& padrao,
                                   bool mascarado) override {
        titulos.append(titulo);
        mascarados.append(mascarado);
        EXPECT_TRUE(padrao.isEmpty());
        // The base class still supplies the queued answer; this override only records the call and
        // checks that no default text is offered.
        return PrompterRoteiro::entrada(texto, titulo, padrao, mascarado);
    }
};

class SenhaSupervisorTest : public ::testing::Test {
protected:
    // SenhaSuperv outlives each test, and NothingStoredLetsNothingThrough relies on finding it
    // empty.
    void TearDown() override { SenhaSuperv.clear(); }
};

TEST_F(SenhaSupervisorTest, RightPasswordPassesSilentlyOthersGetTheMessage) {
    SenhaSuperv = HashSenha("pomba");
    struct Caso {
        std::optional<QString> digitada;
        bool aceita;
    };
    const Caso casos[] = {
        {QString("pomba"), true},  {QString("Pomba"), false}, {QString("pomba "), false},
        {QString(""), false},      {std::nullopt, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitada.value_or("<cancelado>").toStdString());
        PrompterSenha p;
        // nullopt stands for a cancelled prompt and differs from an empty entry, but both are
        // refused with the same message.
        p.entradas.enqueue(c.digitada);
        EXPECT_EQ(SenhaSupervisor(), c.aceita);
        EXPECT_EQ(p.perguntasEntrada, QStringList{"Insira senha superusuário"});
        EXPECT_EQ(p.titulos, QStringList{"Insira senha superusuário"});
        EXPECT_EQ(p.mascarados, QList<bool>{true});
        if (c.aceita) {
            EXPECT_TRUE(p.mensagens.isEmpty());
        } else {
            ASSERT_EQ(p.mensagens.size(), 1);
            EXPECT_EQ(p.mensagens[0].texto, "Senha incorreta, tente novamente");
            EXPECT_EQ(p.mensagens[0].titulo, "Atencão");
            EXPECT_EQ(p.mensagens[0].icone, Icone::Critico);
        }
    }
}

TEST_F(SenhaSupervisorTest, NothingStoredLetsNothingThrough) {
    for (const std::optional<QString>& d : {std::optional<QString>{}, std::optional<QString>{""}}) {
        PrompterSenha p;
        p.entradas.enqueue(d);
        EXPECT_FALSE(SenhaSupervisor());
        EXPECT_EQ(p.mensagens.size(), 1);
    }
}

TEST_F(SenhaSupervisorTest, AsksOnceEvenAfterAWrongEntry) {
    SenhaSuperv = HashSenha("pomba");
    PrompterSenha p;
    p.entradas.enqueue(QString("errada"));
    // The right answer stays queued after the first call: a retry inside SenhaSupervisor would
    // consume it and return true. The second call takes it and passes.
    p.entradas.enqueue(QString("pomba"));
    EXPECT_FALSE(SenhaSupervisor());
    EXPECT_EQ(p.perguntasEntrada.size(), 1);
    EXPECT_TRUE(SenhaSupervisor());
    EXPECT_EQ(p.perguntasEntrada.size(), 2);
}

}  // namespace
