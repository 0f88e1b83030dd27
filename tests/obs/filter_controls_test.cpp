// Proves how the OBS filter shows and stores the plug-in's controls: built from the real
// plug-in's own parameter list (QuorVantor.so through the in-context driver), every control
// is there under the name `qv-render --param` takes, in README.md's groups, sliders over the
// plug-in's ranges in its units, options listing the plug-in's element names, defaults as the
// plug-in reports them; stored settings turn into the values the plug-in is sent (options by
// element name, sliders clamped, unknown names and non-numbers falling back to the default);
// and a group list that does not match the plug-in leaves the controls listed flat with the
// reason. Quor Alpha's controls (QuorAlpha.so, when built) are in docs/quor-alpha.md's groups
// with its explanations, none listed flat. Uses OBS's own settings and properties objects
// (libobs).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/plugin_library.h"
#include "obs/filter_controls.h"

namespace {

// Loads the real plug-in once and runs its parameter list through the filter's control code. The
// parameters go into BuildControls together with a group table, and the resulting controls feed
// AddProperties, SetDefaults and ValueFromSettings, whose results are compared with what the
// plug-in itself reported. The fixture's tests share one loaded plug-in and one parameter list,
// and build their own controls from it. Separate cases feed in group tables that contradict the
// plug-in, and the last test loads a second plug-in of its own when a path to it is compiled in.
class ObsControlsTest : public ::testing::Test {
protected:
    // Runs once before the fixture's first test, so the plug-in is loaded a single time. If the
    // load fails, the assertion returns early and parameters_ stays empty.
    static void SetUpTestSuite() {
        plugin_ = new qvhost::PluginLibrary;
        std::string error;
        ASSERT_TRUE(plugin_->Load(QV_PLUGIN_PATH, nullptr, &error)) << error;
        parameters_ = plugin_->Parameters();
    }
    static void TearDownTestSuite() {
        delete plugin_;
        plugin_ = nullptr;
    }
    // Looks a control up by key and returns a reference into the caller's vector, so that vector
    // must outlive the result. An unknown key records a failure and yields the first control so
    // the test can carry on, which requires a non-empty vector.
    const qvobs::FilterControl& Control(const std::vector<qvobs::FilterControl>& controls, const char* key) {
        for (const auto& c : controls)
            if (c.key == key) return c;
        ADD_FAILURE() << "no control " << key;
        return controls.front();
    }
    // Static because GoogleTest constructs a new fixture object for each test, while the loaded
    // plug-in has to last for the whole suite.
    static qvhost::PluginLibrary* plugin_;
    static std::vector<qvhost::ParameterInfo> parameters_;
};

qvhost::PluginLibrary* ObsControlsTest::plugin_ = nullptr;
std::vector<qvhost::ParameterInfo> ObsControlsTest::parameters_;

TEST_F(ObsControlsTest, EveryControlUnderItsParamNameInReadmesGroups) {
    std::string problem;
    const auto controls = qvobs::BuildControls(parameters_, qvobs::kQuorVantorFilter, &problem);
    EXPECT_EQ(problem, "");
    // Has to stop the test on a mismatch, since the last loop uses one index for both lists.
    ASSERT_EQ(controls.size(), parameters_.size());
    struct Case {
        const char* key;
        const char* shown;
        const char* group;
    };
    // The key keeps the underscore and the shown label has a space instead: Volume_3D is displayed
    // as "Volume 3D".
    for (const Case& c : {Case{"Palette", "Palette", "The look"}, Case{"Volume_3D", "Volume 3D", "The look"},
                          Case{"Motion_Decay", "Motion Decay", "The reveal"}, Case{"Material", "Material", "Debris"},
                          Case{"Mask_Source", "Mask Source", "Following the performer"},
                          Case{"Render_Scale", "Render Scale", "Render Scale"}}) {
        const auto& control = Control(controls, c.key);
        EXPECT_EQ(control.shown, c.shown);
        // A control listed flat has group -1, so this must hold before group is used as an index
        // into the groups table.
        ASSERT_GE(control.group, 0) << c.key;
        EXPECT_STREQ(qvobs::kQuorVantorFilter.groups[control.group].title, c.group) << c.key;
        EXPECT_FALSE(control.explanation.empty()) << c.key;
    }
    for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i].key, parameters_[i].name) << "in the plug-in's order";
}

TEST_F(ObsControlsTest, PropertiesAndDefaultsFollowThePluginsList) {
    const auto controls = qvobs::BuildControls(parameters_, qvobs::kQuorVantorFilter, nullptr);
    obs_properties_t* properties = obs_properties_create();
    qvobs::AddProperties(properties, controls, qvobs::kQuorVantorFilter);
    obs_data_t* settings = obs_data_create();
    qvobs::SetDefaults(settings, controls);

    for (const qvobs::FilterControl& c : controls) {
        obs_property_t* p = obs_properties_get(properties, c.key.c_str());
        ASSERT_NE(p, nullptr) << c.key;
        EXPECT_EQ(std::string(obs_property_description(p)), c.shown);
        if (c.IsOption()) {
            ASSERT_EQ(obs_property_get_type(p), OBS_PROPERTY_LIST) << c.key;
            // The item count is settled before the loop reads items by index. Names are compared
            // in order, so a reordered list fails as well.
            ASSERT_EQ(obs_property_list_item_count(p), c.info.elementNames.size()) << c.key;
            for (size_t e = 0; e < c.info.elementNames.size(); ++e)
                EXPECT_EQ(std::string(obs_property_list_item_string(p, e)), c.info.elementNames[e]);
            // An option's default is stored as the element's name, not as its index or value.
            EXPECT_EQ(std::string(obs_data_get_default_string(settings, c.key.c_str())),
                      c.info.elementNames[c.DefaultElement()]);
        } else {
            ASSERT_EQ(obs_property_get_type(p), OBS_PROPERTY_FLOAT) << c.key;
            EXPECT_FLOAT_EQ(obs_property_float_min(p), c.info.min) << c.key;
            EXPECT_FLOAT_EQ(obs_property_float_max(p), c.info.max) << c.key;
            // OBS keeps numbers as doubles while the plug-in reports floats, so the default is
            // narrowed again before the comparison.
            EXPECT_FLOAT_EQ(static_cast<float>(obs_data_get_default_double(settings, c.key.c_str())),
                            c.info.defaultValue)
                << c.key;
        }
    }
    // README.md's figures, as a reader of a scene collection sees them.
    EXPECT_STREQ(obs_data_get_default_string(settings, "Palette"), "Crowd Heat");
    // The loop above would accept any default the plug-in reports; these literals pin the actual
    // figures, so a changed default or range shows up here.
    EXPECT_DOUBLE_EQ(obs_data_get_default_double(settings, "Blur"), 3.0);
    EXPECT_DOUBLE_EQ(obs_property_float_max(obs_properties_get(properties, "Blur")), 12.0);
    EXPECT_STREQ(obs_data_get_default_string(settings, "Scope"), "Full Frame");
    obs_data_release(settings);
    obs_properties_destroy(properties);
}

TEST_F(ObsControlsTest, StoredSettingsBecomeThePluginsValues) {
    const auto controls = qvobs::BuildControls(parameters_, qvobs::kQuorVantorFilter, nullptr);
    const auto& palette = Control(controls, "Palette");
    const auto& blur = Control(controls, "Blur");
    const auto& scope = Control(controls, "Scope");
    // Finds the number the plug-in attaches to an element name, relying on elementNames and
    // elementValues running in parallel. A missing name records a failure and gives -1.
    auto elementValue = [](const qvobs::FilterControl& c, const std::string& name) {
        for (size_t e = 0; e < c.info.elementNames.size(); ++e)
            if (c.info.elementNames[e] == name) return c.info.elementValues[e];
        ADD_FAILURE() << "no element " << name;
        return -1.0f;
    };
    struct Case {
        const char* what;
        const char* json;
        const qvobs::FilterControl* control;
        float expected;
    };
    // Blur runs up to 12 with a default of 3, as the previous test pins: a stored 7.5 passes
    // unchanged, 100 is clamped to 12, and the text "lots" or an empty object gives 3. An unknown
    // option name gives the value of the default element.
    const Case cases[] = {
        {"an option by its element's name", R"({"Palette": "Night"})", &palette, elementValue(palette, "Night")},
        {"an option by another name", R"({"Scope": "Person"})", &scope, elementValue(scope, "Person")},
        {"an option name that does not exist", R"({"Palette": "Sepia"})", &palette,
         palette.info.elementValues[palette.DefaultElement()]},
        {"a slider in its units", R"({"Blur": 7.5})", &blur, 7.5f},
        {"a slider above its range", R"({"Blur": 100})", &blur, blur.info.max},
        {"a slider below its range", R"({"Blur": -4})", &blur, blur.info.min},
        {"a slider given as text", R"({"Blur": "lots"})", &blur, blur.info.defaultValue},
        {"nothing stored", R"({})", &blur, blur.info.defaultValue},
    };
    for (const Case& c : cases) {
        obs_data_t* settings = obs_data_create_from_json(c.json);
        ASSERT_NE(settings, nullptr) << c.what;
        // libobs holds defaults apart from stored values, so setting them after the JSON is parsed
        // does not overwrite what the JSON supplied.
        qvobs::SetDefaults(settings, controls);
        EXPECT_FLOAT_EQ(qvobs::ValueFromSettings(settings, *c.control), c.expected) << c.what;
        obs_data_release(settings);
    }
}

TEST_F(ObsControlsTest, GroupsThatDoNotMatchThePluginListTheControlsFlat) {
    // Three ways to disagree with the plug-in: a name it lacks, a control listed twice, and
    // controls left out. The first two tables leave controls out too, yet the expected message
    // names the unknown or repeated one, so those problems take precedence over ungrouped
    // controls.
    static constexpr qvcontrols::ControlGroup kMissing[] = {{"The look", {"Palette", "Warp"}}};
    static constexpr qvcontrols::ControlGroup kTwice[] = {{"One", {"Palette"}}, {"Two", {"Palette"}}};
    static constexpr qvcontrols::ControlGroup kPart[] = {{"The look", {"Palette", "Blur"}}};
    struct Case {
        const qvcontrols::ControlGroup* groups;
        int count;
        const char* problem;
    };
    for (const Case& c : {Case{kMissing, 1, "group \"The look\" names \"Warp\", which the plug-in lacks"},
                          Case{kTwice, 2, "\"Palette\" is in two groups"}, Case{kPart, 1, "\"Contrast\" is in no group"}}) {
        // Copies the real filter description and swaps only its groups. The pointer carries no
        // length, so groupCount has to match the array.
        qvobs::FilterKind kind = qvobs::kQuorVantorFilter;
        kind.groups = c.groups;
        kind.groupCount = c.count;
        std::string problem;
        const auto controls = qvobs::BuildControls(parameters_, kind, &problem);
        EXPECT_EQ(problem, c.problem);
        // A mismatch must not drop controls: the full list remains, and even Palette, which a
        // table did place correctly, loses its group.
        ASSERT_EQ(controls.size(), parameters_.size());
        for (const auto& control : controls) EXPECT_EQ(control.group, -1) << control.key;
    }
}

#ifdef QV_ALPHA_PLUGIN_PATH
// Loads its own plug-in instead of using the fixture, whose shared parameters belong to the other
// one.
TEST(ObsAlphaControlsTest, EveryControlInTheDocsGroupsWithItsExplanation) {
    qvhost::PluginLibrary plugin;
    std::string error;
    ASSERT_TRUE(plugin.Load(QV_ALPHA_PLUGIN_PATH, nullptr, &error)) << error;
    const auto parameters = plugin.Parameters();
    std::string problem;
    const auto controls = qvobs::BuildControls(parameters, qvobs::kQuorAlphaFilter, &problem);
    EXPECT_EQ(problem, "") << "the module would list Quor Alpha's controls flat";
    ASSERT_EQ(controls.size(), parameters.size());
    struct Case {
        const char* key;
        const char* group;
    };
    for (const Case& c : {Case{"Output", "The key"}, Case{"Grow", "The key"}, Case{"Invert", "The key"},
                          Case{"Steadiness", "Following the people"}, Case{"Framing", "Following the people"}}) {
        // Tracks whether the key turned up at all; without it, a missing control would skip every
        // check in the inner loop and pass unnoticed.
        bool found = false;
        for (const auto& control : controls) {
            if (control.key != c.key) continue;
            found = true;
            ASSERT_GE(control.group, 0) << c.key;
            EXPECT_STREQ(qvobs::kQuorAlphaFilter.groups[control.group].title, c.group) << c.key;
            EXPECT_FALSE(control.explanation.empty()) << c.key;
        }
        EXPECT_TRUE(found) << "no control " << c.key;
    }
}
#endif

}  // namespace
