// Proves that a PluginHost in a program that links the test host checks the GL context-state
// contract around every call (the checks the test host installs into the host library): a
// stand-in plugMain that leaves one piece of state behind is reported at the call that left
// it, naming the call, and the state is repaired; a clean call is not reported. A host made
// with no checks installed (UncheckedHost) reports nothing and keeps its calls unchecked.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "host/plugin_host.h"
#include "testhost/contract_checks.h"
#include "tests/gl/gl_fixture.h"

namespace {

// What the stand-in entry point does to the context on its next call.
void (*gFault)() = nullptr;

FFMixed StandInPlugMain(FFUInt32, FFMixed, FFInstanceID) {
    if (gFault != nullptr) gFault();
    return FFMixedFromUInt(FF_SUCCESS);
}

void StandInSetLogCallback(FFLogCallback) {}

struct FaultCase {
    const char* name;
    void (*fault)();
    const char* reported;  // a word of the violation line
};

const FaultCase kFaults[] = {
    {"BlendLeftOn", [] { glEnable(GL_BLEND); }, "GL_BLEND"},
    {"ScissorLeftOn", [] { glEnable(GL_SCISSOR_TEST); }, "GL_SCISSOR_TEST"},
    {"TextureUnitLeftActive", [] { glActiveTexture(GL_TEXTURE3); }, "active texture unit"},
    {"ViewportChanged", [] { glViewport(1, 2, 3, 4); }, "viewport"},
};

class InstalledChecks : public qvtest::GLTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void TearDown() override {
        gFault = nullptr;
        qvtest::GLTest::TearDown();
    }
};

TEST_P(InstalledChecks, ReportTheCallThatLeftStateBehind) {
    qvhost::PluginHost host;
    std::string error;
    ASSERT_TRUE(host.Attach(&StandInPlugMain, &StandInSetLogCallback, &error, false)) << error;

    gFault = nullptr;
    host.CallValue(FF_INITIALISE_V2, 0);
    EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();

    gFault = GetParam().fault;
    host.CallValue(FF_INITIALISE_V2, 0);
    gFault = nullptr;
    ASSERT_FALSE(host.Violations().empty());
    const std::string report = host.ViolationReport();
    EXPECT_NE(report.find(qvhost::FunctionCodeName(FF_INITIALISE_V2)), std::string::npos) << report;
    EXPECT_NE(report.find(GetParam().reported), std::string::npos) << report;

    // Repaired after the report: the next clean call adds nothing.
    const size_t found = host.Violations().size();
    host.CallValue(FF_INITIALISE_V2, 0);
    EXPECT_EQ(host.Violations().size(), found) << host.ViolationReport();
    host.ClearViolations();
    host.Unload();
}

INSTANTIATE_TEST_SUITE_P(StandInPlugMain, InstalledChecks, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

using UncheckedHost = qvtest::GLTest;

TEST_F(UncheckedHost, ReportsNothing) {
    qvhost::InstallCallChecks(nullptr);
    qvhost::PluginHost unchecked;
    qvtesthost::InstallContractChecks();
    std::string error;
    ASSERT_TRUE(unchecked.Attach(&StandInPlugMain, &StandInSetLogCallback, &error, false)) << error;
    gFault = [] { glEnable(GL_BLEND); };
    unchecked.CallValue(FF_INITIALISE_V2, 0);
    gFault = nullptr;
    EXPECT_TRUE(unchecked.Violations().empty());
    EXPECT_TRUE(unchecked.ViolationReport().empty());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));  // nothing checked, nothing repaired
    glDisable(GL_BLEND);
    unchecked.Unload();
}

}  // namespace
