#include "admissao.h"

#include <algorithm>
#include <iterator>

namespace {

// An address may hold this many of the loop's connections (a browser's parallel requests, an
// office's colleagues) however many addresses share the budget, but never more than an eighth of it.
constexpr long kHandful = 8;
// At the budget an unfinished head is judged by what it has cost its sender: each byte of it
// stands for this long held, so a head trickled a byte now and then (a few bytes a second) falls
// behind its age and goes before a user's slow head (a request line in its first packet).
constexpr long long kMsPerByte = 75;
// But bytes buy no more than this beyond the admission, what a user's whole head takes however
// slow its link: a head still unfinished past it is a crowd's, whatever it paid, and among those
// the oldest goes first. So no way of spending bytes outranks a user's head for longer. A
// connection with no bytes yet stands for as much: a client may connect before it has its request
// (a preconnected socket).
constexpr long long kMomentMs = 2000;
// While every connection is within its moment, a burst of newcomers with nothing sent gives way
// from the latest come, past this: a client connected before its request has this long to send it.
constexpr long long kGraceMs = 500;
// An address a login known right came from stands apart this long: a crowd that knows no login
// comes from none, an office or a browser holding several connections does.
constexpr long long kRightLatelyMs = 60000;
// Each login found right from an address lately gives it a handful more room, at most this many
// handfuls: room for an office's colleagues, never a pass for a crowd that shares the address or
// knows a login itself.
constexpr long kMostRightHandfuls = 3;
// The bytes that buy a head its whole moment.
constexpr long long kWholeMomentBytes = (kMomentMs + kMsPerByte - 1) / kMsPerByte;

}  // namespace

Admission::Admission(long budget, uint64_t seed) : budget_(budget), random_(seed) {}

// What a connection stands for, in ms: the later, the more it has paid for its place. A head, its
// admission and what its bytes have bought, at most its moment; an answered one, its answer.
long long Admission::worth(const Conn& c) {
    if (!c.head) return c.start;
    if (c.bytes == 0) return c.start + kMomentMs;
    return c.start + std::min(kMomentMs, kMsPerByte * std::min<long long>(c.bytes, 1 << 20));
}

Admission::Rank Admission::rankOf(const Conn& c, long long now, long long order) {
    const long long w = worth(c);
    return w > now ? Rank{true, w, order} : Rank{false, c.start, order};
}

// The connection an address over its room gives first: its first in order, but of heads that
// have bought their whole moment the latest come past its grace (what a crowd renews), the
// latest when none is: a user's head that has just come is not the next newcomer's.
long long Admission::firstOf(const std::map<Near, long long>& mine, long long now) {
    const auto first = mine.begin();
    if (!first->first.within || first->first.bytes != kWholeMomentBytes) return first->second;
    const auto past = mine.lower_bound(Near{true, kWholeMomentBytes, -(now - kGraceMs), LLONG_MIN});
    return past != mine.end() ? past->second : first->second;
}

Admission::Near Admission::nearOf(const Conn& c, const Rank& r) {
    if (!r.within) return Near{false, 0, r.at, r.order};
    // Bytes beyond those that buy the whole moment weigh no more: a crowd sending more than a
    // user's first packet goes by its age, as the user does, the latest come first.
    const long long bytes = std::min(c.bytes, kWholeMomentBytes);
    if (bytes == kWholeMomentBytes) return Near{true, bytes, -c.start, -r.order};
    return Near{true, bytes, bytes ? r.at : -r.order, r.order};
}

// A connection's place, from now on, in the orders of its address and of every address.
void Admission::enter(long long id, Conn& c, long long now) {
    leave(c);
    c.counted = true;
    c.placed = rankOf(c, now, c.head ? c.order : ++orders_);
    c.near = nearOf(c, c.placed);
    all_[c.placed] = id;
    auto& mine = of_[c.address];
    if (!mine.empty()) ranking_.erase({-static_cast<int>(mine.size()), mine.begin()->first, c.address});
    mine[c.near] = id;
    ranking_.insert({-static_cast<int>(mine.size()), mine.begin()->first, c.address});
    if (mine.size() >= 2) placeAmongSeveral(c);
    if (mine.size() == 2)
        placeAmongSeveral(conns_.at(mine.begin()->second == id ? mine.rbegin()->second : mine.begin()->second));
}

void Admission::leave(Conn& c) {
    if (!std::exchange(c.counted, false)) return;
    all_.erase(c.placed);
    auto& mine = of_[c.address];
    ranking_.erase({-static_cast<int>(mine.size()), mine.begin()->first, c.address});
    ofSeveral_.erase(c.several);
    mine.erase(c.near);
    if (mine.size() == 1) ofSeveral_.erase(conns_.at(mine.begin()->second).several);
    if (mine.empty()) of_.erase(c.address);
    else ranking_.insert({-static_cast<int>(mine.size()), mine.begin()->first, c.address});
}

// A handful: what an address may hold however many share the budget.
long Admission::handful() const { return std::min(kHandful, budget_ / kHandful); }

// The connections an address may hold before it gives its own first: the share, and a handful
// more for each login found right from it lately.
long Admission::roomOf(const std::string& address, long share) const {
    const auto it = rightAt_.find(address);
    const long logins = it == rightAt_.end() ? 0 : static_cast<long>(it->second.size());
    return share + handful() * std::min(logins, kMostRightHandfuls);
}

void Admission::placeAmongSeveral(Conn& c) {
    c.several = {rightLately(c.address), c.head && c.bytes == 0, c.placed};
    ofSeveral_.insert(c.several);
}

// Addresses whose last known login is older than kRightLatelyMs are forgotten, once a second.
void Admission::fadeRight(long long now) {
    if (now - rightSwept_ < 1000) return;
    rightSwept_ = now;
    for (auto it = rightAt_.begin(); it != rightAt_.end();) {
        std::erase_if(it->second, [now](const auto& login) { return login.second <= now - kRightLatelyMs; });
        it = it->second.empty() ? rightAt_.erase(it) : std::next(it);
    }
}

void Admission::come(long long id, const std::string& address, long long now) {
    Conn& c = conns_[id];
    c = Conn{};
    c.address = address;
    c.order = ++orders_;
    c.start = now;
    enter(id, c, now);
    heads_[c.order] = id;
    unbegun_.insert({c.start, c.order});
}

// Its first bytes end the moment a connection stands for before them, which may place it lower;
// later ones only raise what it stands for, seen when it comes up to be cut.
void Admission::bytes(long long id, long long count, long long now) {
    const auto it = conns_.find(id);
    if (it == conns_.end() || !it->second.head) return;
    Conn& c = it->second;
    const long long before = c.bytes;
    c.bytes = count;
    if (before == 0 && count > 0) {
        unbegun_.erase({c.start, c.order});
        enter(id, c, now);
    }
}

void Admission::answered(long long id, long long now) {
    const auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    if (c.head) {
        c.head = false;
        heads_.erase(c.order);
        unbegun_.erase({c.start, c.order});
    }
    c.start = now;
    enter(id, c, now);
}

void Admission::handedBack(long long id, const std::string& address, long long now) {
    Conn& c = conns_[id];
    c = Conn{};
    c.head = false;
    c.address = address;
    c.start = now;
    enter(id, c, now);
}

void Admission::right(const std::string& address, uint64_t login, long long now) {
    fadeRight(now);
    rightAt_[address][login] = now;
}

void Admission::gone(long long id) {
    const auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    if (c.head) {
        heads_.erase(c.order);
        unbegun_.erase({c.start, c.order});
    }
    leave(c);
    conns_.erase(it);
}

// The connections whose moment is over placed among those past it (a head's bytes since may
// have bought it a later one): none is left among the others with its moment over.
void Admission::settle(long long now) {
    const Rank within{true, LLONG_MIN, LLONG_MIN};
    for (auto it = all_.lower_bound(within); it != all_.end() && it->first.at <= now; it = all_.lower_bound(within)) {
        const long long id = it->second;
        enter(id, conns_.at(id), now);
    }
}

// By the orders of the README's first rule of admission: over its room, past its moment, holding
// several, the burst, the cheapest; an address that pays gives what firstOf names. A head named is
// placed again first when what it bought since moved it.
long long Admission::chosen(long long now) {
    fadeRight(now);
    while (!all_.empty()) {
        settle(now);
        const long addresses = static_cast<long>(of_.size());
        const long share = std::max(budget_ / addresses, handful());
        long long id = -1;
        for (auto it = ranking_.begin(); it != ranking_.end() && -it->minus > share; ++it)
            if (-it->minus > roomOf(it->address, share)) {
                id = firstOf(of_.at(it->address), now);
                break;
            }
        // Every connection within its moment (a crowd opening them faster than moments end),
        // most of them held by addresses holding several: the cheapest of those goes, so that a
        // crowd spread a few heads to an address pays before the users alone at theirs; first
        // those of addresses no known login came from lately (an office or a browser holding
        // several logs in, a crowd knows no login), those with bytes before those with none yet
        // (a browser's preconnected sockets). Else, the cheapest with no bytes yet (a burst of
        // newcomers): the latest come with no bytes goes, past its grace, so that a client that
        // connected before it had its request keeps its moment; with none past it, the latest.
        if (id < 0) {
            Rank victim = all_.begin()->first;
            if (victim.within && 2 * static_cast<long>(ofSeveral_.size()) > budget_) {
                const auto& [right, bare, rank] = *ofSeveral_.begin();
                const long long first = all_.at(rank);
                // Placed before a known login came from its address (or before the last faded).
                if (right != rightLately(conns_.at(first).address)) {
                    enter(first, conns_.at(first), now);
                    continue;
                }
                // That address pays, with what it gives first of its own.
                victim = conns_.at(firstOf(of_.at(conns_.at(first).address), now)).placed;
            } else if (victim.within && conns_.at(all_.at(victim)).head && !unbegun_.empty()) {
                // The cheapest a head that has bought its whole moment (a user's, nearest its
                // end): an empty one alone at an address that never logged in goes before it.
                const long long first = all_.at(victim);
                Conn& cheapest = conns_.at(first);
                // Bytes since it was placed may have moved it: placed again first, so that what
                // it bought is weighed as the others' are.
                if (rankOf(cheapest, now, cheapest.order) != victim) {
                    enter(first, cheapest, now);
                    continue;
                }
                if (cheapest.bytes == 0) victim = conns_.at(heads_.at(burstVictim(now))).placed;
                else if (worth(cheapest) == cheapest.start + kMomentMs)
                    if (const long long order = emptyAlone(now)) victim = conns_.at(heads_.at(order)).placed;
            }
            id = all_.at(victim);
        }
        Conn& c = conns_.at(id);
        if (c.head) {
            // What it stands for now: bytes since it was placed may move it among its address's.
            const Rank fresh = rankOf(c, now, c.order);
            if (c.placed != fresh || c.near != nearOf(c, fresh)) {
                enter(id, c, now);
                continue;
            }
        }
        return id;
    }
    return -1;
}

// Of the heads with no bytes yet, the one a burst of newcomers takes: the latest come past its
// grace, else the latest; of those, first one alone at its address that no known login came from
// lately (a burst comes a connection to an address; a browser's preconnected sockets, an office's
// or a shared address's users come several to an address that logs in). Its order.
long long Admission::burstVictim(long long now) const {
    if (const long long order = emptyAlone(now)) return order;
    const auto young = unbegun_.lower_bound({now - kGraceMs, LLONG_MIN});
    return (young != unbegun_.begin() ? std::prev(young) : std::prev(unbegun_.end()))->second;
}

// The latest come of the heads with no bytes alone at an address no known login came from
// lately, past its grace first; 0 when none is among the latest looked at.
long long Admission::emptyAlone(long long now) const {
    constexpr int kLook = 16;  // looked at from the latest back, at most, past the grace and within it
    const auto young = unbegun_.lower_bound({now - kGraceMs, LLONG_MIN});
    auto alone = [this](auto first, auto last) -> long long {
        for (int looked = 0; last != first && looked < kLook; ++looked) {
            --last;
            const std::string& address = conns_.at(heads_.at(last->second)).address;
            if (of_.at(address).size() == 1 && !rightLately(address)) return last->second;
        }
        return 0;
    };
    if (const long long order = alone(unbegun_.begin(), young)) return order;
    return alone(young, unbegun_.end());
}
