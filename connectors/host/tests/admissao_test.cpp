// The admission apart from sockets: which connection it names for a newcomer at the budget, from
// the events the loop tells it and the clock.
#include "admissao.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr long long kInicio = 1000000;

// The loop's events on a clock of its own: heads with their bytes, answered connections, right
// requests answered; `corta` names a connection as the loop would cut it and takes it away.
class Laco {
public:
    explicit Laco(long orcamento, uint64_t semente = 1) : adm_(orcamento, semente) {}

    long long cabeca(const std::string& endereco, long long bytes = 0) {
        const long long id = ++ids_;
        adm_.come(id, endereco, agora_);
        if (bytes) adm_.bytes(id, bytes, agora_);
        de_[id] = endereco;
        return id;
    }
    void bytes(long long id, long long n) { adm_.bytes(id, n, agora_); }
    void respondida(long long id) { adm_.answered(id, agora_); }
    // Right requests answered from the address, `spellings` logins of it in turn.
    void certos(const std::string& endereco, int vezes, int grafias = 1) {
        for (int i = 0; i < vezes; ++i) adm_.right(endereco, static_cast<uint64_t>(1 + i % grafias), agora_);
    }
    void fecha(long long id) {
        adm_.gone(id);
        de_.erase(id);
    }
    // For a newcomer from `novo` when given.
    long long corta(const std::string& novo = {}) {
        const long long id = adm_.chosen(agora_, novo);
        if (id >= 0) fecha(id);
        return id;
    }
    void anda(long long ms) { agora_ += ms; }
    // The address has held a connection for a moment, so it has had its time to prove what it holds:
    // from now on it is over its room as soon as it holds more (one within its first moment is not).
    void envelhece(const std::string& endereco) {
        const long long id = cabeca(endereco);
        anda(2000);
        adm_.bytes(id, 0, agora_);
        fecha(id);
    }
    long long agora() const { return agora_; }
    Admission& adm() { return adm_; }

private:
    Admission adm_;
    long long agora_ = kInicio;
    long long ids_ = 0;
    std::map<long long, std::string> de_;
};

// A head that has bought its whole moment (its first packet, a request line).
constexpr long long kMomento = 28;

// The budget filled by a crowd of heads alone at their addresses, `bytes` each.
std::vector<long long> enche(Laco& l, int quantas, long long bytes = 1, const std::string& rede = "10.1.") {
    std::vector<long long> ids;
    for (int i = 0; i < quantas; ++i) ids.push_back(l.cabeca(rede + std::to_string(i / 250) + "." + std::to_string(i % 250), bytes));
    return ids;
}

}  // namespace

// An address's room grows with the right requests answered from it within one moment lately, never
// with the spellings of a login, and at most by a quarter of the budget: an office holding as many
// heads as it proved (and a handful) keeps them all beside a crowd of heads from many addresses; one
// holding more pays with its own; three spellings answered once each give room for three, not three
// handfuls. The case's last column: how many of the office's heads go in the crowd's next 20 cuts.
TEST(Admissao, AnAddressRoomIsWhatItProvedAHandfulAndItsShareCappedNeverItsSpellings) {
    constexpr long kOrcamento = 128;  // a handful of 8, a cap of 32
    struct Caso {
        const char* nome;
        int certos;        // right requests answered from the office within one moment
        int grafias;       // the spellings of its login among them
        long long entreMs; // between the first half of them and the second
        int cabecas;       // the office's heads
        int vaoDoEscritorio;
    };
    const std::vector<Caso> casos = {
        {"an office of 24 that proved 24", 24, 1, 0, 24, 0},
        {"an office of 32 that proved its 32 over two seconds", 32, 1, 900, 32, 0},
        {"proved 24 in two halves far apart: 12", 24, 1, 3000, 30, 2},
        {"three spellings answered once each: room for three", 3, 3, 0, 24, 5},
        {"proved 100, room capped at a quarter of the budget", 100, 1, 0, 52, 4},
        {"proved nothing: the share alone", 0, 1, 0, 12, 4},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Laco l(kOrcamento);
        l.envelhece("10.0.0.9");
        l.certos("10.0.0.9", caso.certos / 2, caso.grafias);
        l.anda(caso.entreMs);
        l.certos("10.0.0.9", caso.certos - caso.certos / 2, caso.grafias);
        std::set<long long> escritorio;
        for (int i = 0; i < caso.cabecas; ++i) escritorio.insert(l.cabeca("10.0.0.9", kMomento));
        l.anda(10);
        enche(l, static_cast<int>(kOrcamento) - caso.cabecas);
        int foram = 0;
        for (int i = 0; i < 20; ++i) {
            l.anda(5);
            foram += static_cast<int>(escritorio.erase(l.corta()));
            l.cabeca("10.2.0." + std::to_string(i), 1);
        }
        EXPECT_EQ(foram, caso.vaoDoEscritorio);
    }
}

// A proof fades a minute after its answers: the office's room is the share again.
TEST(Admissao, AProofFadesAMinuteAfterItsAnswers) {
    for (const long long depois : {59000LL, 61500LL}) {
        SCOPED_TRACE(depois);
        Laco l(128);
        l.certos("10.0.0.9", 20);
        l.anda(depois - 2000);
        l.envelhece("10.0.0.9");
        std::set<long long> escritorio;
        for (int i = 0; i < 20; ++i) escritorio.insert(l.cabeca("10.0.0.9", kMomento));
        enche(l, 108);
        int foram = 0;
        for (int i = 0; i < 10; ++i) {
            l.anda(5);
            foram += static_cast<int>(escritorio.erase(l.corta()));
            l.cabeca("10.2.0." + std::to_string(i), 1);
        }
        EXPECT_EQ(foram > 0, depois > 60000);
    }
}

// Within an address over its room that has proven something, of heads that bought their whole
// moment, the one that goes is drawn: the oldest of a few drawn at random once it is past its grace,
// so neither the oldest (a slow head, the one nearest its end) nor any other is always the one
// whatever the seed, and never the one just come while older ones are there; with none past its
// grace (a crowd renewing faster than that), the latest come. Then its empty ones first, the latest
// come, but never one just come (a user's whose first packet is on its way), neither for an empty
// one nor as the latest come.
TEST(Admissao, AnAddressOverItsRoomGivesNoHeadAlwaysNorTheOneJustCome) {
    std::map<int, int> vezes;
    for (uint64_t semente = 1; semente <= 40; ++semente) {
        SCOPED_TRACE(semente);
        Laco l(64, semente);
        l.certos("10.0.0.5", 1);  // its room: the share, a handful and one
        std::vector<long long> endereco;
        for (int i = 0; i < 24; ++i) {
            endereco.push_back(l.cabeca("10.0.0.5", kMomento));
            l.anda(60);
        }
        enche(l, 40);
        const long long cortada = l.corta();
        const auto it = std::find(endereco.begin(), endereco.end(), cortada);
        ASSERT_NE(it, endereco.end());
        ++vezes[static_cast<int>(it - endereco.begin())];
    }
    EXPECT_GE(vezes.size(), 3u);
    EXPECT_LT(vezes[0], 40);
    EXPECT_EQ(vezes.count(23), 0u);
    // Every head younger than its grace: the latest come goes.
    Laco rapida(64);
    rapida.envelhece("10.0.0.5");
    std::vector<long long> jovens;
    for (int i = 0; i < 12; ++i) {
        jovens.push_back(rapida.cabeca("10.0.0.5", kMomento));
        rapida.anda(30);
    }
    enche(rapida, 52);
    EXPECT_EQ(rapida.corta(), jovens.back());
    // The empty ones: the latest come first, but one just come (its first packet on its way) after an older one.
    Laco l(64);
    l.envelhece("10.0.0.5");
    l.cabeca("10.0.0.5", kMomento);
    const long long vaziaVelha = l.cabeca("10.0.0.5");
    l.anda(300);
    const long long vaziaNova = l.cabeca("10.0.0.5");
    l.anda(300);
    const long long acabouDeVir = l.cabeca("10.0.0.5");
    for (int i = 0; i < 12; ++i) l.cabeca("10.0.0.5", kMomento);
    enche(l, 48);
    EXPECT_EQ(l.corta(), vaziaNova);
    EXPECT_EQ(l.corta(), vaziaVelha);
    for (int i = 0; i < 8; ++i) EXPECT_NE(l.corta(), acabouDeVir) << i;
}

// An address that has proven nothing yet (no right request answered from it lately) holding more than
// its share, an office larger than it, gives its latest come whatever the seed, of heads that bought
// their moment: its oldest come whole and prove what it holds. Cutting its oldest (drawn past their
// grace), its colleagues asking again at once, would leave it nothing answered ever to prove.
TEST(Admissao, AnAddressThatProvedNothingGivesItsLatestComeSoItsOldestComeWhole) {
    for (uint64_t semente = 1; semente <= 20; ++semente) {
        SCOPED_TRACE(semente);
        Laco l(64, semente);
        l.envelhece("10.0.0.5");
        std::vector<long long> escritorio;
        for (int i = 0; i < 12; ++i) {
            escritorio.push_back(l.cabeca("10.0.0.5", kMomento));
            l.anda(60);
        }
        enche(l, 52, kMomento);
        // Its share is 8: the four latest go, one a newcomer, the oldest eight stay.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(l.corta(), escritorio[static_cast<size_t>(11 - i)]) << i;
            l.cabeca("10.2.0." + std::to_string(i), kMomento);
        }
        if (::testing::Test::HasFailure()) break;
    }
}

// An office's first heads: an address that has proven nothing and came to hold any within its last
// moment has had no time to prove what it holds, so it is not over its room yet while it holds no
// more than what its heads would prove (its share, a handful and a quarter of the budget): beside
// older heads from many addresses, the oldest of those goes, none of the office's. Once it has held
// any for a moment it pays as before, and so does one holding more than that; an address that held
// none only a moment ago (a crowd whose connections were all cut) keeps its age, one that held none
// for longer comes anew. The case's last column: how many of its heads go in the next four cuts.
TEST(Admissao, AnAddressInItsFirstMomentIsNotOverItsRoomUntilItCouldHaveProvenWhatItHolds) {
    struct Caso {
        const char* nome;
        long long antesMs;  // -1: new; else it held one until this long before its heads came
        int cabecas;
        int vao;
    };
    const std::vector<Caso> casos = {
        {"its first moment: the office of 12 keeps them", -1, 12, 0},
        {"held one for a moment, gone just before: 12 pay", 0, 12, 4},
        {"held one for a moment, gone 1.5 s before: 12 pay", 1500, 12, 4},
        {"held one, gone 2.5 s before: anew", 2500, 12, 0},
        {"its first moment, beyond what it could prove: 40 pay", -1, 40, 4},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Laco l(64);
        if (caso.antesMs >= 0) {
            l.envelhece("10.0.0.5");
            l.anda(caso.antesMs);
        }
        enche(l, 64 - caso.cabecas, kMomento);
        l.anda(50);
        std::set<long long> escritorio;
        for (int i = 0; i < caso.cabecas; ++i) escritorio.insert(l.cabeca("10.0.0.5", kMomento));
        int foram = 0;
        for (int i = 0; i < 4; ++i) {
            l.anda(5);
            foram += static_cast<int>(escritorio.erase(l.corta()));
            l.cabeca("10.2.0." + std::to_string(i), kMomento);
        }
        EXPECT_EQ(foram, caso.vao);
    }
}

// Over its room is what the address holds beyond its share, its proof and the handful it has once it
// proved anything: an address that proved one and holds 21 gives after one that
// proved nothing and holds 19 (beyond the share of 8: 4 and 11), though it holds more beyond its proof alone.
TEST(Admissao, OverItsRoomTheAddressFurthestBeyondItsRoomPaysFirst) {
    Laco l(128);
    l.envelhece("10.0.0.9");
    l.certos("10.0.0.8", 1);
    std::set<long long> provou, nada;
    for (int i = 0; i < 21; ++i) provou.insert(l.cabeca("10.0.0.8", kMomento));
    for (int i = 0; i < 19; ++i) nada.insert(l.cabeca("10.0.0.9", kMomento));
    enche(l, 88, kMomento);
    // The unproven one gives until it holds as much beyond its room as the other (21 less its
    // handful and proof: 12): seven.
    for (int i = 0; i < 7; ++i) {
        l.anda(5);
        EXPECT_EQ(nada.erase(l.corta()), 1u) << i;
        l.cabeca("10.2.0." + std::to_string(i), kMomento);
    }
    EXPECT_EQ(provou.size(), 21u);
}

// A browser's first visit: its preconnected sockets come in one instant from an address nothing was
// answered from yet, beside a budget held by heads that bought their whole moment from addresses
// holding one each. Taken one by one, each is alone at its address until the next comes: for the
// next it is not an idle crowd's empty one, so the crowd's oldest head goes, not a socket. An empty
// one alone at its address still goes before those heads for a newcomer from elsewhere.
TEST(Admissao, ABrowsersSocketsComingInOneInstantDoNotTakeEachOthersRoom) {
    Laco l(32);
    const std::vector<long long> multidao = enche(l, 32, kMomento);
    l.anda(300);
    std::set<long long> navegador;
    for (int i = 0; i < 5; ++i) {
        const long long cortada = l.corta("10.0.0.7");
        EXPECT_EQ(navegador.count(cortada), 0u) << i;
        EXPECT_EQ(cortada, multidao[static_cast<size_t>(i)]) << i;
        navegador.insert(l.cabeca("10.0.0.7"));
    }
    l.corta("10.3.0.2");
    const long long ociosa = l.cabeca("10.3.0.1");
    EXPECT_EQ(l.corta("10.3.0.2"), ociosa);
}

// A budget held by empty connections alone at addresses no login came from, renewed (some past their
// grace, none past their moment), and a user's head whose first packet (17 bytes) bought less than
// the moment an empty one stands for: a newcomer takes an empty one past its grace, not the head;
// with only young empty ones (a client's whose request is on its way), the head, the cheapest.
TEST(Admissao, AnEmptyConnectionAloneElsewherePastItsGraceGoesBeforeAHeadStillBuyingItsMoment) {
    for (const bool velhas : {true, false}) {
        SCOPED_TRACE(velhas);
        Laco l(64);
        const std::vector<long long> ociosas = enche(l, 32, 0);
        l.anda(velhas ? 600 : 100);
        enche(l, 31, 0, "10.5.");
        l.anda(50);
        const long long usuario = l.cabeca("10.0.0.5", 17);
        l.anda(10);
        const long long cortada = l.corta("10.2.0.1");
        if (velhas) EXPECT_NE(std::find(ociosas.begin(), ociosas.end(), cortada), ociosas.end());
        else EXPECT_EQ(cortada, usuario);
    }
}

// Addresses holding several within their rooms hold most of the budget, beside empty connections
// alone at addresses no login came from, past their grace: those go before the address holding most
// beyond its proof gives one of its heads (a user's there, older than half a second, among a crowd's).
TEST(Admissao, HoldingSeveralAnAddressPaysAfterAnEmptyOneAloneElsewherePastItsGrace) {
    for (uint64_t semente = 1; semente <= 20; ++semente) {
        SCOPED_TRACE(semente);
        Laco l(64, semente);
        std::set<long long> enderecos;
        for (int a = 0; a < 4; ++a) {
            l.certos("10.0.0." + std::to_string(a), 1);
            for (int i = 0; i < 9; ++i) enderecos.insert(l.cabeca("10.0.0." + std::to_string(a), kMomento));
        }
        const std::vector<long long> ociosas = enche(l, 28, 0);
        l.anda(600);
        const long long cortada = l.corta();
        EXPECT_EQ(enderecos.count(cortada), 0u);
        EXPECT_NE(std::find(ociosas.begin(), ociosas.end(), cortada), ociosas.end());
        if (::testing::Test::HasFailure()) break;
    }
}

// An address over its room, a crowd there renewing heads of 28 bytes (their whole moment bought)
// every 100 ms beside a user's head older than half a second (a slow link: the oldest there), the
// rest of the budget held from other addresses. What is past its moment elsewhere (an answered
// connection, a head held too long) goes before the address pays, and so does an empty connection
// alone at an address no login came from, past its grace; whatever the seed, the user's head is not
// the one. When the rest bought their moment too and are within it, the address pays.
TEST(Admissao, AnAddressOverItsRoomPaysAfterWhatIsPastItsMomentOrIdleElsewhere) {
    constexpr long kOrcamento = 64;
    constexpr long long kRespondida = -1;
    struct Caso {
        const char* nome;
        long long idadeDoResto;  // ms the rest of the budget has been held when the cut comes
        long long bytesDoResto;  // or kRespondida: answered, its last reads
        bool cortaOResto;        // else the cut falls at the crowd's address
    };
    const std::vector<Caso> casos = {
        {"answered elsewhere: past their moment", 2600, kRespondida, true},
        {"empty connections elsewhere past their moment", 2600, 0, true},
        {"empty connections elsewhere within their moment, past their grace", 1200, 0, true},
        {"heads elsewhere that bought their moment, within it", 1200, kMomento, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (uint64_t semente = 1; semente <= 40; ++semente) {
            SCOPED_TRACE(semente);
            Laco l(kOrcamento, semente);
            l.envelhece("10.0.0.5");
            std::set<long long> resto;
            for (int i = 0; i < 51; ++i) {
                const long long id = l.cabeca("10.1.0." + std::to_string(i), std::max(0LL, caso.bytesDoResto));
                if (caso.bytesDoResto == kRespondida) l.respondida(id);
                resto.insert(id);
            }
            l.anda(caso.idadeDoResto - 600);
            const long long usuario = l.cabeca("10.0.0.5", kMomento);
            std::set<long long> endereco = {usuario};
            std::vector<long long> multidao;
            for (int i = 0; i < 12; ++i) multidao.push_back(l.cabeca("10.0.0.5", kMomento));
            for (int volta = 0; volta < 6; ++volta) {
                l.anda(100);
                for (long long& id : multidao) {
                    l.fecha(id);
                    id = l.cabeca("10.0.0.5", kMomento);
                }
            }
            endereco.insert(multidao.begin(), multidao.end());
            const long long cortada = l.corta();
            EXPECT_EQ(resto.count(cortada), caso.cortaOResto ? 1u : 0u);
            EXPECT_EQ(endereco.count(cortada), caso.cortaOResto ? 0u : 1u);
            if (::testing::Test::HasFailure()) break;
        }
    }
}

// Addresses holding several within their rooms hold most of the budget: the address holding the most
// beyond what it has proven pays, not the cheapest connection of all. A crowd that logged in once from
// each of its addresses, holding its room at each with empty connections, loses its own; an office
// that proved its five heads keeps them, and so does a browser that proved its three.
TEST(Admissao, HoldingSeveralThePayingAddressIsTheOneHoldingMostBeyondItsProof) {
    Laco l(64);
    for (int a = 0; a < 6; ++a) l.certos("10.3.0." + std::to_string(a), 1);
    l.certos("10.0.0.9", 5);
    l.certos("10.0.0.8", 3);
    std::set<long long> usuarios;
    for (int i = 0; i < 5; ++i) usuarios.insert(l.cabeca("10.0.0.9", kMomento));
    for (int i = 0; i < 3; ++i) usuarios.insert(l.cabeca("10.0.0.8", kMomento));
    l.anda(20);
    std::set<long long> multidao;
    for (int a = 0; a < 6; ++a)
        for (int i = 0; i < 9; ++i) multidao.insert(l.cabeca("10.3.0." + std::to_string(a)));
    enche(l, 2, kMomento);
    for (int i = 0; i < 30; ++i) {
        l.anda(20);
        const long long cortada = l.corta();
        EXPECT_EQ(usuarios.count(cortada), 0u) << i;
        if (multidao.erase(cortada)) l.cabeca("10.3.0." + std::to_string(i % 6));
        else l.cabeca("10.4.0." + std::to_string(i), kMomento);
    }
}

// Addresses holding several hold most of the budget, and the one holding most beyond its proof is
// within its room: a crowd there that logged in, its heads of 28 bytes cut as they pass half a
// second, all younger now, and a user's head just come, the latest. It gives nothing of those: the
// next address holding several gives its empty ones, and when that one holds only young heads too,
// the cheapest of all goes (a head elsewhere, the oldest). Over its room (a smaller proof), it
// gives its latest come: the user's.
TEST(Admissao, HoldingSeveralAnAddressWithinItsProvenRoomGivesNotItsLatestCome) {
    enum Vai { kVaziaDoOutro, kMaisBarata, kUsuario };
    struct Caso {
        const char* nome;
        int provou;         // right requests answered from the crowd's address (its room: 8, 8 and these)
        bool outroVazias;   // the other address holding several: empty connections, else young heads
        Vai vai;
    };
    const std::vector<Caso> casos = {
        {"within its room, empty connections at the next address", 16, true, kVaziaDoOutro},
        {"within its room, young heads at the next address too", 16, false, kMaisBarata},
        {"over its room: its latest come", 8, true, kUsuario},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (uint64_t semente = 1; semente <= 20; ++semente) {
            SCOPED_TRACE(semente);
            Laco l(64, semente);
            l.envelhece("10.0.0.6");
            l.certos("10.0.0.5", caso.provou);
            const std::vector<long long> resto = enche(l, 26, kMomento);
            std::set<long long> outro;
            if (caso.outroVazias) {
                for (int i = 0; i < 8; ++i) outro.insert(l.cabeca("10.0.0.6"));
            }
            l.anda(600);
            if (!caso.outroVazias) {
                l.certos("10.0.0.6", 1);
                for (int i = 0; i < 8; ++i) outro.insert(l.cabeca("10.0.0.6", kMomento));
            }
            for (int i = 0; i < 29; ++i) {
                l.cabeca("10.0.0.5", kMomento);
                l.anda(14);
            }
            const long long usuario = l.cabeca("10.0.0.5", kMomento);
            l.anda(5);
            const long long cortada = l.corta();
            switch (caso.vai) {
            case kVaziaDoOutro: EXPECT_EQ(outro.count(cortada), 1u); break;
            case kMaisBarata: EXPECT_EQ(cortada, resto.front()); break;
            case kUsuario: EXPECT_EQ(cortada, usuario); break;
            }
            if (::testing::Test::HasFailure()) break;
        }
    }
}

// The same events, clock and seed name the same connections; the loop holding nothing names none.
TEST(Admissao, TheSameEventsNameTheSameConnections) {
    auto corre = [](uint64_t semente) {
        Laco l(32, semente);
        std::vector<long long> cortadas;
        for (int i = 0; i < 200; ++i) {
            l.anda(7);
            if (i >= 32) cortadas.push_back(l.corta());
            l.cabeca(i % 3 ? "10.0.0.5" : "10.1.0." + std::to_string(i), i % 5 ? kMomento : 0);
        }
        return cortadas;
    };
    EXPECT_EQ(corre(3), corre(3));
    Laco vazio(32);
    EXPECT_EQ(vazio.corta(), -1);
}
