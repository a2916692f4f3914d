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
// The right requests answered from an address are remembered this long: its proof.
constexpr long long kRightLatelyMs = 60000;
// An address's proof is the most right requests answered from it within one moment (two of these
// seconds): every head it holds whole within its moment is answered within one, so an office of
// any size proves at least as many as it holds heads at once.
constexpr long long kProofSecondMs = 1000;
// Heads drawn at random within an address that pays, of those that bought their whole moment.
constexpr int kDrawn = 16;
// An empty connection this young may be a user's whose first packet is on its way.
constexpr long long kFirstPacketMs = 100;
// Addresses holding several looked at, the most beyond their proof first, for one that has what a
// crowd's would be to give.
constexpr int kAddressesLooked = 16;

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

// A handful: what an address may hold however many share the budget.
long Admission::handful() const { return std::min(kHandful, budget_ / kHandful); }

// The budget over the addresses holding any, at least a handful.
long Admission::share() const { return std::max(budget_ / std::max(holding_, 1L), handful()); }

bool Admission::rightLately(const std::string& address) const { return proving_.count(address) != 0; }

long Admission::proven(const std::string& address, long long now) {
    const auto it = addresses_.find(address);
    if (it == addresses_.end()) return 0;
    auto& answers = it->second.answers;
    while (!answers.empty() && answers.front().first * kProofSecondMs <= now - kRightLatelyMs) answers.pop_front();
    long most = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
        long two = answers[i].second;
        if (i > 0 && answers[i - 1].first == answers[i].first - 1) two += answers[i - 1].second;
        most = std::max(most, two);
    }
    return most;
}

// What an address has proven, as its room counts it: the right requests answered from it within
// one moment, at most a quarter of the budget (a crowd that knows the login proves no more).
long Admission::extra(const std::string& name, long long now) { return std::min(proven(name, now), budget_ / 4); }

// Its share, and once it has proven anything lately a handful and what it proved.
long Admission::room(const std::string& address, long long now) {
    const long p = extra(address, now);
    return share() + (p > 0 ? handful() + p : 0);
}

// The address's place among the others: by what it holds beyond what it has proven (and, for the
// over-room order, beyond the handful it has once it proved anything), the most first; of those
// holding as much beyond it, the one holding the cheapest connection first.
void Admission::rekey(const std::string& name, Address& a) {
    if (a.inRanking) {
        ranking_.erase(a.key);
        overRoom_.erase(a.overKey);
    }
    a.inRanking = !a.ranked.empty();
    if (!a.inRanking) return;
    const long beyond = static_cast<long>(a.pool.size()) - a.extra;
    a.key = {-beyond, a.ranked.begin()->first, name};
    ranking_.insert(a.key);
    a.overKey = {-(beyond - (a.extra > 0 ? handful() : 0)), a.ranked.begin()->first, name};
    overRoom_.insert(a.overKey);
}

Admission::Address& Admission::addressOf(const std::string& name) {
    return addresses_[name];
}

void Admission::forget(const std::string& name) {
    const auto it = addresses_.find(name);
    if (it != addresses_.end() && it->second.pool.empty() && it->second.answers.empty()) {
        proving_.erase(name);
        addresses_.erase(it);
    }
}

// A connection's place, from now on, in the orders of its address and of every address.
void Admission::place(long long id, Conn& c, long long now) {
    unplace(id, c);
    c.placedIn = true;
    c.placed = rankOf(c, now, c.head ? c.order : ++orders_);
    all_[c.placed] = id;
    Address& a = addresses_.at(c.address);
    a.ranked[c.placed] = id;
    if (c.head && c.bytes == 0) a.empty.insert({c.start, id});
    rekey(c.address, a);
}

void Admission::unplace(long long id, Conn& c) {
    if (!std::exchange(c.placedIn, false)) return;
    all_.erase(c.placed);
    Address& a = addresses_.at(c.address);
    a.ranked.erase(c.placed);
    a.empty.erase({c.start, id});
    rekey(c.address, a);
}

// Among its address's connections, and so among those the address holds.
void Admission::join(long long id, Conn& c) {
    Address& a = addressOf(c.address);
    if (a.pool.empty()) {
        ++holding_;
        const auto was = emptied_.find(c.address);
        a.since = was != emptied_.end() && c.start - was->second.second < kMomentMs ? was->second.first : c.start;
    }
    a.pool.insert({c.order, id});
    if (a.pool.size() == 2) several_ += 2;
    else if (a.pool.size() > 2) ++several_;
}

void Admission::part(long long id, Conn& c) {
    const std::string name = c.address;
    Address& a = addresses_.at(name);
    a.pool.erase({c.order, id});
    if (a.pool.size() == 1) several_ -= 2;
    else if (a.pool.size() > 1) --several_;
    if (a.pool.empty()) {
        --holding_;
        emptied_[name] = {a.since, now_};
        emptiedOrder_.push_back({now_, name});
        while (emptiedOrder_.front().first < now_ - kMomentMs) {
            const auto it = emptied_.find(emptiedOrder_.front().second);
            if (it != emptied_.end() && it->second.second == emptiedOrder_.front().first) emptied_.erase(it);
            emptiedOrder_.pop_front();
        }
    }
    rekey(name, a);
    forget(name);
}

// Proofs older than a minute fade, looked at once a second.
void Admission::fadeAnswers(long long now) {
    if (swept_ != LLONG_MIN && now - swept_ < kProofSecondMs) return;
    swept_ = now;
    const std::vector<std::string> names(proving_.begin(), proving_.end());
    for (const std::string& name : names) {
        Address& a = addresses_.at(name);
        a.extra = extra(name, now);
        rekey(name, a);
        if (a.answers.empty()) {
            proving_.erase(name);
            forget(name);
        }
    }
}

void Admission::come(long long id, const std::string& address, long long now) {
    now_ = std::max(now_, now);
    Conn& c = conns_[id];
    c = Conn{};
    c.address = address;
    c.order = ++orders_;
    c.start = now;
    join(id, c);
    place(id, c, now);
    heads_[c.order] = id;
    unbegun_.insert({c.start, c.order});
}

// Its first bytes end the moment a connection stands for before them, which may place it lower;
// later ones only raise what it stands for, weighed when it comes up to be cut.
void Admission::bytes(long long id, long long count, long long now) {
    now_ = std::max(now_, now);
    const auto it = conns_.find(id);
    if (it == conns_.end() || !it->second.head) return;
    Conn& c = it->second;
    const long long before = c.bytes;
    if (before == 0 && count > 0) {
        unplace(id, c);
        unbegun_.erase({c.start, c.order});
        c.bytes = count;
        place(id, c, now);
    } else {
        c.bytes = count;
    }
}

void Admission::answered(long long id, long long now) {
    now_ = std::max(now_, now);
    const auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    unplace(id, c);
    if (c.head) {
        c.head = false;
        heads_.erase(c.order);
        unbegun_.erase({c.start, c.order});
    }
    c.start = now;
    place(id, c, now);
}

void Admission::handedBack(long long id, const std::string& address, long long now) {
    now_ = std::max(now_, now);
    Conn& c = conns_[id];
    c = Conn{};
    c.head = false;
    c.address = address;
    c.order = ++orders_;
    c.start = now;
    join(id, c);
    place(id, c, now);
}

// Counted in the second it came: an address's proof is what it was answered, never how many
// spellings of a login it sent.
void Admission::right(const std::string& address, uint64_t, long long now) {
    now_ = std::max(now_, now);
    fadeAnswers(now);
    Address& a = addressOf(address);
    const long long second = now / kProofSecondMs;
    if (!a.answers.empty() && a.answers.back().first == second) ++a.answers.back().second;
    else a.answers.push_back({second, 1});
    proving_.insert(address);
    a.extra = extra(address, now);
    rekey(address, a);
}

void Admission::gone(long long id) {
    const auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    unplace(id, c);
    if (c.head) {
        heads_.erase(c.order);
        unbegun_.erase({c.start, c.order});
    }
    part(id, c);
    conns_.erase(it);
}

// The connections whose moment is over placed among those past it (a head's bytes since may
// have bought it a later one): none is left among the others with its moment over.
void Admission::settle(long long now) {
    const Rank within{true, LLONG_MIN, LLONG_MIN};
    for (auto it = all_.lower_bound(within); it != all_.end() && it->first.at <= now; it = all_.lower_bound(within)) {
        const long long id = it->second;
        place(id, conns_.at(id), now);
    }
}

// The README's orders, the first that names a connection: over its room, holding several, then
// the burst or the cheapest (those past their moment being the cheapest). A head named is placed
// again first when what it bought since moved it.
long long Admission::chosen(long long now, const std::string& newcomer) {
    now_ = std::max(now_, now);
    newcomer_ = newcomer;
    fadeAnswers(now);
    while (!all_.empty()) {
        settle(now);
        long long id = overItsRoom(now);
        if (id < 0) {
            const Rank cheapest = all_.begin()->first;
            if (cheapest.within && 2 * several_ > budget_) id = holdingSeveral(now);
            if (id < 0) id = burst(now, cheapest);
        }
        Conn& c = conns_.at(id);
        if (c.head && rankOf(c, now, c.order) != c.placed) {
            place(id, c, now);
            continue;
        }
        return id;
    }
    return -1;
}

// Over its room: the address holding the most beyond its room (what it has proven, and its share,
// and a handful once it has proven anything) gives one of its own, whoever logged in there, once
// nothing is past its moment; one yet to prove (below) gives only what a crowd's would be there,
// else the next one over its room decides.
long long Admission::overItsRoom(long long now) {
    // Not before those past their moment anywhere (they go first, the oldest first): what it
    // holds within theirs cost a crowd as much as a user's head does, and a crowd there renewing
    // its heads faster than a user's head takes leaves it only the user's to give.
    if (overRoom_.empty() || all_.empty() || !all_.begin()->first.within) return -1;
    int looked = 0;
    for (auto it = overRoom_.begin(); it != overRoom_.end() && looked < kAddressesLooked; ++it, ++looked) {
        const auto& [minus, cheapest, name] = *it;
        if (-minus <= share()) break;
        if (!yetToProve(name, now)) return addressGives(name, now);
        if (const long long id = pastOrEmpty(name, now); id >= 0) return id;
    }
    return -1;
}

// Yet to prove: an address nothing was answered right from lately that came to hold any within its
// last moment, holding no more than the room it would have proven had its heads all been answered
// right (its share, a handful and a quarter of the budget): an office's first heads, none of them
// whole yet, have had no time to prove what it holds. It is not over its room yet, and gives for it
// only what a crowd's would be there (past its moment, empty); its heads are judged as the others
// are, by what they cost. One that held none only a moment ago keeps its age: a crowd whose
// connections were all cut is no newcomer.
bool Admission::yetToProve(const std::string& name, long long now) const {
    const Address& a = addresses_.at(name);
    return a.extra == 0 && now - a.since < kMomentMs &&
           static_cast<long>(a.pool.size()) <= share() + handful() + budget_ / 4;
}

// Holding several: every connection within its moment and addresses holding several holding most
// of the budget (a crowd a few connections to an address): the address holding the most beyond
// what it has proven pays, when that is two or more, never one holding only what it proved. One
// within its room that proved something gives only what a crowd's would be there, never its latest
// come (a user's head just come, beside a crowd whose heads there are cut as they pass half a
// second); with none, the next ones holding several: one within its proven room gives what is past
// its moment or empty there, any other pays as the first would (a crowd's unfinished heads beside
// an office that proved what it holds), else none pays here (the burst, or the cheapest).
long long Admission::holdingSeveral(long long now) {
    int looked = 0;
    for (auto it = ranking_.begin(); it != ranking_.end() && looked < kAddressesLooked; ++it, ++looked) {
        const auto& [minus, cheapest, name] = *it;
        if (-minus < 2) break;
        const bool within = withinItsProvenRoom(name, now);
        const long long id = looked == 0 || !within ? addressGives(name, now, within) : pastOrEmpty(name, now);
        if (id >= 0) return id;
    }
    return -1;
}

bool Admission::withinItsProvenRoom(const std::string& name, long long now) {
    const Address& a = addresses_.at(name);
    return a.extra > 0 && static_cast<long>(a.pool.size()) <= room(name, now);
}

// Of an address's own, those past their moment, the oldest first (answered ones by their answer);
// then its heads with no bytes, the latest come first, but none just come unless several are; -1
// when it holds none of those.
long long Admission::pastOrEmpty(const std::string& name, long long now) {
    Address& a = addresses_.at(name);
    const auto& [first, firstId] = *a.ranked.begin();
    if (!first.within) return firstId;
    const auto settled = a.empty.upper_bound({now - kFirstPacketMs, LLONG_MAX});
    if (settled != a.empty.begin()) return std::prev(settled)->second;
    if (a.empty.size() >= 2) return std::prev(a.empty.end())->second;
    return -1;
}

// What an address that pays gives: those past their moment, the oldest first (answered ones by
// their answer); then its heads with no bytes, the latest come first (what a crowd sharing the
// address renews), but none just come unless several are (a colleague's connection whose first
// packet is on its way is no crowd's empty one; a crowd renewing empty ones faster holds several);
// then the head that bought least, while it has not bought its whole moment; then, at an address
// that has proven something lately, of its heads that have, the oldest of a few drawn at random: no
// class of those (the one just come, a slow one, the one nearest its end) is always the one that
// goes. At one that has proven nothing yet, of those the latest come: its oldest come whole and
// prove what it holds (an office larger than its share), where cutting the oldest, the nearest
// their end, would leave it nothing ever answered to prove, its colleagues asking again at once.
// `withinRoom`: it pays for holding several, within its room: not its latest come (-1 instead).
long long Admission::addressGives(const std::string& name, long long now, bool withinRoom) {
    if (const long long id = pastOrEmpty(name, now); id >= 0) return id;
    Address& a = addresses_.at(name);
    const auto& [first, firstId] = *a.ranked.begin();
    if (first.at < conns_.at(firstId).start + kMomentMs) return firstId;
    // An empty one alone at an address no login came from lately, past its grace, goes before
    // them, as it goes before a user's head in the burst (one within its grace may be a client's
    // whose request is on its way).
    if (const long long order = emptyAlone(now, true)) return heads_.at(order);
    // Of those that bought it, at an address that proved something, the oldest of a few drawn at
    // random, when it came past its grace (a crowd holding its heads longer than a user's head takes
    // loses those); else the latest come (a crowd renewing faster than that, the newest of its own).
    long long pick = -1;
    const bool proved = a.extra > 0;
    for (int i = 0; proved && i < kDrawn; ++i) {
        const long long id = a.pool.find_by_order(static_cast<size_t>(random_() % a.pool.size()))->second;
        if (pick < 0 || conns_.at(id).order < conns_.at(pick).order) pick = id;
    }
    if (pick >= 0 && conns_.at(pick).start <= now - kGraceMs) return pick;
    if (withinRoom) return -1;
    // The latest come, but not a connection whose first packet is on its way, while there is another.
    for (size_t back = a.pool.size(); back > 0; --back) {
        const long long id = a.pool.find_by_order(back - 1)->second;
        const Conn& c = conns_.at(id);
        if (!c.head || c.bytes > 0 || c.start <= now - kFirstPacketMs) return id;
    }
    return a.pool.find_by_order(a.pool.size() - 1)->second;
}

// The burst and the cheapest: the cheapest goes, but when it has no bytes (a burst of newcomers)
// the latest come with no bytes past its grace, and when it is a head that has bought its whole
// moment (a user's, nearest its end) an empty one alone at an address that never logged in before
// it, one past its grace before a head still buying its moment.
long long Admission::burst(long long now, const Rank& cheapest) {
    const long long first = all_.at(cheapest);
    const Conn& c = conns_.at(first);
    if (!cheapest.within || !c.head || unbegun_.empty()) return first;
    // Bytes since it was placed may have moved it: placed again first (by the caller), so that what
    // it bought is weighed as the others' are.
    if (rankOf(c, now, c.order) != cheapest) return first;
    if (c.bytes == 0) return heads_.at(burstVictim(now));
    // Past its grace, it goes before one still buying it too: a user's first packet of a few bytes
    // stands for less than an empty connection does, and a crowd renewing empty ones from many
    // addresses faster than their moment would have every user's first packet go first.
    const bool bought = worth(c) == c.start + kMomentMs;
    if (const long long order = emptyAlone(now, !bought)) return heads_.at(order);
    return first;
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
// lately, past its grace first; 0 when none is among the latest looked at. One at the newcomer's
// address is not alone: a browser's preconnected sockets come in one instant and are taken one by
// one, each alone at its address until the next is.
long long Admission::emptyAlone(long long now, bool pastGraceOnly) const {
    constexpr int kLook = 16;  // looked at from the latest back, at most, past the grace and within it
    const auto young = unbegun_.lower_bound({now - kGraceMs, LLONG_MIN});
    auto alone = [this](auto first, auto last) -> long long {
        for (int looked = 0; last != first && looked < kLook; ++looked) {
            --last;
            const std::string& address = conns_.at(heads_.at(last->second)).address;
            if (addresses_.at(address).pool.size() == 1 && address != newcomer_ && !rightLately(address))
                return last->second;
        }
        return 0;
    };
    if (const long long order = alone(unbegun_.begin(), young)) return order;
    return pastGraceOnly ? 0 : alone(young, unbegun_.end());
}
