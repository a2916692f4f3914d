// The host's admission at its descriptor budget, apart from sockets: which connection is cut so
// that a newcomer has room, decided from what the loop has told it and the clock it is given.
// The same events in the same order, with the same clock and seed, name the same connections.
// The rules are the README's first rule of how the host admits a request.
//
// The loop tells it of every connection it holds (a head being read, or an answered one read a
// last time), of the bytes each head holds, of the logins found right and of every connection
// gone; when it must make room it asks `chosen`, reads that head once more (a head that came
// whole is answered, not cut, one whose bytes moved its place is asked about again) and cuts it.
#pragma once

#include <climits>
#include <compare>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

class Admission {
public:
    // `budget`: the connections the host holds at once (those with a thread included).
    explicit Admission(long budget, uint64_t seed = 1);

    // A head was admitted from `address` (its connection taken) at `now`, in ms.
    void come(long long id, const std::string& address, long long now);
    // The head holds `count` bytes now (what came in all, not what came last).
    void bytes(long long id, long long count, long long now);
    // Answered at `now` (a refusal, a 408, or the answer of its thread): from now on only read a
    // last time. A connection handed back by its thread comes back so, `address` given.
    void answered(long long id, long long now);
    void handedBack(long long id, const std::string& address, long long now);
    // A login (by a key of its header) was found right from `address` at `now`: a request of it
    // is answered right.
    void right(const std::string& address, uint64_t login, long long now);
    // Closed, cut, or handed to a thread of its own: no longer the loop's.
    void gone(long long id);

    // The connection to cut for a newcomer at `now`; -1 when the loop holds none it may cut.
    long long chosen(long long now);

    bool holds(long long id) const { return conns_.count(id) != 0; }
    size_t size() const { return conns_.size(); }
    long budget() const { return budget_; }

private:
    // Those past their moment first, by admission (an answered connection by its answer), then
    // the others by what they stand for; then a head's admission order or an answered one's turn.
    struct Rank {
        bool within;     // within its moment; else past it
        long long at;    // within: what it stands for; past: its admission, or its answer
        long long order;
        auto operator<=>(const Rank&) const = default;
    };
    // Within an address: those past their moment first, as in Rank; then the one with the fewest
    // bytes up to those that buy the whole moment, of those the one that bought least, of those
    // with none the latest come, of those with the whole moment the latest come (firstOf takes the
    // latest past its grace): what a crowd sharing the address renews goes first.
    struct Near {
        bool within;
        long long bytes;  // up to those that buy the whole moment
        long long key;    // what it bought; minus its order (none) or minus its admission (the whole moment)
        long long order;
        auto operator<=>(const Near&) const = default;
    };
    // An address's connections among the others: the one holding the most first (minus their count).
    struct Holding {
        int minus;
        Near first;  // what it gives first
        std::string address;
        auto operator<=>(const Holding&) const = default;
    };
    // Among those of addresses holding several: of addresses no known login came from lately first,
    // with bytes first, the cheapest first.
    struct Several {
        bool right;
        bool bare;
        Rank rank;
        auto operator<=>(const Several&) const = default;
    };
    struct Conn {
        bool head = true;  // its head still coming; else answered, its last reads
        std::string address;
        long long order = 0;  // a head's admission order
        long long start = 0;  // when admitted (a head) or answered
        long long bytes = 0;  // of the head
        // Its places, as when last placed: a head's bytes since raise what it stands for without
        // moving it; it is placed again when it comes up to be cut, or its moment is over.
        Rank placed{false, 0, 0};
        bool counted = false;
        Several several{};
        Near near{false, 0, 0, 0};
    };

    static long long worth(const Conn& c);
    static Rank rankOf(const Conn& c, long long now, long long order);
    static long long firstOf(const std::map<Near, long long>& mine, long long now);
    static Near nearOf(const Conn& c, const Rank& r);
    void enter(long long id, Conn& c, long long now);
    void leave(Conn& c);
    bool rightLately(const std::string& address) const { return rightAt_.count(address) != 0; }
    long handful() const;
    long roomOf(const std::string& address, long share) const;
    void placeAmongSeveral(Conn& c);
    void fadeRight(long long now);
    void settle(long long now);
    long long burstVictim(long long now) const;
    long long emptyAlone(long long now) const;

    long budget_;
    std::mt19937_64 random_;
    std::unordered_map<long long, Conn> conns_;
    std::map<long long, long long> heads_;  // by admission order
    std::map<Rank, long long> all_;                          // every connection, the cheapest first
    std::map<std::string, std::map<Near, long long>> of_;    // each address's, the first to go first
    std::set<Holding> ranking_;                              // the addresses, the one holding the most first
    std::set<Several> ofSeveral_;                            // those of addresses holding several
    // Addresses a known login came from lately: each login (by its key), when it last came.
    std::unordered_map<std::string, std::unordered_map<uint64_t, long long>> rightAt_;
    long long rightSwept_ = LLONG_MIN;
    std::set<std::pair<long long, long long>> unbegun_;  // heads with no bytes yet: (admitted, order)
    long long orders_ = 0;
};
