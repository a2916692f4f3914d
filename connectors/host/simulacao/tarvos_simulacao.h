// The host's admission under crowds, in simulated time: simulated connections driven through the
// host's own admission unit on a simulated clock, no sockets, with what the loop does around it
// modelled (heads given 408 at HEADERTIMEOUT, a whole head answered and its connection read a last
// time for up to 2 s, a right login's answer and its places, a new login's check), and a search
// over crowds for the one that serves a victim worst.
//
// A cell is one budget of open files, one crowd (one or two parts) and its victims; it runs the
// crowd from 0 and the victims from its first second on, as tarvos_inundacao's matrix does. Every
// choice comes from the cell's seed: the same cell gives the same figures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvos_sim {

using Ms = long long;

// What the simulator asks of the admission: the loop's side of it, as the loop tells it.
class Unit {
public:
    virtual ~Unit() = default;
    virtual void come(long long id, const std::string& address, Ms now) = 0;
    virtual void bytes(long long id, long long count, Ms now) = 0;
    virtual void answered(long long id, Ms now) = 0;
    virtual void handedBack(long long id, const std::string& address, Ms now) = 0;
    virtual void right(const std::string& address, uint64_t login, Ms now) = 0;
    virtual void gone(long long id) = 0;
    // The connection to cut for a newcomer from `newcomer`; -1 when none may be cut.
    virtual long long chosen(Ms now, const std::string& newcomer) = 0;
    // What an address may hold before it gives its own first (its room).
    virtual long room(const std::string& address, Ms now) = 0;
};
// The host's own unit for a budget and a seed (tarvos_simulacao_admissao.cpp).
std::unique_ptr<Unit> hostUnit(long budget, uint64_t seed);
using UnitMaker = std::function<std::unique_ptr<Unit>(long budget, uint64_t seed)>;

// One part of a crowd.
struct Crowd {
    enum Where { kMany, kOwn, kVictim };
    Where where = kMany;  // many addresses; one of its own; the first victims' addresses
    int addresses = 1;    // kMany: how many, each connection from the next in turn; kVictim: of the first victims
    Ms turnMs = 0;        // kMany: all from one address this long, then the next (0: the next each time)
    double perSecond = 100;  // connections opened a second
    int bytes = 0;           // each sends this many bytes of a head (a whole head at its size)
    int packets = 1;         // in this many packets
    Ms packetMs = 0;         // this far apart
    Ms firstMs = 0;          // the first this long after its connect (a crowd's own loop sends it at its next turn)
    // Each closed by the crowd at this age and opened again at once, as is one the host ends, its
    // opens within `reopen` times its rate (0: opened at its rate, each held until the host ends it).
    Ms renewMs = 0;
    double reopen = 1;
    int first = 0;           // held until the host ends them: this many, opened at once and again when ended
    bool reset = false;      // closed with a reset, else with a FIN
    int loginAddresses = 0;  // the one account logged in from this many of its addresses (re-logged every 20 s)
    int spellings = 1;       // in this many spellings of the header, each a login
    Ms lingerMs = 0;         // an answered connection is closed by the crowd this long after its answer
};

// A victim: colleagues at one address with the one account's login kept, each asking again after
// each answer.
struct Victim {
    std::string name;
    int colleagues = 1;
    Ms headMs = 400;     // from the first packet to the last
    int packets = 3;
    Ms delayMs = 0;      // from the connect to the first packet (a preconnected socket)
    Ms pauseMs = 100;    // after each answer
    Ms spreadMs = 500;   // their first requests spread over this long (0: at once)
    bool driver = false; // the drivers' check from 127.0.0.1, once a second, answered within a second
    bool local = false;  // at 127.0.0.1
    Ms freshLoginMs = 0; // logs in anew (a header not seen) this often
    Ms u() const { return delayMs + headMs; }
};

struct Cell {
    long files = 1024;
    Ms ms = 15000;
    uint64_t seed = 1;
    std::vector<Crowd> crowd;
    std::vector<Victim> victims;
};

struct VictimResult {
    std::string name;
    long tried = 0, answered = 0;
    Ms longestMs = 0;  // the longest a colleague went without an answer
    // Shares its address with a crowd that holds it over its room: the README's one exception.
    bool exempt = false;
    double overRoom = 0;  // of the tenths of a second its address was held over its room
    // The property fails for it with no crowd at all (the users' own requests beyond MAXCONN's
    // places at the budget): no crowd shuts it out. -1 when not looked at.
    double alone = -1;
    double share() const { return tried ? static_cast<double>(answered) / tried : 1; }
};
struct CellResult {
    std::vector<VictimResult> victims;
    long long opened = 0, cut = 0, refused = 0;
    double worstShare = 1;  // of the victims the properties hold for
    Ms longestMs = 0;
    // Lower is worse: the worst share, less a point for each 10 s without an answer.
    double score() const { return worstShare - static_cast<double>(longestMs) / 1000000.0; }
};

// The host's figures for a budget of open files (as the host computes them).
long budgetOf(long files);
// The README's bound: connections a second a crowd must open to shut out the cell's victims, the
// budget less the victims' own sockets over the longest victim's head time.
double boundOf(const Cell& cell);
double crowdRate(const Cell& cell);

// A crowd sharing a user's address takes nothing from that user while the address holds no more
// than its room (README); the one exception, a crowd holding it over its room, is taken to hold
// when the address was over its room this often.
constexpr double kOverRoomExempts = 0.05;
// The rate of the crowd's connections at victim v's address.
double sharedRate(const Cell& cell, int v);

CellResult simulate(const Cell& cell, const UnitMaker& unit = hostUnit);

// The properties: every victim not exempt gets at least 95 % answered and never waits 5 s.
bool holds(const CellResult& r);

// A cell as one line, and back.
std::string describe(const Cell& cell);
bool parseCell(const std::string& text, Cell* cell);
std::string summary(const Cell& cell, const CellResult& r);

struct SearchOptions {
    std::vector<long> files{64, 256, 1024, 4096};
    int randomCells = 40;
    int moves = 40;
    Ms ms = 15000;
    double boundShare = 0.9;  // crowds kept to this share of the bound
};
struct Found {
    Cell cell;
    CellResult result;
};
struct SearchResult {
    std::vector<Found> worst;     // the worst cell of each budget
    std::vector<Found> failures;  // every cell a property failed in
    int cells = 0;
};
// Random crowds, then small moves on the worst one's parameters, at each budget; `log` gets a line
// per cell when given.
SearchResult search(uint64_t seed, const SearchOptions& options, const UnitMaker& unit = hostUnit,
                    const std::function<void(const std::string&)>& log = {});

// A random cell and a small move of one, within the bound.
Cell randomCell(uint64_t seed, long files, Ms ms, double boundShare);
Cell moved(const Cell& cell, uint64_t seed, double boundShare);

}  // namespace tarvos_sim
