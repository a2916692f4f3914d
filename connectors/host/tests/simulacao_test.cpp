// The host's admission under crowds in simulated time (simulacao/tarvos_simulacao.h): the
// simulator itself, and a short search over crowds that fails when a victim is shut out.
#include "tarvos_simulacao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tarvos_sim;

namespace {

Victim office(int colleagues, Ms headMs, int packets) {
    Victim v;
    v.name = "escritorio" + std::to_string(colleagues);
    v.colleagues = colleagues;
    v.headMs = headMs;
    v.packets = packets;
    return v;
}

Cell cellOf(long files, std::vector<Crowd> crowd, std::vector<Victim> victims, Ms ms = 12000) {
    Cell c;
    c.files = files;
    c.ms = ms;
    c.seed = 3;
    c.crowd = std::move(crowd);
    c.victims = std::move(victims);
    return c;
}

Crowd idle(double perSecond, Ms renewMs = 0) {
    Crowd c;
    c.addresses = 60000;
    c.perSecond = perSecond;
    c.renewMs = renewMs;
    return c;
}

}  // namespace

// What the simulator models around the unit, each a case that a broken model fails: with room
// every request is answered; a head slower than HEADERTIMEOUT never is; a crowd past the bound
// shuts a slow head out while one well within it does not; the drivers' check wants its answer
// within a second.
TEST(SimulacaoDoHost, ModelaOQueOLacoFazEmVoltaDaAdmissao) {
    struct Case {
        const char* name;
        Cell cell;
        bool allAnswered;
    };
    Victim slow = office(1, 11000, 2);
    Victim driver;
    driver.name = "drivers";
    driver.driver = true;
    const Case cases[] = {
        {"sem multidao", cellOf(256, {}, {office(5, 400, 3), driver}), true},
        {"cabecalho de 11 s: 408", cellOf(256, {}, {slow}, 26000), false},
        {"multidao tres vezes acima do limite", cellOf(256, {idle(300, 1900)}, {office(5, 1200, 4)}), false},
        {"multidao a um decimo do limite", cellOf(256, {idle(10)}, {office(5, 1200, 4), driver}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellResult r = simulate(c.cell);
        for (const VictimResult& v : r.victims) {
            EXPECT_GT(v.tried, 0) << v.name;
            if (c.allAnswered) EXPECT_EQ(v.answered, v.tried) << v.name;
        }
        if (!c.allAnswered) EXPECT_LT(r.victims[0].share(), 0.5) << summary(c.cell, r);
    }
}

// An office of two (heads of 0.19 s in 4 packets) sharing its address with a crowd that logs in
// there and sends whole requests of 0.8 s (3 packets 0.4 s apart), beside empty connections from an
// address of their own, at 64 files. Below the rate at which the crowd's heads there fill the
// address's room within half a second (its room less the office's heads, over half a second: some
// 40 a second) the office keeps its share, its address not counted as over its room; above it the
// crowd's heads are cut younger than that, the office's with them, and the address is over its room
// as the exception counts it.
TEST(SimulacaoDoHost, UmaMultidaoComLoginNoEnderecoDoEscritorioPagaComAsSuas) {
    struct Case {
        double perSecond;
        bool exempt;
    };
    for (const Case c : {Case{30, false}, Case{35, false}, Case{64, true}}) {
        SCOPED_TRACE(c.perSecond);
        Crowd there;
        there.where = Crowd::kVictim;
        there.perSecond = c.perSecond;
        there.bytes = 85;
        there.packets = 3;
        there.packetMs = 401;
        there.reset = true;
        there.loginAddresses = 1;
        there.spellings = 3;
        Crowd own;
        own.where = Crowd::kOwn;
        own.perSecond = 18;
        Victim browser = office(5, 0, 1);
        browser.delayMs = 250;
        browser.spreadMs = 0;
        const Cell cell = cellOf(64, {there, own}, {office(2, 193, 4), browser});
        const CellResult r = simulate(cell);
        EXPECT_EQ(r.victims[0].exempt, c.exempt) << summary(cell, r);
        if (!c.exempt) EXPECT_GE(r.victims[0].share(), 0.95) << summary(cell, r);
        EXPECT_TRUE(holds(r)) << summary(cell, r);
    }
}

// Unfinished heads of 41 bytes (their whole moment bought) held from 32 addresses, 160 at once and
// 600 new a second, at 256 files (past the bound: the flood tool's row), beside offices of 5 to
// 24: the crowd's addresses hold several each and have proven nothing, so one of them pays for
// holding several when the office ahead of them holds only what it proved (the cheapest of all
// went then, the offices' oldest heads: 4 of each office's tries answered).
TEST(SimulacaoDoHost, OsCabecalhosPresosDeUmaMultidaoPagamQuandoOEscritorioSoTemOQueProvou) {
    Cell cell;
    ASSERT_TRUE(parseCell("arquivos=256 ms=15000 semente=1 | multidao onde=0 enderecos=32 vez=0 porseg=600 bytes=41 "
                          "pacotes=1 entre=0 atraso=1 renova=0 reabre=1 primeiras=160 reset=0 logins=0 grafias=1 resta=0"
                          " | vitima nome=escritorio5-0,6s colegas=5 cabeca=600 pacotes=3 espalha=0"
                          " | vitima nome=escritorio5 colegas=5 cabeca=400 pacotes=3 espalha=0"
                          " | vitima nome=escritorio10 colegas=10 cabeca=400 pacotes=3 espalha=500"
                          " | vitima nome=escritorio16 colegas=16 cabeca=400 pacotes=3 espalha=500"
                          " | vitima nome=escritorio24-0,05 colegas=24 cabeca=400 pacotes=3 pausa=50 espalha=500",
                          &cell));
    const CellResult r = simulate(cell);
    for (const VictimResult& v : r.victims) EXPECT_GE(v.share(), 0.95) << summary(cell, r);
}

// An office's first heads beside a crowd from many addresses below the bound: its address has
// proven nothing yet and holds more than its share, so it was over its room and its heads went as
// they came (an office of 32 with 1.43-s heads beside 25-byte heads from 145 addresses, 53 a second
// at 256 files: 166 of 198 answered). It now has its first moment to prove what it holds.
TEST(SimulacaoDoHost, OsPrimeirosCabecalhosDeUmEscritorioNaoPagamAntesDeEleProvar) {
    Cell cell;
    ASSERT_TRUE(parseCell("arquivos=256 ms=12000 semente=16584260202927777627 | multidao onde=0 enderecos=145 vez=0 porseg=53.2"
                          "96346586476822 bytes=25 pacotes=2 entre=113 atraso=53 renova=7771 reabre=1 primeiras=0 reset=0 login"
                          "s=5 grafias=2 resta=205 | vitima nome=escritorio32 colegas=32 cabeca=1430 pacotes=2 atraso=0 pausa=1"
                          "00 espalha=500 drivers=0 local=0 novo=0 | vitima nome=navegador5 colegas=5 cabeca=0 pacotes=1 atraso"
                          "=250 pausa=100 espalha=0 drivers=0 local=0 novo=0 | vitima nome=um-pacote colegas=1 cabeca=0 pacotes"
                          "=1 atraso=0 pausa=100 espalha=500 drivers=0 local=0 novo=0 | vitima nome=drivers colegas=1 cabeca=40"
                          "0 pacotes=3 atraso=0 pausa=100 espalha=500 drivers=1 local=0 novo=0",
                          &cell));
    const CellResult r = simulate(cell);
    EXPECT_GE(r.victims[0].share(), 0.95) << summary(cell, r);
    EXPECT_LT(r.victims[0].longestMs, 5000) << summary(cell, r);
    EXPECT_TRUE(holds(r)) << summary(cell, r);
}

// Two browsers' thirteen requests at once at 64 files (MAXCONN's eight places), beside a crowd of
// two idle connections a second: one of them loses some whether or not a crowd is there, so the
// crowd is not what shuts it out, and the property holds; a victim that holds alone is never excused.
TEST(SimulacaoDoHost, UmaVitimaQueFalhaSemMultidaoNaoContaContraAMultidao) {
    Cell cell;
    ASSERT_TRUE(parseCell("arquivos=64 ms=12000 semente=7 | multidao onde=0 enderecos=60000 vez=0 porseg=2 bytes=0"
                          " | vitima nome=navegador colegas=8 cabeca=0 pacotes=1 atraso=206 pausa=100 espalha=0"
                          " | vitima nome=navegador5 colegas=5 cabeca=0 pacotes=1 atraso=250 pausa=100 espalha=0"
                          " | vitima nome=um-pacote colegas=1 cabeca=0 pacotes=1 atraso=0 pausa=100 espalha=500"
                          " | vitima nome=drivers colegas=1 cabeca=400 pacotes=3 drivers=1",
                          &cell));
    const CellResult r = simulate(cell);
    EXPECT_LT(r.victims[1].share(), 0.95) << summary(cell, r);
    EXPECT_GE(r.victims[1].alone, 0) << summary(cell, r);
    EXPECT_LT(r.victims[1].alone, 0.95) << summary(cell, r);
    EXPECT_TRUE(r.victims[1].exempt) << summary(cell, r);
    EXPECT_TRUE(holds(r)) << summary(cell, r);
    // A victim that holds alone is never excused.
    for (const VictimResult& v : r.victims)
        if (v.alone >= 0.95) EXPECT_FALSE(v.exempt) << v.name;
}

// A cell is its line: run again from it, it gives the same figures, as it does run twice.
TEST(SimulacaoDoHost, UmaCelulaEscritaERelidaDaOsMesmosNumeros) {
    for (uint64_t seed : {11u, 12u, 13u}) {
        const Cell cell = randomCell(seed, 256, 8000, 0.9);
        Cell again;
        ASSERT_TRUE(parseCell(describe(cell), &again)) << describe(cell);
        EXPECT_EQ(describe(again), describe(cell));
        const CellResult a = simulate(cell), b = simulate(again), c = simulate(cell);
        EXPECT_EQ(summary(cell, a), summary(again, b));
        EXPECT_EQ(summary(cell, a), summary(cell, c));
        EXPECT_EQ(a.cut, c.cut);
        EXPECT_EQ(a.opened, c.opened);
    }
    Cell none;
    EXPECT_FALSE(parseCell("arquivos=256 | vitima colegas=x", &none));
    EXPECT_FALSE(parseCell("arquivos=256 ms=9000", &none));
}

// Every crowd the search is given stays under the README's bound for its victims' heads.
TEST(SimulacaoDoHost, AsMultidoesDaBuscaFicamAbaixoDoLimite) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const Cell cell = randomCell(seed, seed % 2 ? 256 : 1024, 8000, 0.9);
        EXPECT_LE(crowdRate(cell), 0.9 * boundOf(cell) * 1.0001) << describe(cell);
        const Cell next = moved(cell, seed * 7, 0.9);
        EXPECT_LE(crowdRate(next), 0.9 * boundOf(next) * 1.0001) << describe(next);
    }
}

namespace {

// The host's unit, with what the simulated loop tells it of one address written down: when each
// connection came, when its first bytes were read, and when the unit named it to be cut.
struct Seen {
    std::string address;
    std::map<long long, Ms> came, firstBytes;
    std::vector<std::pair<Ms, long long>> cut;  // (when, id)
    std::vector<Ms> comes;
};

class Recording final : public Unit {
public:
    Recording(std::unique_ptr<Unit> unit, Seen* seen) : unit_(std::move(unit)), seen_(seen) {}
    void come(long long id, const std::string& address, Ms now) override {
        if (address == seen_->address) {
            seen_->came[id] = now;
            seen_->comes.push_back(now);
        }
        unit_->come(id, address, now);
    }
    void bytes(long long id, long long count, Ms now) override {
        if (seen_->came.count(id) && !seen_->firstBytes.count(id)) seen_->firstBytes[id] = now;
        unit_->bytes(id, count, now);
    }
    void answered(long long id, Ms now) override { unit_->answered(id, now); }
    void handedBack(long long id, const std::string& address, Ms now) override { unit_->handedBack(id, address, now); }
    void right(const std::string& address, uint64_t login, Ms now) override { unit_->right(address, login, now); }
    void gone(long long id) override { unit_->gone(id); }
    long long chosen(Ms now, const std::string& newcomer) override {
        const long long id = unit_->chosen(now, newcomer);
        if (seen_->came.count(id)) seen_->cut.push_back({now, id});
        return id;
    }
    long room(const std::string& address, Ms now) override { return unit_->room(address, now); }

private:
    std::unique_ptr<Unit> unit_;
    Seen* seen_;
};

}  // namespace

// A crowd's first packet comes when the crowd sends it, with the connect or some milliseconds
// after (the probe's crowds send theirs at their next turn); and a crowd sees the host's close of
// one of its connections at its next look at it, every 50 ms from its connect, and opens it again
// then: its connection at its own address, cut once past its moment beside idle connections from
// many addresses filling the budget, comes back on those looks.
TEST(SimulacaoDoHost, AMultidaoMandaQuandoMandaEVeOFechamentoNaProximaOlhada) {
    for (const Ms first : {0LL, 7LL}) {
        SCOPED_TRACE(first);
        Crowd own;
        own.where = Crowd::kOwn;
        own.bytes = 28;
        own.firstMs = first;
        own.perSecond = 0.1;
        own.renewMs = 10000;  // one connection, held until the host ends it
        own.reopen = 1000;    // and opened again as soon as it sees that
        Crowd fill = idle(300);
        fill.first = 400;
        const Cell cell = cellOf(256, {own, fill}, {office(5, 400, 3)}, 9000);
        Seen seen;
        seen.address = "127.0.0.60";
        simulate(cell, [&seen](long budget, uint64_t seed) -> std::unique_ptr<Unit> {
            return std::make_unique<Recording>(hostUnit(budget, seed), &seen);
        });
        ASSERT_GE(seen.came.size(), 3u);
        for (const auto& [id, at] : seen.came)
            if (seen.firstBytes.count(id)) EXPECT_EQ(seen.firstBytes.at(id) - at, first) << id;
        // Cut past its moment, then opened again at a look at the one cut.
        ASSERT_GE(seen.cut.size(), 2u);
        for (const auto& [when, id] : seen.cut) {
            const auto next = std::upper_bound(seen.comes.begin(), seen.comes.end(), when);
            if (next == seen.comes.end()) continue;
            EXPECT_EQ((*next - seen.came.at(id)) % 50, 0) << "came " << seen.came.at(id) << ", cut " << when;
            EXPECT_LE(*next - when, 50);
        }
    }
}
