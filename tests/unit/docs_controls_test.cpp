// Proves that the two documents a VJ reads, README.md's "Controls" section (its tables, grouped
// by what the controls need) and the Windows package's README.txt (its "Controls" section),
// describe exactly the controls the host is shown, in the host's order,
// with the host's display names, option labels, ranges and defaults; that the frei0r filter
// explains its controls in README.md's words; and that the editors' description files group the
// controls and hold the looks as README.md does.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <regex>
#include <vector>

#include "platform/ffgl.h"
#include "platform/ffgl_dispatch.h"
#include "tools/editors/editor_extras.h"
#include "controls/control_texts.h"

namespace {

struct Control {
    std::string display;              // as the host shows it: underscores become spaces
    std::vector<std::string> labels;  // option elements; empty for a float
    std::string range;                // float: "min to max"
    std::string defaultText;          // float: the number; option: the element's label
};

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The controls as plugMain reports them.
std::vector<Control> HostControls() {
    std::vector<Control> controls;
    const FFUInt32 count = DispatchPlugMain(FF_GET_NUM_PARAMETERS, FFMixedFromUInt(0), nullptr).UIntValue;
    for (FFUInt32 i = 0; i < count; ++i) {
        Control c;
        c.display = static_cast<const char*>(DispatchPlugMain(FF_GET_PARAMETER_NAME, FFMixedFromUInt(i), nullptr).PointerValue);
        for (char& ch : c.display)
            if (ch == '_') ch = ' ';
        const float def = FFFloatFromBits(DispatchPlugMain(FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(i), nullptr).UIntValue);
        if (DispatchPlugMain(FF_GET_PARAMETER_TYPE, FFMixedFromUInt(i), nullptr).UIntValue == FF_TYPE_OPTION) {
            const FFUInt32 elements = DispatchPlugMain(FF_GET_NUM_PARAMETER_ELEMENTS, FFMixedFromUInt(i), nullptr).UIntValue;
            for (FFUInt32 e = 0; e < elements; ++e) {
                GetParameterElementNameStruct query{i, e};
                c.labels.push_back(static_cast<const char*>(
                    DispatchPlugMain(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&query), nullptr).PointerValue));
            }
            c.defaultText = c.labels.at(static_cast<size_t>(def + 0.5f));
        } else {
            GetRangeStruct range{i, {}};
            DispatchPlugMain(FF_GET_RANGE, FFMixedFromPointer(&range), nullptr);
            c.range = Number(range.range.min) + " to " + Number(range.range.max);
            c.defaultText = Number(def);
        }
        controls.push_back(c);
    }
    return controls;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// README.md: the rows "| **Name** | kind and range | default | what it does |" of the tables
// headed "| Control |" between the heading "## Controls" and the next "## " heading.
std::vector<std::vector<std::string>> ReadmeControlRows() {
    std::vector<std::vector<std::string>> rows;
    bool inSection = false, inTable = false;
    for (const std::string& line : Lines(std::string(QV_SOURCE_DIR) + "/README.md")) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Controls";
        if (line.rfind("|", 0) != 0) inTable = false;
        if (!inSection || line.rfind("|", 0) != 0) continue;
        if (line.rfind("| Control |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|-", 0) == 0) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line.substr(1));
        for (std::string cell; std::getline(ss, cell, '|');) cells.push_back(Trim(cell));
        rows.push_back(cells);
    }
    return rows;
}

// Markdown to plain text as far as the tables use it: links keep their text, no bold or code marks.
std::string PlainText(const std::string& markdown) {
    std::string text = std::regex_replace(markdown, std::regex(R"(\[([^\]]*)\]\([^)]*\))"), "$1");
    text = std::regex_replace(text, std::regex(R"(\*\*|`)"), "");
    return text;
}

TEST(DocsControls, ReadmeTablesListEveryControlInHostOrder) {
    const std::vector<Control> controls = HostControls();
    ASSERT_EQ(controls.size(), 22u);
    const std::vector<std::vector<std::string>> rows = ReadmeControlRows();
    ASSERT_EQ(rows.size(), controls.size()) << "one table row per control in README.md's Controls section";
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        const std::vector<std::string>& row = rows[i];
        ASSERT_GE(row.size(), 4u) << c.display;
        EXPECT_EQ(row[0], "**" + c.display + "**") << "row " << i;
        if (c.labels.empty()) {
            EXPECT_EQ(row[1].rfind(c.range, 0), 0u) << c.display << ": range " << c.range << ", README: " << row[1];
            EXPECT_EQ(row[2], c.defaultText) << c.display;
        } else {
            for (const std::string& label : c.labels)
                EXPECT_NE(row[1].find(Quoted(label)), std::string::npos) << c.display << ": option " << label;
            EXPECT_EQ(row[2], Quoted(c.defaultText)) << c.display;
        }
        EXPECT_FALSE(row[3].empty()) << c.display;
    }
}

void CheckPackageReadme(const std::string& path) {
    const std::vector<Control> controls = HostControls();
    const std::vector<std::string> lines = Lines(path);
    std::vector<std::string> entries;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool underlined = i + 1 < lines.size() && !lines[i + 1].empty() &&
                                lines[i + 1].find_first_not_of('-') == std::string::npos;
        if (underlined) {
            inSection = line.rfind("Controls", 0) == 0;
            ++i;
            continue;
        }
        if (!inSection) continue;
        if (line.rfind("- ", 0) == 0)
            entries.push_back(line.substr(2));
        else if (line.rfind("  ", 0) == 0 && !entries.empty())
            entries.back() += " " + Trim(line);
    }
    ASSERT_EQ(entries.size(), controls.size()) << "one entry per control in " << path;
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        const std::string& entry = entries[i];
        EXPECT_EQ(entry.rfind(c.display + ": ", 0), 0u) << "entry " << i << ": " << entry;
        if (c.labels.empty()) {
            EXPECT_NE(entry.find(c.range), std::string::npos) << c.display << ": range " << c.range;
        } else {
            for (const std::string& label : c.labels)
                EXPECT_NE(entry.find(Quoted(label)), std::string::npos) << c.display << ": option " << label;
        }
        EXPECT_NE(entry.find("default " + c.defaultText + "."), std::string::npos) << c.display << ": " << entry;
    }
}

// README.txt of the packages (Windows, Linux): one entry "- Name: ..." per control, continued on
// indented lines, in the section whose heading (a line underlined with dashes) starts with "Controls".
TEST(DocsControls, PackageReadmesListEveryControlInHostOrder) {
    for (const char* package : {"windows", "linux"}) {
        SCOPED_TRACE(package);
        CheckPackageReadme(std::string(QV_SOURCE_DIR) + "/packaging/" + package + "/README.txt");
    }
}

// The frei0r filter lists the host's controls in its order under the names the host shows,
// each explained in README.md's words (its "What it does" cell without the Markdown).
TEST(DocsControls, Frei0rControlsAreTheHostsWithTheReadmesWords) {
    const std::vector<Control> controls = HostControls();
    const std::vector<std::vector<std::string>> rows = ReadmeControlRows();
    ASSERT_EQ(static_cast<size_t>(qvcontrols::kControlCount), controls.size());
    ASSERT_EQ(rows.size(), controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(qvcontrols::kControlTexts[i].name, controls[i].display) << "control " << i;
        ASSERT_GE(rows[i].size(), 4u);
        EXPECT_EQ(qvcontrols::kControlTexts[i].explanation, PlainText(rows[i][3])) << controls[i].display;
    }
}

// The editors' panels group the controls as README.md's Controls tables do (one group per table,
// in order) and offer README.md's "Looks to start from" with the same settings.
TEST(DocsControls, EditorGroupsAndLooksAreTheReadmes) {
    std::vector<std::vector<std::string>> tables;
    std::vector<std::pair<std::string, std::string>> looks;  // name, "Control=value;..."
    std::string section;
    for (const std::string& line : Lines(std::string(QV_SOURCE_DIR) + "/README.md")) {
        if (line.rfind("## ", 0) == 0) section = line;
        if (line.rfind("| ", 0) != 0 || line.rfind("|-", 0) == 0) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line.substr(1));
        for (std::string cell; std::getline(ss, cell, '|');) cells.push_back(Trim(cell));
        if (section == "## Controls") {
            if (cells[0] == "Control")
                tables.emplace_back();
            else if (!tables.empty())
                tables.back().push_back(PlainText(cells[0]));
        } else if (section == "## Looks to start from" && cells[0] != "Look" && cells.size() >= 2) {
            // "**Ghost**: ..." and "Palette \"Night\", Motion Mode \"Motion\", Volume 3D 1"
            const std::string name = cells[0].substr(2, cells[0].find("**", 2) - 2);
            std::string settings;
            std::stringstream items(cells[1]);
            for (std::string item; std::getline(items, item, ',');) {
                item = Trim(item);
                const size_t quote = item.find(" \"");
                const size_t split = quote != std::string::npos ? quote : item.rfind(' ');
                std::string value = item.substr(split + 1);
                if (quote != std::string::npos) value = value.substr(1, value.size() - 2);
                settings += (settings.empty() ? "" : ";") + item.substr(0, split) + "=" + value;
            }
            looks.emplace_back(name, settings);
        }
    }
    const size_t groups = sizeof qveditors::kGroups / sizeof qveditors::kGroups[0];
    ASSERT_EQ(tables.size(), groups) << "one group per Controls table";
    for (size_t g = 0; g < groups; ++g) {
        std::vector<std::string> members;
        for (const char* name : qveditors::kGroups[g].controls)
            if (name != nullptr) members.push_back(name);
        EXPECT_EQ(members, tables[g]) << "group \"" << qveditors::kGroups[g].title << "\"";
    }
    ASSERT_EQ(looks.size(), sizeof qveditors::kLooks / sizeof qveditors::kLooks[0]);
    for (size_t l = 0; l < looks.size(); ++l) {
        EXPECT_EQ(looks[l].first, qveditors::kLooks[l].name);
        EXPECT_EQ(looks[l].second, qveditors::kLooks[l].settings) << looks[l].first;
    }
}

}  // namespace
