// tarvos_busca: the host's admission under crowds in simulated time (tarvos_simulacao.h).
//
//   tarvos_busca [--semente N] [--arquivos 64,256,1024,4096] [--aleatorias N] [--passos N] [--ms MS]
//                [--limite FRACAO] [-v]
//       the search: at each budget of open files N random crowds, then N small moves on the worst
//       one's parameters; prints each budget's worst cell and every cell a property failed in, each
//       as a line that --celula runs again.
//   tarvos_busca --celula 'LINHA'
//       runs that one cell and prints what each victim got.
//   tarvos_busca --casos [--arquivos ...]
//       the crowds measured with tarvos_inundacao, beside their victims.
//   tarvos_busca --matriz [--arquivos N] [-v]
//       tarvos_inundacao's matrix rows 1 to 5, 13, 17 to 19, 21 and 22 with every user of the probe, at N files
//       (1,024 unless one is given), in the probe's columns.
#include "tarvos_simulacao.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

using namespace tarvos_sim;

namespace {

std::vector<long> list(const char* text) {
    std::vector<long> out;
    for (const char* p = text; *p;) {
        out.push_back(std::atol(p));
        p += std::strcspn(p, ",");
        p += std::strspn(p, ",");
    }
    return out;
}

Victim office(const char* name, int colleagues, Ms headMs, int packets, Ms pauseMs) {
    Victim v;
    v.name = name;
    v.colleagues = colleagues;
    v.headMs = headMs;
    v.packets = packets;
    v.pauseMs = pauseMs;
    return v;
}

// The cells tarvos_inundacao measures: its crowds, each beside its victims.
std::vector<std::pair<std::string, Cell>> cases(long files, Ms seconds) {
    std::vector<std::pair<std::string, Cell>> out;
    const double scale = static_cast<double>(budgetOf(files)) / budgetOf(1024);
    Victim driver;
    driver.name = "drivers";
    driver.driver = true;
    // Offices behind one address, heads in three packets 200 ms apart, beside an ordinary crowd
    // (idle connections from a new address each, held until the host ends them).
    for (int n : {16, 20, 24, 32}) {
        Cell c;
        c.files = files;
        c.ms = seconds;
        Crowd ordinary;
        ordinary.addresses = 60000;
        ordinary.perSecond = files <= 256 ? 100 : files >= 4096 ? 600 : 150;
        ordinary.first = static_cast<int>(budgetOf(files) * 5 / 4);
        c.crowd = {ordinary};
        c.victims = {office(("escritorio" + std::to_string(n)).c_str(), n, 400, 3, 50), driver};
        out.emplace_back("ordinaria, escritorio de " + std::to_string(n), c);
    }
    // 28-byte connections at the office's address renewed every 100 or 450 ms, beside idle ones
    // from elsewhere; the office's heads in three packets 300 ms apart.
    for (auto [each, renew] : {std::pair{12, 100}, {12, 450}, {8, 100}, {16, 100}}) {
        Cell c;
        c.files = files;
        c.ms = seconds;
        Crowd there;
        there.where = Crowd::kVictim;
        there.bytes = 28;
        there.firstMs = 1;  // sent at the probe's next turn
        there.renewMs = renew;
        there.perSecond = each * 1000.0 / renew;
        there.reset = true;
        there.reopen = 100;  // one the host ends comes back at once, whatever the rate
        Crowd fill;
        fill.addresses = 60000;
        fill.perSecond = std::min(300L, budgetOf(files));
        fill.first = static_cast<int>(budgetOf(files) * 5 / 4);
        c.crowd = {there, fill};
        c.victims = {office("escritorio5", 5, 600, 3, 100), driver};
        out.emplace_back(std::to_string(each) + " de 28 bytes no endereco, renovadas a " + std::to_string(renew) + " ms", c);
    }
    // Zero-byte connections closed by the crowd at 1.8 s, a quarter of the bound, from 48
    // addresses (in proportion) each logged in once; offices of five beside it.
    for (bool logins : {true, false}) {
        Cell c;
        c.files = files;
        c.ms = seconds;
        Crowd crowd;
        crowd.addresses = files <= 256 ? 16 : files >= 4096 ? 150 : 48;
        crowd.perSecond = 601 * scale;
        crowd.renewMs = 1800;
        crowd.reset = true;
        crowd.loginAddresses = logins ? crowd.addresses : 0;
        c.crowd = {crowd};
        Victim browser;
        browser.name = "navegador3";
        browser.colleagues = 3;
        browser.headMs = 0;
        browser.packets = 1;
        browser.delayMs = 250;
        browser.spreadMs = 0;
        c.victims = {office("escritorio5", 5, 400, 3, 100), office("escritorio5b", 5, 400, 3, 100), browser, driver};
        out.emplace_back(std::string("sem bytes a 1,8 s de ") + std::to_string(crowd.addresses) + " enderecos" +
                             (logins ? " com login" : " sem login"),
                         c);
    }
    return out;
}

// tarvos_inundacao's matrix, its rows 1 to 5, 13, 17 to 19, 21 and 22: every user of the probe beside the
// crowd, in the probe's column order (the users the crowd of rows 17 to 19 shares first here,
// columns 22 to 25 of those measured at the budget).
struct MatrixColumn {
    int column;
    Victim victim;
};
std::vector<MatrixColumn> allMatrixVictims();
// The columns the probe measures at a budget: the offices of 16 and 20 asking at 0.05 s and the users
// of columns 23 and 24 only at 1,024 files, the office of 32 not at 256.
std::vector<MatrixColumn> matrixVictims(long files) {
    std::vector<MatrixColumn> out;
    for (const MatrixColumn& c : allMatrixVictims()) {
        if (files != 1024 && (c.column == 18 || c.column == 19 || c.column == 23 || c.column == 24)) continue;
        if (files <= 256 && c.column == 21) continue;
        out.push_back(c);
    }
    return out;
}
std::vector<MatrixColumn> allMatrixVictims() {
    auto v = [](const char* name, int colleagues, Ms head, int packets, Ms delay, Ms pause, Ms spread) {
        Victim w;
        w.name = name;
        w.colleagues = colleagues;
        w.headMs = head;
        w.packets = packets;
        w.delayMs = delay;
        w.pauseMs = pause;
        w.spreadMs = spread;
        return w;
    };
    Victim fresh = v("escritorio5-0,6s-login-novo", 5, 600, 3, 0, 100, 0);
    fresh.freshLoginMs = 5000;
    Victim local = v("127.0.0.1", 1, 0, 1, 0, 100, 0);
    local.local = true;
    Victim driver;
    driver.name = "drivers";
    driver.driver = true;
    return {{22, v("escritorio5-0,6s", 5, 600, 3, 0, 100, 0)},
            {23, v("sozinho-0,6s", 1, 600, 3, 0, 100, 0)},
            {24, fresh},
            {25, v("escritorio5-0,4s-multidao", 5, 400, 3, 0, 100, 0)},
            {1, v("escritorio5", 5, 400, 3, 0, 100, 0)},
            {2, v("sozinho", 1, 400, 3, 0, 100, 0)},
            {3, v("2-pacotes-300ms", 1, 300, 2, 0, 100, 0)},
            {4, v("3-pacotes-50ms", 1, 100, 3, 0, 100, 0)},
            {5, v("pedido-0,2s", 1, 0, 1, 200, 100, 0)},
            {6, v("pedido-0,3s", 1, 0, 1, 300, 100, 0)},
            {7, v("3-antecipadas", 3, 0, 1, 250, 100, 0)},
            {8, v("1840-bytes", 1, 200, 2, 0, 100, 0)},
            {9, v("um-pacote", 1, 0, 1, 0, 100, 0)},
            {10, local},
            {11, driver},
            {12, v("escritorio5b", 5, 400, 3, 0, 100, 0)},
            {13, v("sozinho-b", 1, 400, 3, 0, 100, 0)},
            {14, v("1840-bytes-b", 1, 200, 2, 0, 100, 0)},
            {15, v("escritorio10", 10, 400, 3, 0, 100, 500)},
            {16, v("escritorio12", 12, 400, 3, 0, 100, 500)},
            {17, v("escritorio16", 16, 400, 3, 0, 100, 500)},
            {18, v("escritorio16-0,05", 16, 400, 3, 0, 50, 500)},
            {19, v("escritorio20-0,05", 20, 400, 3, 0, 50, 500)},
            {20, v("escritorio24-0,05", 24, 400, 3, 0, 50, 500)},
            {21, v("escritorio32-0,05", 32, 400, 3, 0, 50, 500)},
            {26, v("cinco-juntos", 5, 400, 3, 0, 100, 0)}};
}

std::vector<std::pair<int, Cell>> matrixRows(long files, Ms ms) {
    const long budget = budgetOf(files);
    std::vector<Victim> victims;
    int sharing = 0;
    for (const MatrixColumn& c : matrixVictims(files)) {
        victims.push_back(c.victim);
        sharing += c.column >= 22 && c.column <= 25;
    }
    std::vector<std::pair<int, Cell>> rows;
    auto cell = [&](std::vector<Crowd> crowd) {
        Cell c;
        c.files = files;
        c.ms = ms;
        c.crowd = std::move(crowd);
        c.victims = victims;
        return c;
    };
    Crowd ordinary;
    ordinary.addresses = 60000;
    ordinary.perSecond = std::max(100L, 150 * files / 1024);
    ordinary.first = static_cast<int>(budget * 5 / 4);
    // Rows 1 to 5: unfinished heads, a quarter more than the host holds, from a fifth as many
    // addresses, each opened with a few bytes and given more at each tick, or with 419 bytes and
    // then nothing, held until the host ends them and opened again at up to 600 a second. Bytes
    // beyond 41 (past what buys a whole moment, short of a whole head) weigh nothing more here.
    for (auto [row, upFront, tickMs, perTick] : {std::tuple{1, 1, 150, 1}, {2, 1, 50, 1}, {3, 2, 50, 2}, {4, 5, 50, 5}, {5, 41, 0, 0}}) {
        Crowd heads;
        heads.first = static_cast<int>(budget * 5 / 4);
        heads.addresses = std::max(1, heads.first / 5);
        heads.perSecond = 600;
        heads.bytes = 41;
        heads.packets = tickMs > 0 ? 1 + (41 - upFront + perTick - 1) / perTick : 1;
        heads.packetMs = tickMs;
        heads.firstMs = 1;  // sent at the probe's next turn
        rows.emplace_back(row, cell({heads}));
    }
    rows.emplace_back(13, cell({ordinary}));
    for (auto [row, each, renew] : {std::tuple{17, 12, 100}, {18, 12, 450}, {19, 8, 100}}) {
        Crowd there;
        there.where = Crowd::kVictim;
        there.addresses = sharing;
        there.bytes = 28;
        there.firstMs = 1;  // sent at the probe's next turn, as its other crowds' bytes are
        there.renewMs = renew;
        there.perSecond = sharing * each * 1000.0 / renew;
        there.reopen = 100;  // the probe opens one the host ends again at once, whatever its rate
        Crowd fill;
        fill.addresses = 60000;
        fill.perSecond = static_cast<double>(std::min(300L, budget));
        fill.first = static_cast<int>(budget * 5 / 4);
        rows.emplace_back(row, cell({there, fill}));
    }
    for (auto [row, logins] : {std::pair{21, true}, {22, false}}) {
        Crowd crowd;
        crowd.addresses = files <= 256 ? 16 : files >= 4096 ? 150 : 48;
        crowd.perSecond = 601.0 * static_cast<double>(files) / 1024;
        crowd.renewMs = 1800;
        crowd.reset = true;
        crowd.loginAddresses = logins ? crowd.addresses : 0;
        rows.emplace_back(row, cell({crowd}));
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    SearchOptions options;
    bool verbose = false, casesOnly = false, matrixOnly = false;
    std::string one;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--semente" && value) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--arquivos" && value) options.files = list(argv[++i]);
        else if (a == "--aleatorias" && value) options.randomCells = std::atoi(argv[++i]);
        else if (a == "--passos" && value) options.moves = std::atoi(argv[++i]);
        else if (a == "--ms" && value) options.ms = std::atoll(argv[++i]);
        else if (a == "--limite" && value) options.boundShare = std::atof(argv[++i]);
        else if (a == "--celula" && value) one = argv[++i];
        else if (a == "--casos") casesOnly = true;
        else if (a == "--matriz") matrixOnly = true;
        else if (a == "-v") verbose = true;
        else {
            std::fprintf(stderr, "tarvos_busca: opcao desconhecida: '%s'.\n", a.c_str());
            return 2;
        }
    }
    if (!one.empty()) {
        Cell cell;
        if (!parseCell(one, &cell)) {
            std::fprintf(stderr, "tarvos_busca: celula invalida: '%s'.\n", one.c_str());
            return 2;
        }
        const CellResult r = simulate(cell);
        std::printf("%s\n  abertas %lld, cortadas %lld, recusadas %lld\n", summary(cell, r).c_str(), r.opened, r.cut, r.refused);
        return holds(r) ? 0 : 1;
    }
    if (matrixOnly) {
        const long files = options.files.size() == 1 ? options.files[0] : 1024;
        const std::vector<MatrixColumn> columns = matrixVictims(files);
        std::printf("| linha |");
        for (int col = 1; col <= 26; ++col) std::printf(" %d |", col);
        std::printf("\n");
        for (const auto& [row, cell] : matrixRows(files, options.ms)) {
            const CellResult r = simulate(cell);
            std::vector<std::string> text(27, "-");
            for (size_t i = 0; i < columns.size(); ++i)
                text[static_cast<size_t>(columns[i].column)] =
                    std::to_string(r.victims[i].answered) + " of " + std::to_string(r.victims[i].tried);
            std::printf("| %d (%.0f/s) |", row, static_cast<double>(r.opened) * 1000.0 / static_cast<double>(cell.ms));
            for (int col = 1; col <= 26; ++col) std::printf(" %s |", text[static_cast<size_t>(col)].c_str());
            std::printf("\n");
            if (verbose) std::printf("    %s\n", describe(cell).c_str());
        }
        return 0;
    }
    if (casesOnly) {
        for (const long files : options.files)
            for (const auto& [name, cell] : cases(files, options.ms)) {
                const CellResult r = simulate(cell);
                std::printf("%s: %s\n", name.c_str(), summary(cell, r).c_str());
                if (verbose) std::printf("    %s\n", describe(cell).c_str());
            }
        return 0;
    }
    std::printf("semente %llu\n", static_cast<unsigned long long>(seed));
    const SearchResult s = search(seed, options, hostUnit, [verbose](const std::string& line) {
        if (verbose) std::printf("%s\n", line.c_str());
    });
    std::printf("%d celulas; a pior de cada orcamento:\n", s.cells);
    for (const Found& f : s.worst) std::printf("  %s\n    %s\n", summary(f.cell, f.result).c_str(), describe(f.cell).c_str());
    std::printf("%zu falham uma propriedade\n", s.failures.size());
    for (const Found& f : s.failures) std::printf("  %s\n    %s\n", summary(f.cell, f.result).c_str(), describe(f.cell).c_str());
    return s.failures.empty() ? 0 : 1;
}
