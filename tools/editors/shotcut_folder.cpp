#include "tools/editors/shotcut_folder.h"

#include "tools/editors/editor_extras.h"
#include "tools/editors/xml_text.h"

namespace qveditors {
namespace {

const char* kHeader = "// Made by qv-editor-descriptions from the filter's own controls: do not edit.\n";

// "volume3D" -> "Volume3D"
std::string Capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// The QML property holding a control's MLT name. Never the bare control name: "palette" is a
// property of every Qt Quick item, and a clash stores the value under the wrong key.
std::string Param(const EditorControl& c) { return "param" + Capitalised(c.identifier); }

std::string ListOf(const std::vector<std::string>& items) {
    std::string s = "[";
    for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
    return s + "]";
}


// A slider's value (QML expression `shown`) as the MLT value in [0, 1], and back.
std::string Offset(const EditorControl& c) {
    return c.min < 0 ? " + " + NumberText(-c.min) : " - " + NumberText(c.min);
}
std::string ToMlt(const EditorControl& c, const std::string& shown) {
    const std::string range = NumberText(c.max - c.min);
    return c.min == 0 ? shown + " / " + range : "(" + shown + Offset(c) + ") / " + range;
}
std::string FromMlt(const EditorControl& c, const std::string& mlt) {
    const std::string range = NumberText(c.max - c.min);
    if (c.min == 0) return mlt + " * " + range;
    return mlt + " * " + range + (c.min < 0 ? " - " + NumberText(-c.min) : " + " + NumberText(c.min));
}

std::string Indented(const std::string& text, int spaces) {
    const std::string pad(static_cast<size_t>(spaces), ' ');
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += (line.empty() ? "" : pad + line) + "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string SliderRows(const EditorControl& c) {
    const std::string id = c.identifier, p = Param(c);
    std::string q;
    q += "Label {\n    text: qsTr(" + QmlString(c.name) + ")\n    Layout.alignment: Qt.AlignRight\n\n";
    q += "    Shotcut.HoverTip {\n        text: qsTr(" + QmlString(c.explanation) + ")\n    }\n}\n\n";
    q += "Shotcut.SliderSpinner {\n    id: " + id + "Slider\n\n";
    q += "    minimumValue: " + NumberText(c.min) + "\n    maximumValue: " + NumberText(c.max) + "\n";
    q += "    stepSize: " + std::string(c.decimals == 1 ? "0.1" : "0.01") + "\n    decimals: " + std::to_string(c.decimals) + "\n";
    if (!c.unit.empty()) q += "    suffix: ' " + c.unit + "'\n";
    q += "    onValueChanged: updateFilter(" + p + ", " + ToMlt(c, "value") + ", " + id + "Keyframes, getPosition())\n}\n\n";
    q += "Shotcut.UndoButton {\n    onClicked: " + id + "Slider.value = " + c.defaultShown + "\n}\n\n";
    q += "Shotcut.KeyframesButton {\n    id: " + id + "Keyframes\n\n";
    q += "    onToggled: {\n        enableControls(true);\n        toggleKeyframes(checked, " + p + ", " +
         ToMlt(c, id + "Slider.value") + ");\n    }\n}\n\n";
    return q;
}

std::string OptionRows(const EditorControl& c) {
    const std::string id = c.identifier, p = Param(c);
    std::vector<std::string> names;
    for (const std::string& e : c.elements) names.push_back(QmlString(e));
    std::string q;
    q += "Label {\n    text: qsTr(" + QmlString(c.name) + ")\n    Layout.alignment: Qt.AlignRight\n\n";
    q += "    Shotcut.HoverTip {\n        text: qsTr(" + QmlString(c.explanation) + ")\n    }\n}\n\n";
    q += "Shotcut.ComboBox {\n    id: " + id + "Combo\n\n    implicitWidth: 200\n    model: " + ListOf(names) + "\n";
    q += "    onActivated: filter.set(" + p + ", currentText)\n}\n\n";
    q += "Shotcut.UndoButton {\n    onClicked: {\n        " + id + "Combo.currentIndex = " + std::to_string(c.defaultElement) +
         ";\n        filter.set(" + p + ", " + id + "Combo.currentText);\n    }\n}\n\n";
    q += "Item {\n    width: 1\n}\n\n";
    return q;
}

}  // namespace

std::string ShotcutMetaQml(const EditorModel& model) {
    std::vector<std::string> simple;
    std::string parameters;
    for (const EditorControl& c : model.controls) {
        if (c.option) continue;
        const std::string index = QmlString(std::to_string(c.index));
        simple.push_back(index);
        parameters += std::string(parameters.empty() ? "" : ",\n") + "            Parameter {\n                name: qsTr(" +
                      QmlString(c.name) + ")\n                property: " + index +
                      "\n                isCurve: true\n                minimum: 0\n                maximum: 1\n            }";
    }
    const EditorFilter& f = *model.filter;
    std::string lowerName = f.filterName;
    for (char& ch : lowerName) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    std::string q = kHeader;
    q += "import QtQuick 2.0\nimport org.shotcut.qml 1.0\n\n";
    q += "Metadata {\n    type: Metadata.Filter\n";
    q += "    name: qsTr(" + QmlString(f.filterName) + ")\n";
    q += "    keywords: qsTr(" + QmlString(f.shotcutKeywords) + ", 'search keywords for the " + f.filterName +
         " video filter') + ' " + lowerName + "'\n";
    q += "    mlt_service: " + QmlString(f.service) + "\n";
    q += "    qml: 'ui.qml'\n\n";
    q += "    keyframes {\n        allowAnimateIn: true\n        allowAnimateOut: true\n";
    q += "        simpleProperties: " + ListOf(simple) + "\n";
    q += "        parameters: [\n" + parameters + "\n        ]\n    }\n}\n";
    return q;
}

std::string ShotcutUiQml(const EditorModel& model) {
    std::vector<std::string> params, sliders, sliderDefaults, defaults, enables;
    std::string properties, setControls, updateSimple, looks, rows;
    for (const EditorControl& c : model.controls) {
        const std::string p = Param(c), id = c.identifier;
        properties += "    property string " + p + ": '" + std::to_string(c.index) + "'\n";
        params.push_back(p);
        if (c.option) {
            defaults.push_back(QmlString(c.elements[c.defaultElement]));
            setControls += "        setCombo(" + id + "Combo, " + p + ", " + std::to_string(c.index) + ");\n";
        } else {
            defaults.push_back(QmlString(c.defaultValue));
            sliders.push_back(p);
            sliderDefaults.push_back(c.defaultValue);
            enables.push_back(id + "Slider.enabled");
            setControls += "        " + id + "Slider.value = shown(" +
                           FromMlt(c, "sliderValue(" + p + ", " + std::to_string(c.index) + ", position)") + ", " +
                           std::to_string(c.decimals) + ");\n";
            setControls += "        " + id + "Keyframes.checked = keyframed(" + p + ");\n";
            updateSimple += "        updateFilter(" + p + ", " + ToMlt(c, id + "Slider.value") + ", " + id + "Keyframes, null);\n";
        }
    }
    for (const EditorLook& l : model.looks) {
        std::vector<std::string> values;
        for (const std::string& v : l.values) values.push_back(QmlString(v));
        looks += "            setAll(" + ListOf(values) + ");\n";
        looks += "            filter.savePreset(allParameters, qsTr(" + QmlString(l.name) + "));\n";
    }
    int group = -1;
    for (const EditorControl& c : model.controls) {
        if (c.group != group) {
            group = c.group;
            if (!GroupNamedAfterItsControl(*model.filter, group))
                rows += "Label {\n    text: qsTr(" + QmlString(model.filter->groups[group].title) +
                    ")\n    font.bold: true\n    topPadding: 8\n    Layout.columnSpan: 4\n}\n\n";
        }
        rows += c.option ? OptionRows(c) : SliderRows(c);
    }

    std::string q = kHeader;
    q += "import QtQuick 2.12\nimport QtQuick.Controls 2.12\nimport QtQuick.Layouts 1.12\nimport Shotcut.Controls 1.0 as Shotcut\n\n";
    q += "Shotcut.KeyframableFilter {\n";
    q += "    // The filter's parameters by index: MLT reads \"N\" before a parameter's name, and\n";
    q += "    // projects made by melt or Kdenlive use it.\n";
    q += properties;
    q += "    property var allParameters: " + ListOf(params) + "\n";
    // Text, not numbers: Shotcut would store a number with 6 digits, and 0.929293 is not quite
    // Motion Decay 0.92 to the filter.
    q += "    // The filter's defaults: sliders as MLT values in [0, 1] (as text, every digit kept),\n";
    q += "    // options by name.\n";
    q += "    property var defaultValues: " + ListOf(defaults) + "\n\n";
    q += "    function setAll(values) {\n";
    q += "        for (var i = 0; i < allParameters.length; i++)\n            filter.set(allParameters[i], values[i]);\n    }\n\n";
    q += "    // A parameter a project leaves unset has the filter's default, not 0.\n";
    q += "    function sliderValue(parameter, index, position) {\n";
    q += "        return filter.get(parameter) === '' ? Number(defaultValues[index]) : filter.getDouble(parameter, position);\n    }\n\n";
    q += "    // A value as the slider shows it, rounded (not cut) to its decimals: MLT keeps six digits,\n";
    q += "    // and 0.833333 of 12 is 9.999996, which is Blur 10.\n";
    q += "    function shown(value, decimals) {\n        var scale = Math.pow(10, decimals);\n";
    q += "        return Math.round(value * scale) / scale;\n    }\n\n";
    q += "    function setCombo(combo, parameter, index) {\n";
    q += "        var found = combo.find(filter.get(parameter), Qt.MatchFixedString);\n";
    q += "        combo.currentIndex = found >= 0 ? found : combo.find(defaultValues[index]);\n    }\n\n";
    q += "    function keyframed(parameter) {\n";
    q += "        return filter.animateIn <= 0 && filter.animateOut <= 0 && filter.keyframeCount(parameter) > 0;\n    }\n\n";
    q += "    function setControls() {\n        var position = getPosition();\n        blockUpdate = true;\n";
    q += setControls;
    q += "        blockUpdate = false;\n        enableControls(isSimpleKeyframesActive());\n    }\n\n";
    q += "    function enableControls(enabled) {\n";
    for (const std::string& e : enables) q += "        " + e + " = enabled;\n";
    q += "    }\n\n";
    q += "    function updateSimpleKeyframes() {\n        setControls();\n" + updateSimple + "    }\n\n";
    q += "    keyframableParameters: " + ListOf(sliders) + "\n";
    q += "    startValues: " + ListOf(sliderDefaults) + "\n";
    q += "    middleValues: " + ListOf(sliderDefaults) + "\n";
    q += "    endValues: " + ListOf(sliderDefaults) + "\n";
    q += "    width: 350\n    height: controls.implicitHeight + 16\n\n";
    q += "    Component.onCompleted: {\n        if (filter.isNew) {\n";
    q += "            // README.md's looks to start from, each on top of the defaults.\n";
    q += "            filter.blockSignals = true;\n";
    q += looks;
    q += "            setAll(defaultValues);\n            filter.savePreset(allParameters);\n";
    q += "            filter.blockSignals = false;\n";
    q += "            // The preset box read the folder before the looks were written, and their own\n";
    q += "            // notices were held back: read it again now.\n";
    q += "            filter.loadPresets();\n        }\n        setControls();\n    }\n\n";
    q += "    GridLayout {\n        id: controls\n\n        anchors.fill: parent\n        anchors.margins: 8\n        columns: 4\n\n";
    q += "        Label {\n            text: qsTr('Preset')\n            Layout.alignment: Qt.AlignRight\n        }\n\n";
    q += "        Shotcut.Preset {\n            id: preset\n\n            parameters: allParameters\n            Layout.columnSpan: 3\n";
    q += "            onBeforePresetLoaded: resetSimpleKeyframes()\n";
    q += "            onPresetSelected: {\n                setControls();\n                initializeSimpleKeyframes();\n            }\n        }\n\n";
    q += Indented(rows, 8);
    q += "        Item {\n            Layout.fillHeight: true\n        }\n    }\n\n";
    q += "    Connections {\n";
    q += "        function onChanged() {\n            setControls();\n        }\n\n";
    q += "        function onPropertyChanged(name) {\n            setControls();\n        }\n\n";
    for (const char* f : {"onInChanged", "onOutChanged", "onAnimateInChanged", "onAnimateOutChanged"})
        q += std::string("        function ") + f + "() {\n            updateSimpleKeyframes();\n        }\n\n";
    q += "        target: filter\n    }\n\n";
    q += "    Connections {\n        function onPositionChanged() {\n            setControls();\n        }\n\n        target: producer\n    }\n}\n";
    return q;
}

}  // namespace qveditors
