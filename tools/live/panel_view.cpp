/*
 * Builds the whole panel anew each frame, in ImGui's immediate mode: the readout first, then
 * notices and buttons, then a scrolling list of controls. Values are read from each section's
 * ControlPanel and changes go straight back through Choose, Slide, Reset and ResetAll, so no
 * control state is kept here. DrawPanel needs an ImGui frame already begun and ends it with
 * ImGui::Render, after which the draw data can be handed to GL.
 */
#include "tools/live/panel_view.h"

#include <imgui.h>

#include <algorithm>

namespace qvlive {
namespace {

// One colour per pipeline stage in the bar and its legend.
ImU32 StageColour(int stage) {
    // The colours stand in stage order and share their index with kPassStageNames. A larger
    // kPassStageCount would leave the added stages with colour 0, fully transparent; a smaller one
    // would not compile.
    static const ImU32 kColours[kPassStageCount] = {
        IM_COL32(120, 144, 156, 255), IM_COL32(66, 165, 245, 255), IM_COL32(38, 198, 218, 255),
        IM_COL32(102, 187, 106, 255), IM_COL32(212, 225, 87, 255), IM_COL32(255, 167, 38, 255),
        IM_COL32(239, 83, 80, 255),   IM_COL32(171, 71, 188, 255)};
    return kColours[stage];
}

void DrawReadout(const LiveReadout& r) {
    ImGui::Text("%s", r.source.c_str());
    ImGui::Text("output %dx%d, %ld frames%s", r.width, r.height, r.frame, r.paused ? "  (paused)" : "");
    // A frame time of zero, as before the first measurement, shows 0 rather than dividing by it.
    // With 20 ms per frame and 15 ms in the plug-in, the lines read 50.0 fps and 75%.
    const double fps = r.frameMs > 0 ? 1000.0 / r.frameMs : 0.0;
    ImGui::Text("frame %.1f ms  (%.1f fps)", r.frameMs, fps);
    ImGui::Text("plug-in %.1f ms  (%.0f%% of the frame)", r.pluginMs, r.frameMs > 0 ? 100.0 * r.pluginMs / r.frameMs : 0.0);
    ImGui::Text("panel %.2f ms, its drawing %.2f ms", r.panelMs, r.panelDrawMs);
    if (!r.haveStages) {
        ImGui::TextDisabled("GPU per stage: after 30 frames");
        return;
    }
    double total = 0;
    for (double ms : r.stages) total += ms;
    ImGui::Text("GPU per stage: %.2f ms (30 frames)", total);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x, height = 10.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + width, at.y + height), IM_COL32(60, 60, 60, 255));
    float x = at.x;
    // Each stage gets its share of the bar: 1.5 ms of a 6 ms total on a 300 pixel bar is 75
    // pixels. A total of zero skips the loop, leaving the grey background and no division by zero.
    for (int k = 0; k < kPassStageCount && total > 0; ++k) {
        const float w = static_cast<float>(width * r.stages[k] / total);
        draw->AddRectFilled(ImVec2(x, at.y), ImVec2(x + w, at.y + height), StageColour(k));
        x += w;
    }
    // Draw list calls do not move ImGui's cursor, so this reserves the bar's space; without it the
    // table would be drawn over the bar.
    ImGui::Dummy(ImVec2(width, height));
    // EndTable may be called only when BeginTable returned true.
    if (ImGui::BeginTable("stages", 4)) {
        for (int k = 0; k < kPassStageCount; ++k) {
            ImGui::TableNextColumn();
            ImGui::TextColored(ImColor(StageColour(k)), "%s\n%.2f", kPassStageNames[k], r.stages[k]);
        }
        ImGui::EndTable();
    }
}

void DrawControl(ControlPanel& panel, size_t k) {
    const Control& c = panel.Controls()[k];
    const bool moved = c.IsNumeric() && c.value != c.info.defaultValue;
    const std::string label = c.Label() + (moved ? " *" : "");
    // The reset buttons all share the label "d", so the row's index is what keeps their ImGui IDs
    // apart.
    ImGui::PushID(static_cast<int>(k));
    if (c.IsOption()) {
        const int element = c.Element();
        // A negative element means that the value matches no list entry; "?" is shown instead of
        // indexing the names with it.
        if (ImGui::BeginCombo(label.c_str(), element >= 0 ? c.info.elementNames[element].c_str() : "?")) {
            for (size_t e = 0; e < c.info.elementNames.size(); ++e)
                if (ImGui::Selectable(c.info.elementNames[e].c_str(), static_cast<int>(e) == element))
                    panel.Choose(k, static_cast<int>(e));
            ImGui::EndCombo();
        }
    } else if (c.IsSwitch()) {
        // The switch reads as on above the middle of its range, so over 0.5 for 0 .. 1, and a
        // click sends exactly one end or the other.
        bool on = c.value > 0.5f * (c.info.min + c.info.max);
        if (ImGui::Checkbox(label.c_str(), &on)) panel.Slide(k, on ? c.info.max : c.info.min);
    } else if (c.IsNumeric()) {
        // The slider edits a copy, so a change reaches the control only through Slide.
        float value = c.value;
        if (ImGui::SliderFloat(label.c_str(), &value, c.info.min, c.info.max, "%.3f")) panel.Slide(k, value);
    } else {
        ImGui::TextDisabled("%s (text)", c.Label().c_str());
    }
    // IsItemHovered asks about the item drawn last, so this has to stay ahead of the reset button.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s: default %s, %g .. %g", c.info.name.c_str(), c.DefaultText().c_str(), c.info.min, c.info.max);
    if (c.IsNumeric()) {
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 22.0f);
        if (ImGui::SmallButton("d")) panel.Reset(k);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("back to the default, %s", c.DefaultText().c_str());
    }
    ImGui::PopID();
}

}  // namespace

// Only ever sets *retry to true, so the caller clears it. Begin, BeginChild and each push need
// their matching end or pop on every path, whatever is shown.
void DrawPanel(const std::vector<PanelSection>& sections, const LiveReadout& readout, bool* checker, bool* retry,
               bool keyHint, float x, float height) {
    ImGui::SetNextWindowPos(ImVec2(x, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(kPanelWidth), height));
    ImGui::Begin("controls", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
    DrawReadout(readout);
    // Gaps under a second are not reported, so the notice does not flicker between ordinary
    // frames.
    if (readout.waitingSeconds >= 1.0)
        ImGui::TextColored(ImColor(255, 167, 38), "no frame from the input for %.0f s", readout.waitingSeconds);
    if (!readout.stopped.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 167, 38, 255));
        ImGui::TextWrapped("%s", readout.stopped.c_str());
        ImGui::PopStyleColor();
        if (ImGui::Button("try the input again (c)")) *retry = true;
    }
    ImGui::Checkbox("checkerboard behind alpha", checker);
    if (!readout.message.empty()) ImGui::TextWrapped("%s", readout.message.c_str());
    ImGui::Separator();
    if (ImGui::Button("reset all (r)"))
        for (const PanelSection& section : sections) section.panel->ResetAll();
    ImGui::SameLine();
    ImGui::TextDisabled(keyHint ? "space, s, f, k check view" : "space pause, s save, f full");
    // A child window scrolls by itself, so the readout and buttons above stay in view however long
    // the list is.
    ImGui::BeginChild("list");
    // Leaves 140 pixels beside each control for its label and reset button, but keeps at least 80
    // for the control: 310 available gives 170, while 200 gives 80 rather than 60.
    ImGui::PushItemWidth(std::max(80.0f, ImGui::GetContentRegionAvail().x - 140.0f));
    for (size_t s = 0; s < sections.size(); ++s) {
        // DrawControl numbers its rows from 0 in every section, so the section's index is needed
        // to keep the same row of two plug-ins apart.
        ImGui::PushID(static_cast<int>(s));
        if (ImGui::CollapsingHeader(sections[s].title.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
            for (size_t k = 0; k < sections[s].panel->Controls().size(); ++k) DrawControl(*sections[s].panel, k);
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
}

}  // namespace qvlive
