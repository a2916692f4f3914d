// The host's admission at its descriptor budget, apart from sockets: which connection is cut so
// that a newcomer has room, decided from what the loop has told it and the clock it is given.
// The same events in the same order, with the same clock and seed, name the same connections.
// The rules are the README's first rule of how the host admits a request: its promises, and the
// orders (overItsRoom, holdingSeveral, burst, addressGives) that give them.
//
// The loop tells it of every connection it holds (a head being read, or an answered one read a
// last time), of the bytes each head holds, of the logins found right and of every connection
// gone; when it must make room it asks `chosen`, reads that head once more (a head that came
// whole is answered, not cut, one whose bytes moved its place is asked about again) and cuts it.
#pragma once

#include <climits>
#include <compare>
#include <cstdint>
#include <deque>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // A request from `address` was found right at `now` (its login, by a key of its header): it
    // counts to the address's proof, whatever the spelling; the key is not weighed.
    void right(const std::string& address, uint64_t login, long long now);
    // Closed, cut, or handed to a thread of its own: no longer the loop's.
    void gone(long long id);

    // The connection to cut for a newcomer at `now`, from `newcomer` when its address is known; -1
    // when the loop holds none it may cut.
    long long chosen(long long now, const std::string& newcomer = {});

    bool holds(long long id) const { return conns_.count(id) != 0; }
    size_t size() const { return conns_.size(); }
    long budget() const { return budget_; }

    // What an address has proven, for tests and the simulator: the most right requests answered
    // from it within one moment in the last minute (0 when none lately), and its room now.
    long proven(const std::string& address, long long now);
    long room(const std::string& address, long long now);

private:
    // Those past their moment first, by admission (an answered connection by its answer), then
    // the others by what they stand for; then a head's admission order or an answered one's turn.
    struct Rank {
        bool within;     // within its moment; else past it
        long long at;    // within: what it stands for; past: its admission, or its answer
        long long order;
        auto operator<=>(const Rank&) const = default;
    };
    struct Conn {
        bool head = true;  // its head still coming; else answered, its last reads
        std::string address;
        long long order = 0;  // a head's admission order
        long long start = 0;  // when admitted (a head) or answered
        long long bytes = 0;  // of the head
        Rank placed{false, 0, 0};  // as when last placed: bytes since are weighed when it comes up
        bool placedIn = false;
    };
    // An address: what it holds, and the right requests answered from it lately.
    struct Address {
        std::map<Rank, long long> ranked;                     // its connections, as in all_
        std::set<std::pair<long long, long long>> empty;      // its heads with no bytes: (admitted, id)
        // Its connections by admission (an answered one handed back by when it came back), each
        // found by its rank: the one to draw is named by its place among them.
        __gnu_pbds::tree<std::pair<long long, long long>, __gnu_pbds::null_type, std::less<>, __gnu_pbds::rb_tree_tag,
                         __gnu_pbds::tree_order_statistics_node_update>
            pool;
        std::deque<std::pair<long long, long>> answers;       // (second, right requests answered in it)
        long extra = 0;  // what its proof adds to its share, as last weighed
        long long since = 0;  // when it came to hold any, since it last held none
        std::tuple<long, Rank, std::string> key;      // as placed in ranking_
        std::tuple<long, Rank, std::string> overKey;  // as placed in overRoom_
        bool inRanking = false;
    };

    static long long worth(const Conn& c);
    static Rank rankOf(const Conn& c, long long now, long long order);
    void place(long long id, Conn& c, long long now);
    void unplace(long long id, Conn& c);
    void join(long long id, Conn& c);
    void part(long long id, Conn& c);
    void rekey(const std::string& name, Address& a);
    void forget(const std::string& name);
    Address& addressOf(const std::string& name);
    long handful() const;
    long extra(const std::string& name, long long now);
    long share() const;
    bool rightLately(const std::string& address) const;
    void fadeAnswers(long long now);
    void settle(long long now);
    // The orders, each named as the README names it.
    long long overItsRoom(long long now);
    long long holdingSeveral(long long now);
    long long burst(long long now, const Rank& cheapest);
    long long addressGives(const std::string& name, long long now, bool withinRoom = false);
    long long pastOrEmpty(const std::string& name, long long now);
    bool withinItsProvenRoom(const std::string& name, long long now);
    bool yetToProve(const std::string& name, long long now) const;
    long long burstVictim(long long now) const;
    long long emptyAlone(long long now, bool pastGraceOnly = false) const;

    long budget_;
    std::mt19937_64 random_;
    std::unordered_map<long long, Conn> conns_;
    std::map<long long, long long> heads_;  // by admission order
    std::map<Rank, long long> all_;         // every connection, the cheapest first
    std::unordered_map<std::string, Address> addresses_;
    // The addresses holding any: (minus what each holds beyond its proof, its cheapest), the most first.
    std::set<std::tuple<long, Rank, std::string>> ranking_;
    // The same, by what each holds beyond its room less the share (its proof, and a handful once it
    // has proven anything): what the over-room order compares, the most first.
    std::set<std::tuple<long, Rank, std::string>> overRoom_;
    long holding_ = 0;     // addresses holding any connection
    long several_ = 0;     // connections of addresses holding several
    std::set<std::string> proving_;  // addresses with right requests answered lately
    // Addresses that held none lately: (since, when they came to hold none), and in that order.
    std::unordered_map<std::string, std::pair<long long, long long>> emptied_;
    std::deque<std::pair<long long, std::string>> emptiedOrder_;
    long long swept_ = LLONG_MIN;
    std::set<std::pair<long long, long long>> unbegun_;  // heads with no bytes yet: (admitted, order)
    long long orders_ = 0;
    long long now_ = LLONG_MIN;  // the latest moment told
    std::string newcomer_;       // the address of the newcomer room is made for, when known
};
