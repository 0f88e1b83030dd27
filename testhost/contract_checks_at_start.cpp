// Carried into every program that links the test host: its PluginHost objects check the GL
// context-state contract around every call from the start, as they always have.
#include "testhost/contract_checks.h"

namespace {
const bool gInstalled = (qvtesthost::InstallContractChecks(), true);
}
