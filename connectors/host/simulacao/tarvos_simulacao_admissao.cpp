// The simulator's unit: the host's own admission, as the loop drives it.
#include "admissao.h"
#include "tarvos_simulacao.h"

namespace tarvos_sim {

namespace {

// Forwards each call unchanged, so the simulator exercises the same Admission class as the host's
// loop; a rule added here would apply to simulated crowds only.
class HostUnit final : public Unit {
public:
    HostUnit(long budget, uint64_t seed) : admission_(budget, seed) {}
    void come(long long id, const std::string& address, Ms now) override { admission_.come(id, address, now); }
    // `count` is the head's running total, as the loop passes it: 100 bytes, then 50 more, is told
    // as 150.
    void bytes(long long id, long long count, Ms now) override { admission_.bytes(id, count, now); }
    void answered(long long id, Ms now) override { admission_.answered(id, now); }
    void handedBack(long long id, const std::string& address, Ms now) override { admission_.handedBack(id, address, now); }
    void right(const std::string& address, uint64_t login, Ms now) override { admission_.right(address, login, now); }
    // The loop tells this when a connection moves to a serving thread too, not just at its close;
    // handedBack brings it in again.
    void gone(long long id) override { admission_.gone(id); }
    long long chosen(Ms now, const std::string& newcomer) override { return admission_.chosen(now, newcomer); }
    long room(const std::string& address, Ms now) override { return admission_.room(address, now); }

private:
    // Built with the cell's seed, where the loop gives its own only a budget.
    Admission admission_;
};

}  // namespace

std::unique_ptr<Unit> hostUnit(long budget, uint64_t seed) { return std::make_unique<HostUnit>(budget, seed); }

}  // namespace tarvos_sim
