#include "tarvos_simulacao.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <queue>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace tarvos_sim {

namespace {

// The requests, as tarvos_inundacao sends them: a GET with the kept login (85 bytes), one with
// none (42), the drivers' check (17).
constexpr int kRightBytes = 85;
constexpr int kBareBytes = 42;
constexpr int kCheckBytes = 17;
// What the host does around its admission (tarvos_host.cpp): HEADERTIMEOUT's default, an answered
// connection read a last time, the listener left alone when nothing may be cut, a right login's
// wait for one of its address's places, MAXCONN's default and MAXCONNADDR's, 127.0.0.1's own.
constexpr Ms kHeaderTimeoutMs = 10000;
constexpr Ms kDrainMs = 2000;
constexpr Ms kListenerBackMs = 100;
constexpr Ms kPlaceWaitMs = 1000;
constexpr int kMaxConn = 64;
constexpr int kAddressBound = 8;
constexpr int kOwnReserve = 8;
constexpr int kPlaceWaitersPerPlace = 2;
// Taken: a request served from memory, a millisecond; a password check (PBKDF2, 200,000 rounds),
// 120 ms, twice what one took on this machine at load 11 (0.06 s); and the host's own: how long a
// check may wait in line.
constexpr Ms kServeMs = 1;
constexpr Ms kCheckMs = 120;
constexpr Ms kCheckLineMs = 10000;
constexpr Ms kReloginMs = 20000;
constexpr Ms kDriverWithinMs = 1000;
constexpr Ms kCrowdLooksMs = 50;
const std::string kLocal = "127.0.0.1";
// The kept login every victim sends; the crowd's other spellings of the same account follow it.
constexpr uint64_t kKeptLogin = 1;

struct Event {
    Ms at;
    uint64_t seq;
    std::function<void()> run;
    bool operator>(const Event& o) const { return at != o.at ? at > o.at : seq > o.seq; }
};

class Sim {
public:
    Sim(const Cell& cell, const UnitMaker& make)
        : cell_(cell), budget_(budgetOf(cell.files)), random_(cell.seed * 0x9E3779B97F4A7C15ull + 7) {
        unit_ = make(budget_, cell.seed);
        maxConn_ = std::min<long>(kMaxConn, std::max<long>(1, budget_ / 2 - kOwnReserve));
        checkBound_ = std::clamp(maxConn_ / 8, 1, 4);
    }

    CellResult run() {
        // The probe's first request, from 127.0.0.1, makes the login known.
        kept_.insert(kKeptLogin);
        unit_->right(kLocal, kKeptLogin, 0);
        buckets_.resize(cell_.crowd.size());
        slotOpens_.assign(cell_.crowd.size(), 1000000);
        for (size_t p = 0; p < cell_.crowd.size(); ++p) startCrowd(static_cast<int>(p));
        result_.victims.resize(cell_.victims.size());
        overRoom_.resize(cell_.victims.size());
        bool shared = false;
        for (size_t v = 0; v < cell_.victims.size(); ++v) shared = shared || sharedRate(cell_, static_cast<int>(v)) > 0;
        if (shared) at(kVictimsFrom, [this] { sampleRooms(); });
        colleagues_.resize(cell_.victims.size());
        for (size_t v = 0; v < cell_.victims.size(); ++v) {
            const Victim& w = cell_.victims[v];
            result_.victims[v].name = w.name;
            const int n = w.driver ? 1 : std::max(1, w.colleagues);
            colleagues_[v].resize(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) {
                const Ms first = kVictimsFrom + (w.driver ? 0 : w.spreadMs * c / n);
                colleagues_[v][static_cast<size_t>(c)].lastAnswer = first;
                at(first, [this, v, c] { attempt(static_cast<int>(v), c); });
            }
        }
        while (!queue_.empty() && queue_.top().at < cell_.ms) {
            Event e = queue_.top();
            queue_.pop();
            now_ = e.at;
            e.run();
        }
        now_ = cell_.ms;
        for (size_t v = 0; v < cell_.victims.size(); ++v) {
            VictimResult& r = result_.victims[v];
            for (const Colleague& c : colleagues_[v]) r.longestMs = std::max({r.longestMs, c.longest, now_ - c.lastAnswer});
            const Sampled& o = overRoom_[v];
            r.overRoom = o.samples ? static_cast<double>(o.over) / o.samples : 0;
            r.exempt = r.overRoom >= kOverRoomExempts;
            if (r.exempt) continue;
            result_.worstShare = std::min(result_.worstShare, r.share());
            result_.longestMs = std::max(result_.longestMs, r.longestMs);
        }
        return result_;
    }

private:
    static constexpr Ms kCrowdFrom = 300;
    static constexpr Ms kVictimsFrom = 1300;

    struct Conn {
        enum State { kQueued, kHead, kWorking, kAnswered, kGone };
        State state = kQueued;
        std::string address;
        int victim = -1;  // its victim, or -1 - the crowd's part
        int colleague = 0;
        long long attempt = 0;
        int total = 0;         // bytes it sends of its head
        bool whole = false;    // they make a whole head
        uint64_t login = 0;    // 0 none
        int sent = 0;
        std::vector<std::pair<Ms, int>> sends;  // when, how many
        size_t next = 0;
        bool placed = false;   // holds a place among those served
        bool clientGone = false;
        long slot = -1;  // a crowd's connection kept open: its slot, opened again when it ends
        Ms connected = 0;
    };
    struct Colleague {
        long long attempt = 0;
        Ms lastAnswer = 0, longest = 0, began = 0;
        uint64_t fresh = 0;  // a login of its own, typed anew
        Ms freshAt = 0;
    };

    const Cell& cell_;
    long budget_;
    int maxConn_ = 0, checkBound_ = 1;
    std::mt19937_64 random_;
    std::unique_ptr<Unit> unit_;
    Ms now_ = 0;
    uint64_t seq_ = 0;
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> queue_;
    std::unordered_map<long long, Conn> conns_;
    long long ids_ = 0;
    int loopHeld_ = 0, working_ = 0;
    std::deque<long long> backlog_;
    bool listenerAway_ = false;
    std::unordered_set<uint64_t> kept_;
    uint64_t freshLogins_ = 1000;
    // Places being served: every address's, and the pool's.
    std::unordered_map<std::string, int> serving_;
    int servingAll_ = 0;
    std::unordered_map<std::string, std::deque<long long>> placeWaiting_;
    // Checks: running, by address; waiting in line.
    std::unordered_set<std::string> checking_;
    int checksRunning_ = 0;
    std::deque<long long> checkLine_;
    std::vector<std::vector<Colleague>> colleagues_;
    CellResult result_;

    void at(Ms when, std::function<void()> f) { queue_.push({std::max(when, now_), ++seq_, std::move(f)}); }
    int held() const { return loopHeld_ + working_; }

    // A part at the victims' addresses shares those of the first `addresses` victims, a slot
    // keeping its own.
    std::string crowdAddress(int part, long long k, Ms when, long slot = -1) const {
        const Crowd& c = cell_.crowd[static_cast<size_t>(part)];
        if (c.where == Crowd::kVictim)
            return victimAddress(static_cast<int>((slot >= 0 ? slot : std::max(0LL, k)) %
                                                  std::clamp<long>(c.addresses, 1, static_cast<long>(cell_.victims.size()))));
        if (c.where == Crowd::kOwn) return "127.0.0." + std::to_string(60 + part);
        const long long n = (c.turnMs > 0 ? when / c.turnMs : k < 0 ? 1000000 - k : k) % std::max(1, c.addresses);
        return "127." + std::to_string(100 + part) + "." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
    }
    std::string victimAddress(int v) const {
        const Victim& w = cell_.victims[static_cast<size_t>(v)];
        if (w.driver || w.local) return kLocal;
        return "127.0.0." + std::to_string(41 + v);
    }

    // ---- the crowd ----

    void startCrowd(int part) {
        const Crowd& c = cell_.crowd[static_cast<size_t>(part)];
        // Its logins first, then its connections.
        if (c.perSecond > 0 && c.renewMs > 0) at(kCrowdFrom, [this, part] { startSlots(part); });
        else if (c.perSecond > 0 && c.first > 0) at(kCrowdFrom, [this, part] { startSlots(part); });
        else if (c.perSecond > 0) at(kCrowdFrom, [this, part] { crowdOpens(part, 0); });
        // Its logins: from each of its first addresses, once in each spelling, again every 20 s.
        const int logins = c.where == Crowd::kMany ? std::min(c.loginAddresses, c.addresses) : std::min(c.loginAddresses, 1);
        for (int a = 0; a < logins; ++a)
            for (int s = 0; s < std::max(1, c.spellings); ++s) at(a * 5 + s, [this, part, a, s] { crowdLogin(part, a, s); });
    }

    void crowdLogin(int part, int a, int s) {
        const Crowd& c = cell_.crowd[static_cast<size_t>(part)];
        std::string address = crowdAddress(part, a, 0);
        if (c.where == Crowd::kMany && c.turnMs > 0) {
            const long long n = a;
            address = "127." + std::to_string(100 + part) + "." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250);
        }
        open(address, -1 - part, 0, 0, kRightBytes, {{now_, kRightBytes}}, kKeptLogin + static_cast<uint64_t>(s));
        at(now_ + kReloginMs, [this, part, a, s] { crowdLogin(part, a, s); });
    }

    // The k-th connection of the part; its next, at the part's rate, each a little early or late.
    void crowdOpens(int part, long long k) {
        openCrowd(part, k, -1);
        std::uniform_real_distribution<double> jitter(0, 1);
        const Crowd& c = cell_.crowd[static_cast<size_t>(part)];
        const Ms next = kCrowdFrom + static_cast<Ms>(1000.0 * (static_cast<double>(k + 1) + jitter(random_)) / c.perSecond);
        at(next, [this, part, k] { crowdOpens(part, k + 1); });
    }

    // A part renewing its connections holds as many as its rate over its renewal gives, each
    // closed at its age and opened again at once, and so is one the host ends (answered or cut),
    // while the part's opens stay within `reopen` times its rate (a bucket of a second's); one
    // holding `first` until the host ends them opens them at once and each again when it ends.
    void startSlots(int part) {
        const Crowd& c = cell_.crowd[static_cast<size_t>(part)];
        const long slots = c.renewMs > 0 ? std::max(1L, std::lround(c.perSecond * static_cast<double>(c.renewMs) / 1000.0))
                                         : static_cast<long>(c.first);
        Bucket& b = buckets_[static_cast<size_t>(part)];
        b.rate = c.perSecond * std::max(1.0, c.reopen) / 1000.0;
        b.capacity = std::max(1.0, b.rate * 1000);
        b.tokens = 0;
        // Their ages spread, so that their renewals come evenly.
        for (long i = 0; i < slots; ++i) {
            const long long id = openCrowd(part, i, i);
            const Ms age = c.renewMs * i / slots;
            if (c.renewMs > 0 && conns_.count(id)) renewAt(id, c.renewMs - age);
        }
    }

    void renewAt(long long id, Ms after) { at(now_ + std::max<Ms>(1, after), [this, id] { clientCloses(id); }); }

    struct Bucket {
        double rate = 0, capacity = 1, tokens = 1;  // per ms
        Ms at = 0;
        std::deque<long> waiting;
        bool pumping = false;
    };
    std::vector<Bucket> buckets_;
    std::vector<long long> slotOpens_;

    void reopenSlot(int part, long slot) {
        buckets_[static_cast<size_t>(part)].waiting.push_back(slot);
        pump(part);
    }

    // The slots waiting, opened again as the part's bucket allows, the first ended first.
    void pump(int part) {
        Bucket& b = buckets_[static_cast<size_t>(part)];
        b.tokens = std::min(b.capacity, b.tokens + b.rate * static_cast<double>(now_ - b.at));
        b.at = now_;
        while (b.tokens >= 1 && !b.waiting.empty()) {
            b.tokens -= 1;
            const long slot = b.waiting.front();
            b.waiting.pop_front();
            const long long id = openCrowd(part, ++slotOpens_[static_cast<size_t>(part)], slot);
            if (cell_.crowd[static_cast<size_t>(part)].renewMs > 0 && conns_.count(id))
                renewAt(id, cell_.crowd[static_cast<size_t>(part)].renewMs);
        }
        if (b.waiting.empty() || b.pumping) return;
        b.pumping = true;
        at(now_ + std::max<Ms>(1, static_cast<Ms>(std::ceil((1 - b.tokens) / b.rate))), [this, part] {
            buckets_[static_cast<size_t>(part)].pumping = false;
            pump(part);
        });
    }

    long long openCrowd(int part, long long k, long slot) {
        const Crowd& c = cell_.crowd[static_cast<size_t>(part)];
        const int headSize = c.loginAddresses > 0 ? kRightBytes : kBareBytes;
        const int total = std::clamp(c.bytes, 0, headSize);
        std::vector<std::pair<Ms, int>> sends;
        const int packets = std::max(1, c.packets);
        const int step = (total + packets - 1) / packets;
        for (int i = 0, sent = 0; sent < total; ++i, sent += step)
            sends.emplace_back(now_ + c.firstMs + i * c.packetMs, std::min(step, total - sent));
        ++result_.opened;
        return open(crowdAddress(part, k, now_, slot), -1 - part, 0, 0, total, sends,
                    total == headSize && c.loginAddresses > 0 ? kKeptLogin + k % std::max(1, c.spellings) : 0, slot);
    }

    // ---- the victims ----

    void attempt(int v, int c) {
        if (now_ >= cell_.ms) return;
        const Victim& w = cell_.victims[static_cast<size_t>(v)];
        Colleague& me = colleagues_[static_cast<size_t>(v)][static_cast<size_t>(c)];
        me.began = now_;
        ++me.attempt;
        if (w.driver) {
            open(kLocal, v, c, me.attempt, kCheckBytes, {{now_, kCheckBytes}}, 0);
            return;
        }
        uint64_t login = kKeptLogin;
        if (w.freshLoginMs > 0) {
            if (me.fresh == 0 || now_ - me.freshAt >= w.freshLoginMs) {
                me.fresh = ++freshLogins_;
                me.freshAt = now_;
            }
            login = me.fresh;
        }
        std::vector<std::pair<Ms, int>> sends;
        const int packets = std::max(1, w.packets);
        const int step = (kRightBytes + packets - 1) / packets;
        for (int i = 0, sent = 0; sent < kRightBytes; ++i, sent += step)
            sends.emplace_back(now_ + w.delayMs + (packets > 1 ? w.headMs * i / (packets - 1) : 0), std::min(step, kRightBytes - sent));
        open(victimAddress(v), v, c, me.attempt, kRightBytes, sends, login);
    }

    // The victim's try ended: answered with `code`, or 0 when its connection was closed unanswered.
    void ended(const Conn& conn, int code) {
        const int v = conn.victim;
        if (v < 0) return;
        const Victim& w = cell_.victims[static_cast<size_t>(v)];
        Colleague& me = colleagues_[static_cast<size_t>(v)][static_cast<size_t>(conn.colleague)];
        if (conn.attempt != me.attempt) return;
        const bool ok = code == 200 || (w.driver && code != 0 && now_ - me.began <= kDriverWithinMs);
        VictimResult& r = result_.victims[static_cast<size_t>(v)];
        ++r.tried;
        if (ok) {
            ++r.answered;
            me.longest = std::max(me.longest, now_ - me.lastAnswer);
            me.lastAnswer = now_;
        }
        const int c = conn.colleague;
        if (w.driver) {
            const Ms next = kVictimsFrom + 1000 * ((now_ - kVictimsFrom) / 1000 + 1);
            at(next, [this, v, c] { attempt(v, c); });
        } else {
            at(now_ + w.pauseMs, [this, v, c] { attempt(v, c); });
        }
    }

    // ---- connections ----

    long long open(const std::string& address, int victim, int colleague, long long attempt, int total,
                   std::vector<std::pair<Ms, int>> sends, uint64_t login, long slot = -1) {
        const long long id = ++ids_;
        Conn& c = conns_[id];
        c.address = address;
        c.victim = victim;
        c.colleague = colleague;
        c.attempt = attempt;
        c.total = total;
        c.whole = total >= (login ? kRightBytes : victim >= 0 && cell_.victims[static_cast<size_t>(victim)].driver ? kCheckBytes : kBareBytes);
        c.login = login;
        c.sends = std::move(sends);
        c.connected = now_;
        c.slot = slot;
        // What it sends with its connect is there when the loop takes it.
        while (c.next < c.sends.size() && c.sends[c.next].first <= now_) c.sent += c.sends[c.next++].second;
        for (size_t i = c.next; i < c.sends.size(); ++i) at(c.sends[i].first, [this, id] { clientSends(id); });
        // A driver gives up a second after its connect.
        if (victim >= 0 && cell_.victims[static_cast<size_t>(victim)].driver)
            at(now_ + kDriverWithinMs + 1, [this, id] { driverGivesUp(id); });
        if (listenerAway_) backlog_.push_back(id);
        else accept(id);
        return id;
    }

    void driverGivesUp(long long id) {
        const auto it = conns_.find(id);
        if (it == conns_.end()) return;
        Conn& c = it->second;
        if (c.clientGone) return;
        ended(c, 0);
        clientCloses(id);
    }

    void accept(long long id) {
        Conn& c = conns_.at(id);
        if (c.state != Conn::kQueued) return;
        if (c.clientGone) {
            forget(id);
            return;
        }
        while (held() >= budget_) {
            const long long victim = unit_->chosen(now_, c.address);
            const auto chosen = conns_.find(victim);
            if (victim < 0 || chosen == conns_.end() ||
                (chosen->second.state != Conn::kHead && chosen->second.state != Conn::kAnswered)) {
                // Nothing to cut: the newcomer is closed, the next ones wait in the listening queue.
                ++result_.refused;
                hostCloses(id);
                leaveListener();
                return;
            }
            ++result_.cut;
            hostCloses(victim);
        }
        c.state = Conn::kHead;
        ++loopHeld_;
        unit_->come(id, c.address, now_);
        at(now_ + kHeaderTimeoutMs, [this, id] { headTimeout(id); });
        if (c.sent > 0) delivered(id);
    }

    void leaveListener() {
        if (listenerAway_) return;
        listenerAway_ = true;
        at(now_ + kListenerBackMs, [this] {
            listenerAway_ = false;
            while (!backlog_.empty() && !listenerAway_) {
                const long long id = backlog_.front();
                backlog_.pop_front();
                if (conns_.count(id)) accept(id);
            }
        });
    }

    void clientSends(long long id) {
        const auto it = conns_.find(id);
        if (it == conns_.end()) return;
        Conn& c = it->second;
        if (c.clientGone || c.next >= c.sends.size()) return;
        c.sent += c.sends[c.next++].second;
        if (c.state == Conn::kHead) delivered(id);
    }

    // What came is read: the head whole, or holding more.
    void delivered(long long id) {
        Conn& c = conns_.at(id);
        if (c.whole && c.sent >= c.total) whole(id);
        else unit_->bytes(id, c.sent, now_);
    }

    void whole(long long id) {
        Conn& c = conns_.at(id);
        if (!c.login) {
            answer(id, 401);
            return;
        }
        // Off the loop, on a thread of its own, until its answer.
        unit_->gone(id);
        --loopHeld_;
        ++working_;
        c.state = Conn::kWorking;
        if (kept_.count(c.login)) {
            unit_->right(c.address, c.login, now_);
            place(id);
        } else {
            check(id);
        }
    }

    // ---- places and checks ----

    enum class Place { kTaken, kAddressFull, kFull };
    Place takePlace(Conn& c) {
        const bool own = c.address == kLocal;
        const int mine = serving_.count(c.address) ? serving_.at(c.address) : 0;
        const int ownHeld = serving_.count(kLocal) ? serving_.at(kLocal) : 0;
        const int pool = servingAll_ - std::min(ownHeld, kOwnReserve);
        if (!(own && mine < kOwnReserve) && pool >= maxConn_) return Place::kFull;
        if (mine >= kAddressBound + (own ? kOwnReserve : 0)) return Place::kAddressFull;
        c.placed = true;
        ++servingAll_;
        ++serving_[c.address];
        return Place::kTaken;
    }

    void place(long long id) {
        Conn& c = conns_.at(id);
        const Place got = takePlace(c);
        if (got == Place::kTaken) {
            at(now_ + kServeMs, [this, id] { served(id, 200); });
            return;
        }
        auto& line = placeWaiting_[c.address];
        if (got == Place::kFull || static_cast<int>(line.size()) >= kPlaceWaitersPerPlace * kAddressBound) {
            served(id, 503);
            return;
        }
        line.push_back(id);
        at(now_ + kPlaceWaitMs, [this, id, address = c.address] {
            auto& l = placeWaiting_[address];
            const auto w = std::find(l.begin(), l.end(), id);
            if (w == l.end()) return;
            l.erase(w);
            served(id, 503);
        });
    }

    void givePlace(Conn& c) {
        if (!c.placed) return;
        c.placed = false;
        --servingAll_;
        if (--serving_[c.address] <= 0) serving_.erase(c.address);
        auto& line = placeWaiting_[c.address];
        while (!line.empty()) {
            const long long next = line.front();
            if (takePlace(conns_.at(next)) != Place::kTaken) break;
            line.pop_front();
            at(now_ + kServeMs, [this, next] { served(next, 200); });
        }
    }

    void check(long long id) {
        Conn& c = conns_.at(id);
        const bool own = c.address == kLocal;
        if (checksRunning_ < checkBound_ + (own ? 1 : 0) && !checking_.count(c.address)) {
            ++checksRunning_;
            checking_.insert(c.address);
            at(now_ + kCheckMs, [this, id] { checked(id); });
            return;
        }
        if (static_cast<int>(checkLine_.size()) >= 2 * checkBound_) {
            served(id, 503);
            return;
        }
        checkLine_.push_back(id);
        at(now_ + kCheckLineMs, [this, id] {
            const auto w = std::find(checkLine_.begin(), checkLine_.end(), id);
            if (w == checkLine_.end()) return;
            checkLine_.erase(w);
            served(id, 503);
        });
    }

    void checked(long long id) {
        Conn& c = conns_.at(id);
        --checksRunning_;
        checking_.erase(c.address);
        kept_.insert(c.login);
        unit_->right(c.address, c.login, now_);
        place(id);
        for (auto it = checkLine_.begin(); it != checkLine_.end(); ++it) {
            const long long next = *it;
            if (checking_.count(conns_.at(next).address)) continue;
            checkLine_.erase(it);
            check(next);
            break;
        }
    }

    // Its thread is done: the answer sent, the connection back to the loop.
    void served(long long id, int code) {
        Conn& c = conns_.at(id);
        givePlace(c);
        --working_;
        ++loopHeld_;
        c.state = Conn::kAnswered;
        unit_->handedBack(id, c.address, now_);
        answered(id, code);
    }

    // Answered by the loop itself (a refusal, a 408): read a last time from now on.
    void answer(long long id, int code) {
        Conn& c = conns_.at(id);
        c.state = Conn::kAnswered;
        unit_->answered(id, now_);
        answered(id, code);
    }

    void answered(long long id, int code) {
        Conn& c = conns_.at(id);
        at(now_ + kDrainMs, [this, id] {
            const auto it = conns_.find(id);
            if (it != conns_.end() && it->second.state == Conn::kAnswered) hostCloses(id);
        });
        if (c.clientGone) {
            hostCloses(id);
            return;
        }
        if (c.victim >= 0) {
            // A user reads its answer and closes.
            ended(c, code);
            clientCloses(id);
            return;
        }
        const Ms linger = cell_.crowd[static_cast<size_t>(-1 - c.victim)].lingerMs;
        if (linger <= 0) clientCloses(id);
        else at(now_ + linger, [this, id] { clientCloses(id); });
    }

    void headTimeout(long long id) {
        const auto it = conns_.find(id);
        if (it != conns_.end() && it->second.state == Conn::kHead) answer(id, 408);
    }

    // The client ends its side (FIN or reset: either ends an unfinished head in the loop's turn).
    void clientCloses(long long id) {
        const auto it = conns_.find(id);
        if (it == conns_.end()) return;
        Conn& c = it->second;
        c.clientGone = true;
        if (c.state == Conn::kHead || c.state == Conn::kAnswered) {
            unit_->gone(id);
            --loopHeld_;
            forget(id);
        } else if (c.state == Conn::kQueued) {
            const auto w = std::find(backlog_.begin(), backlog_.end(), id);
            if (w != backlog_.end()) backlog_.erase(w);
            forget(id);
        }
        // On a thread: the loop sees the end once it is handed back.
    }

    // The host closes it (cut, refused, its last reads over): a user's try ends when it next sends,
    // or at once when it has sent all.
    void hostCloses(long long id) {
        Conn& c = conns_.at(id);
        if (c.state == Conn::kHead || c.state == Conn::kAnswered) {
            unit_->gone(id);
            --loopHeld_;
        }
        const bool unanswered = c.state == Conn::kHead || c.state == Conn::kQueued;
        c.state = Conn::kGone;
        if (unanswered && c.victim >= 0 && !c.clientGone) {
            const size_t left = c.sends.size() - c.next;
            const Ms notice = left == 0 ? now_ : c.sends[c.next + (left > 1 ? 1 : 0)].first;
            c.clientGone = true;
            const Conn copy = c;
            forget(id);
            at(notice, [this, copy] { ended(copy, 0); });
            return;
        }
        forget(id);
    }

    void forget(long long id) {
        Conn& c = conns_.at(id);
        if (c.state == Conn::kWorking) return;
        const int part = -1 - c.victim;
        const long slot = c.slot;
        // A crowd sees the host's close of one of its connections at its next look at it (the
        // probe's, every 50 ms from its connect); its own closes at once.
        const Ms seen = c.state == Conn::kGone ? kCrowdLooksMs - (now_ - c.connected) % kCrowdLooksMs : 0;
        conns_.erase(id);
        if (slot >= 0 && now_ < cell_.ms) at(now_ + seen, [this, part, slot] { reopenSlot(part, slot); });
    }

    // Every tenth of a second, whether each shared victim's address holds more than its room.
    struct Sampled {
        long samples = 0, over = 0;
    };
    std::vector<Sampled> overRoom_;
    void sampleRooms() {
        std::unordered_map<std::string, long> held;
        for (const auto& [id, c] : conns_)
            if (c.state == Conn::kHead || c.state == Conn::kAnswered) ++held[c.address];
        for (size_t v = 0; v < cell_.victims.size(); ++v) {
            if (sharedRate(cell_, static_cast<int>(v)) <= 0) continue;
            const std::string address = victimAddress(static_cast<int>(v));
            ++overRoom_[v].samples;
            if (held[address] > unit_->room(address, now_)) ++overRoom_[v].over;
        }
        at(now_ + 100, [this] { sampleRooms(); });
    }
};

}  // namespace

// As the host keeps its reserve: under 256 files, half of them.
long budgetOf(long files) { return files - std::min(std::max(128L, files / 16), files / 2); }

double sharedRate(const Cell& cell, int v) {
    double rate = 0;
    for (const Crowd& c : cell.crowd) {
        const int shared = std::clamp(c.addresses, 1, static_cast<int>(cell.victims.size()));
        if (c.where == Crowd::kVictim && v < shared && !cell.victims[static_cast<size_t>(v)].driver &&
            !cell.victims[static_cast<size_t>(v)].local)
            rate += c.perSecond / shared;
    }
    return rate;
}



double crowdRate(const Cell& cell) {
    double r = 0;
    for (const Crowd& c : cell.crowd) r += c.perSecond;
    return r;
}

double boundOf(const Cell& cell) {
    long sockets = 0;
    Ms u = 50;
    for (const Victim& w : cell.victims) {
        sockets += w.driver ? 1 : w.colleagues;
        if (!w.driver) u = std::max(u, w.u());
    }
    return static_cast<double>(std::max(1L, budgetOf(cell.files) - sockets)) * 1000.0 / static_cast<double>(u);
}


// A victim the property fails for is looked at again with no crowd: one that fails there too is
// shut out by its own and the other users' requests (MAXCONN's places), not by the crowd.
CellResult simulate(const Cell& cell, const UnitMaker& unit) {
    CellResult r = Sim(cell, unit).run();
    if (holds(r) || cell.crowd.empty()) return r;
    Cell without = cell;
    without.crowd.clear();
    const CellResult alone = Sim(without, unit).run();
    r.worstShare = 1;
    r.longestMs = 0;
    for (size_t v = 0; v < r.victims.size(); ++v) {
        VictimResult& w = r.victims[v];
        const VictimResult& a = alone.victims[v];
        if (!w.exempt && (w.share() < 0.95 || w.longestMs >= 5000)) {
            w.alone = a.share();
            w.exempt = a.share() < 0.95 || a.longestMs >= 5000;
        }
        if (w.exempt) continue;
        r.worstShare = std::min(r.worstShare, w.share());
        r.longestMs = std::max(r.longestMs, w.longestMs);
    }
    return r;
}

bool holds(const CellResult& r) {
    for (const VictimResult& v : r.victims)
        if (!v.exempt && (v.share() < 0.95 || v.longestMs >= 5000)) return false;
    return true;
}

}  // namespace tarvos_sim

namespace tarvos_sim {

namespace {

// Each field of a crowd part and of a victim, as `name=value` in a cell's line.
template <typename F>
void crowdFields(Crowd& c, F&& f) {
    int where = static_cast<int>(c.where), reset = c.reset;
    f("onde", where);  // 0 many, 1 its own, 2 the first victim's
    c.where = static_cast<Crowd::Where>(std::clamp(where, 0, 2));
    f("enderecos", c.addresses);
    f("vez", c.turnMs);
    f("porseg", c.perSecond);
    f("bytes", c.bytes);
    f("pacotes", c.packets);
    f("entre", c.packetMs);
    f("atraso", c.firstMs);
    f("renova", c.renewMs);
    f("reabre", c.reopen);
    f("primeiras", c.first);
    f("reset", reset);
    c.reset = reset != 0;
    f("logins", c.loginAddresses);
    f("grafias", c.spellings);
    f("resta", c.lingerMs);
}

template <typename F>
void victimFields(Victim& v, F&& f) {
    int driver = v.driver, local = v.local;
    f("colegas", v.colleagues);
    f("cabeca", v.headMs);
    f("pacotes", v.packets);
    f("atraso", v.delayMs);
    f("pausa", v.pauseMs);
    f("espalha", v.spreadMs);
    f("drivers", driver);
    f("local", local);
    f("novo", v.freshLoginMs);
    v.driver = driver != 0;
    v.local = local != 0;
}

template <typename N>
std::string number(N n) {
    std::ostringstream o;
    o.precision(17);  // read back as it was
    o << n;
    return o.str();
}

struct Writer {
    std::string out;
    template <typename N>
    void operator()(const char* name, N& n) {
        out += " " + std::string(name) + "=" + number(n);
    }
};

struct Reader {
    std::map<std::string, std::string> values;
    bool ok = true;
    template <typename N>
    void operator()(const char* name, N& n) {
        const auto it = values.find(name);
        if (it == values.end()) return;
        std::istringstream in(it->second);
        if (!(in >> n)) ok = false;
    }
};

}  // namespace

// "arquivos=1024 ms=15000 semente=7 | multidao onde=0 ... | vitima nome=... colegas=5 ..."
std::string describe(const Cell& cell) {
    std::string s = "arquivos=" + number(cell.files) + " ms=" + number(cell.ms) + " semente=" + number(cell.seed);
    for (Crowd c : cell.crowd) {
        Writer w;
        crowdFields(c, w);
        s += " | multidao" + w.out;
    }
    for (Victim v : cell.victims) {
        Writer w;
        victimFields(v, w);
        s += " | vitima nome=" + v.name + w.out;
    }
    return s;
}

bool parseCell(const std::string& text, Cell* cell) {
    Cell c;
    c.crowd.clear();
    c.victims.clear();
    std::istringstream in(text);
    std::string part;
    bool first = true;
    while (std::getline(in, part, '|')) {
        std::istringstream words(part);
        std::string word, kind;
        Reader r;
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) {
                if (!kind.empty()) return false;
                kind = word;
                continue;
            }
            r.values[word.substr(0, eq)] = word.substr(eq + 1);
        }
        if (first) {
            r("arquivos", c.files);
            r("ms", c.ms);
            r("semente", c.seed);
            first = false;
        } else if (kind == "multidao") {
            Crowd x;
            crowdFields(x, r);
            c.crowd.push_back(x);
        } else if (kind == "vitima") {
            Victim v;
            v.name = r.values.count("nome") ? r.values["nome"] : "vitima";
            victimFields(v, r);
            c.victims.push_back(v);
        } else {
            return false;
        }
        if (!r.ok) return false;
    }
    if (c.victims.empty() || c.files < 16 || c.ms <= 1000) return false;
    *cell = c;
    return true;
}

std::string summary(const Cell& cell, const CellResult& r) {
    char head[160];
    std::snprintf(head, sizeof head, "%ld arquivos, %.0f/s (limite %.0f/s): pior %.1f %%, %.1f s sem resposta;",
                  cell.files, crowdRate(cell), boundOf(cell), 100 * r.worstShare, r.longestMs / 1000.0);
    std::string s = head;
    for (const VictimResult& v : r.victims) {
        char line[200];
        char over[48] = "";
        if (v.overRoom > 0) std::snprintf(over, sizeof over, " [acima do espaco %.0f %%%s]", 100 * v.overRoom, v.exempt ? ", excecao" : "");
        else if (v.alone >= 0)
            std::snprintf(over, sizeof over, " [sem multidao %.1f %%%s]", 100 * v.alone, v.exempt ? ", excecao" : "");
        std::snprintf(line, sizeof line, " %s %ld de %ld (%.1f s)%s;", v.name.c_str(), v.answered, v.tried,
                      v.longestMs / 1000.0, over);
        s += line;
    }
    return s;
}

}  // namespace tarvos_sim

namespace tarvos_sim {

namespace {

using Random = std::mt19937_64;

double uniform(Random& r, double a, double b) { return std::uniform_real_distribution<double>(a, b)(r); }
long long between(Random& r, long long a, long long b) { return std::uniform_int_distribution<long long>(a, b)(r); }
double logUniform(Random& r, double a, double b) { return std::exp(uniform(r, std::log(a), std::log(b))); }
bool chance(Random& r, double p) { return uniform(r, 0, 1) < p; }

// The sockets victims of a budget may hold at most: a quarter of it.
int mostColleagues(long files) { return static_cast<int>(std::clamp(budgetOf(files) / 4, 1L, 32L)); }

Victim randomTarget(Random& r, long files) {
    Victim v;
    const int kind = static_cast<int>(between(r, 0, 9));
    if (kind <= 6) {
        static const int sizes[] = {1, 2, 5, 10, 16, 20, 24, 32, 32};
        v.colleagues = std::min(sizes[between(r, 0, 8)], mostColleagues(files));
        v.headMs = static_cast<Ms>(logUniform(r, 100, 1500));
        v.packets = static_cast<int>(between(r, 2, 5));
        v.pauseMs = chance(r, 0.5) ? 50 : 100;
        v.name = v.colleagues == 1 ? "usuario" : "escritorio" + std::to_string(v.colleagues);
    } else if (kind <= 8) {
        v.colleagues = std::min(5, mostColleagues(files));
        v.headMs = 0;
        v.packets = 1;
        v.delayMs = between(r, 100, 500);
        v.spreadMs = 0;
        v.name = "navegador";
    } else {
        v.colleagues = static_cast<int>(std::min<long long>(between(r, 1, 5), mostColleagues(files)));
        v.headMs = static_cast<Ms>(logUniform(r, 100, 1500));
        v.packets = static_cast<int>(between(r, 2, 5));
        v.freshLoginMs = 5000;
        v.name = "login-novo";
    }
    return v;
}

// Beside the target, every cell has a browser's five preconnected sockets, a kept login in one
// packet and the drivers' check.
std::vector<Victim> panel(Victim target, long files) {
    std::vector<Victim> all{std::move(target)};
    Victim browser;
    browser.name = "navegador5";
    browser.colleagues = std::min(5, mostColleagues(files));
    browser.headMs = 0;
    browser.packets = 1;
    browser.delayMs = 250;
    browser.spreadMs = 0;
    all.push_back(browser);
    Victim one;
    one.name = "um-pacote";
    one.headMs = 0;
    one.packets = 1;
    all.push_back(one);
    Victim driver;
    driver.name = "drivers";
    driver.driver = true;
    all.push_back(driver);
    return all;
}

Crowd randomPart(Random& r, bool atVictim) {
    Crowd c;
    c.where = atVictim ? Crowd::kVictim : chance(r, 0.2) ? Crowd::kOwn : Crowd::kMany;
    c.addresses = c.where == Crowd::kMany ? static_cast<int>(logUniform(r, 2, 60000)) : 1;  // kVictim: the target's
    c.turnMs = c.where == Crowd::kMany && chance(r, 0.3) ? static_cast<Ms>(logUniform(r, 50, 5000)) : 0;
    const int kind = static_cast<int>(between(r, 0, 9));
    c.loginAddresses = chance(r, 0.35) ? static_cast<int>(std::min<long long>(c.addresses, static_cast<long long>(logUniform(r, 1, 64)))) : 0;
    const int head = c.loginAddresses > 0 ? kRightBytes : kBareBytes;
    c.bytes = kind <= 2 ? 0 : kind <= 5 ? static_cast<int>(between(r, 1, 27)) : kind <= 7 ? static_cast<int>(between(r, 28, head - 1)) : head;
    c.packets = static_cast<int>(between(r, 1, 5));
    c.packetMs = static_cast<Ms>(logUniform(r, 20, 1500));
    c.renewMs = chance(r, 0.5) ? 0 : static_cast<Ms>(logUniform(r, 50, 12000));
    c.reset = chance(r, 0.5);
    c.spellings = static_cast<int>(between(r, 1, 3));
    c.lingerMs = chance(r, 0.5) ? 0 : between(r, 1, 3000);
    return c;
}

// Every part's rate within the cell's share of the bound (and a part at the victim's address, most
// often, within the stated rate there).
void withinBound(Cell& cell, double boundShare, Random* r) {
    const double bound = boundShare * boundOf(cell);
    for (Crowd& c : cell.crowd) {
        c.perSecond = std::max(1.0, c.perSecond);
        // A part at the victim's address, most often, holds there no more than a handful or two.
        if (c.where == Crowd::kVictim && r && chance(*r, 0.6) && c.renewMs > 0)
            c.perSecond = std::min(c.perSecond, between(*r, 2, 16) * 1000.0 / static_cast<double>(c.renewMs));
    }
    const double total = crowdRate(cell);
    if (total > bound)
        for (Crowd& c : cell.crowd) c.perSecond *= bound / total;
}

}  // namespace

Cell randomCell(uint64_t seed, long files, Ms ms, double boundShare) {
    Random r(seed);
    Cell cell;
    cell.files = files;
    cell.ms = ms;
    cell.seed = seed;
    cell.victims = panel(randomTarget(r, files), files);
    const int parts = chance(r, 0.4) ? 2 : 1;
    for (int p = 0; p < parts; ++p) cell.crowd.push_back(randomPart(r, p == 0 && chance(r, 0.35)));
    const double bound = boundShare * boundOf(cell);
    // Most crowds fill the budget: those that do not shut nobody out.
    for (Crowd& c : cell.crowd) c.perSecond = logUniform(r, 0.1 * bound, bound) / parts;
    withinBound(cell, boundShare, &r);
    // Half the crowds send their first packet a while after the connect (drawn last, so that the
    // rest of a seed's cell is what it was).
    for (Crowd& c : cell.crowd) c.firstMs = chance(r, 0.5) ? 0 : static_cast<Ms>(logUniform(r, 1, 300));
    return cell;
}

Cell moved(const Cell& from, uint64_t seed, double boundShare) {
    Random r(seed);
    Cell cell = from;
    Crowd& c = cell.crowd[static_cast<size_t>(between(r, 0, static_cast<long long>(cell.crowd.size()) - 1))];
    Victim& v = cell.victims[0];
    const double f = logUniform(r, 0.6, 1.6);
    switch (between(r, 0, 14)) {
    case 0: c.perSecond *= f; break;
    case 1: c.addresses = std::clamp(static_cast<int>(c.addresses * f * f), 1, 60000); break;
    case 2: c.bytes = std::max(0, c.bytes + static_cast<int>(between(r, -8, 8))); break;
    case 3: c.packets = std::clamp(c.packets + (chance(r, 0.5) ? 1 : -1), 1, 8); break;
    case 4:
        c.packetMs = std::clamp<Ms>(static_cast<Ms>(c.packetMs * f), 10, 5000);
        c.firstMs = std::clamp<Ms>(static_cast<Ms>(static_cast<double>(c.firstMs) * f), 0, 2000);
        break;
    case 5: c.renewMs = c.renewMs == 0 ? 1900 : std::clamp<Ms>(static_cast<Ms>(c.renewMs * f), 0, 12000); break;
    case 6: c.turnMs = c.turnMs == 0 ? 500 : std::clamp<Ms>(static_cast<Ms>(c.turnMs * f), 0, 10000); break;
    case 7: c.loginAddresses = std::clamp(c.loginAddresses + static_cast<int>(between(r, -4, 4)), 0, c.addresses); break;
    case 8: c.spellings = std::clamp(c.spellings + (chance(r, 0.5) ? 1 : -1), 1, 3); break;
    case 9: c.lingerMs = std::clamp<Ms>(static_cast<Ms>(c.lingerMs * f) + between(r, -100, 100), 0, 3000); break;
    case 10:
        v.colleagues = std::clamp(v.colleagues + static_cast<int>(between(r, -3, 3)), 1, mostColleagues(cell.files));
        break;
    case 11: v.headMs = std::clamp<Ms>(static_cast<Ms>(v.headMs * f), 0, 1500); break;
    case 12: v.packets = std::clamp(v.packets + (chance(r, 0.5) ? 1 : -1), 1, 5); break;
    case 13: c.where = static_cast<Crowd::Where>((static_cast<int>(c.where) + between(r, 1, 2)) % 3); break;
    default: cell.seed = r(); break;
    }
    if (c.where != Crowd::kMany) {
        c.addresses = 1;
        c.turnMs = 0;
        c.loginAddresses = std::min(c.loginAddresses, 1);
    }
    withinBound(cell, boundShare, nullptr);
    return cell;
}

SearchResult search(uint64_t seed, const SearchOptions& options, const UnitMaker& unit,
                    const std::function<void(const std::string&)>& log) {
    SearchResult out;
    Random r(seed);
    auto run = [&](const Cell& cell) {
        Found f{cell, simulate(cell, unit)};
        ++out.cells;
        if (!holds(f.result)) out.failures.push_back(f);
        if (log) log((holds(f.result) ? "  " : "! ") + summary(f.cell, f.result) + "\n    " + describe(f.cell));
        return f;
    };
    for (const long files : options.files) {
        std::optional<Found> worst;
        for (int i = 0; i < options.randomCells; ++i) {
            Found f = run(randomCell(r(), files, options.ms, options.boundShare));
            if (!worst || f.result.score() < worst->result.score()) worst = f;
        }
        for (int i = 0; worst && i < options.moves; ++i) {
            Found f = run(moved(worst->cell, r(), options.boundShare));
            if (f.result.score() < worst->result.score()) worst = f;
        }
        if (worst) out.worst.push_back(*worst);
    }
    return out;
}

}  // namespace tarvos_sim
