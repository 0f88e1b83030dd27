/*
 * Adapts GlStateContract to the qvhost::CallChecks interface by forwarding each call to a contract
 * held by value, so every object the factory makes keeps its own violations. Installing hands
 * qvhost the factory function, not a shared instance.
 */
#include "testhost/contract_checks.h"

#include "testhost/gl_state_contract.h"

namespace qvtesthost {
namespace {

class ContractChecks final : public qvhost::CallChecks {
public:
    void Before() override { contract_.Before(); }
    void After(const std::string& what) override { contract_.After(what); }
    const std::vector<std::string>& Violations() const override { return contract_.Violations(); }
    void ClearViolations() override { contract_.ClearViolations(); }
    std::string Report() const override { return contract_.Report(); }

private:
    GlStateContract contract_;
};

}  // namespace

std::unique_ptr<qvhost::CallChecks> MakeContractChecks() { return std::make_unique<ContractChecks>(); }

void InstallContractChecks() { qvhost::InstallCallChecks(&MakeContractChecks); }

}  // namespace qvtesthost
