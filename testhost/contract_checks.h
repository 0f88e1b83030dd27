// The GL context-state contract as the checks every PluginHost call runs (host/plugin_host.h):
// programs that link the test host get them installed before main (contract_checks_at_start.cpp).
#pragma once

#include <memory>

#include "host/plugin_host.h"

namespace qvtesthost {

// A fresh contract for one PluginHost.
std::unique_ptr<qvhost::CallChecks> MakeContractChecks();

// Makes every PluginHost created afterwards check the contract around its calls.
void InstallContractChecks();

}  // namespace qvtesthost
