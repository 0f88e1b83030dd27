// Made by qv-editor-descriptions from the filter's own controls: do not edit.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

Shotcut.KeyframableFilter {
    // The filter's parameters by index: MLT reads "N" before a parameter's name, and
    // projects made by melt or Kdenlive use it.
    property string paramOutput: '0'
    property string paramThreshold: '1'
    property string paramSoftness: '2'
    property string paramGrow: '3'
    property string paramSteadiness: '4'
    property string paramFraming: '5'
    property string paramInvert: '6'
    property var allParameters: [paramOutput, paramThreshold, paramSoftness, paramGrow, paramSteadiness, paramFraming, paramInvert]
    // The filter's defaults: sliders as MLT values in [0, 1] (as text, every digit kept),
    // options by name.
    property var defaultValues: ['Cut Out', '0.5', '0.2', '0.5', '0.5', 'Follow', '0']

    function setAll(values) {
        for (var i = 0; i < allParameters.length; i++)
            filter.set(allParameters[i], values[i]);
    }

    // A parameter a project leaves unset has the filter's default, not 0.
    function sliderValue(parameter, index, position) {
        return filter.get(parameter) === '' ? Number(defaultValues[index]) : filter.getDouble(parameter, position);
    }

    // A value as the slider shows it, rounded (not cut) to its decimals: MLT keeps six digits,
    // and 0.833333 of 12 is 9.999996, which is Blur 10.
    function shown(value, decimals) {
        var scale = Math.pow(10, decimals);
        return Math.round(value * scale) / scale;
    }

    function setCombo(combo, parameter, index) {
        var found = combo.find(filter.get(parameter), Qt.MatchFixedString);
        combo.currentIndex = found >= 0 ? found : combo.find(defaultValues[index]);
    }

    function keyframed(parameter) {
        return filter.animateIn <= 0 && filter.animateOut <= 0 && filter.keyframeCount(parameter) > 0;
    }

    function setControls() {
        var position = getPosition();
        blockUpdate = true;
        setCombo(outputCombo, paramOutput, 0);
        thresholdSlider.value = shown(sliderValue(paramThreshold, 1, position) * 1, 2);
        thresholdKeyframes.checked = keyframed(paramThreshold);
        softnessSlider.value = shown(sliderValue(paramSoftness, 2, position) * 1, 2);
        softnessKeyframes.checked = keyframed(paramSoftness);
        growSlider.value = shown(sliderValue(paramGrow, 3, position) * 80 - 40, 1);
        growKeyframes.checked = keyframed(paramGrow);
        steadinessSlider.value = shown(sliderValue(paramSteadiness, 4, position) * 1, 2);
        steadinessKeyframes.checked = keyframed(paramSteadiness);
        setCombo(framingCombo, paramFraming, 5);
        invertSlider.value = shown(sliderValue(paramInvert, 6, position) * 1, 2);
        invertKeyframes.checked = keyframed(paramInvert);
        blockUpdate = false;
        enableControls(isSimpleKeyframesActive());
    }

    function enableControls(enabled) {
        thresholdSlider.enabled = enabled;
        softnessSlider.enabled = enabled;
        growSlider.enabled = enabled;
        steadinessSlider.enabled = enabled;
        invertSlider.enabled = enabled;
    }

    function updateSimpleKeyframes() {
        setControls();
        updateFilter(paramThreshold, thresholdSlider.value / 1, thresholdKeyframes, null);
        updateFilter(paramSoftness, softnessSlider.value / 1, softnessKeyframes, null);
        updateFilter(paramGrow, (growSlider.value + 40) / 80, growKeyframes, null);
        updateFilter(paramSteadiness, steadinessSlider.value / 1, steadinessKeyframes, null);
        updateFilter(paramInvert, invertSlider.value / 1, invertKeyframes, null);
    }

    keyframableParameters: [paramThreshold, paramSoftness, paramGrow, paramSteadiness, paramInvert]
    startValues: [0.5, 0.2, 0.5, 0.5, 0]
    middleValues: [0.5, 0.2, 0.5, 0.5, 0]
    endValues: [0.5, 0.2, 0.5, 0.5, 0]
    width: 350
    height: controls.implicitHeight + 16

    Component.onCompleted: {
        if (filter.isNew) {
            // README.md's looks to start from, each on top of the defaults.
            filter.blockSignals = true;
            setAll(defaultValues);
            filter.savePreset(allParameters);
            filter.blockSignals = false;
            // The preset box read the folder before the looks were written, and their own
            // notices were held back: read it again now.
            filter.loadPresets();
        }
        setControls();
    }

    GridLayout {
        id: controls

        anchors.fill: parent
        anchors.margins: 8
        columns: 4

        Label {
            text: qsTr('Preset')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.Preset {
            id: preset

            parameters: allParameters
            Layout.columnSpan: 3
            onBeforePresetLoaded: resetSimpleKeyframes()
            onPresetSelected: {
                setControls();
                initializeSimpleKeyframes();
            }
        }

        Label {
            text: qsTr('The key')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Output')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('"Cut Out": the picture premultiplied by the key, the people opaque and the rest transparent (the input\'s alpha times the key). "Matte": the key, white people on black, opaque. "Check": the picture opaque, what is keyed tinted green and outlined, the rest darkened, for setting up.')
            }
        }

        Shotcut.ComboBox {
            id: outputCombo

            implicitWidth: 200
            model: ['Cut Out', 'Matte', 'Check']
            onActivated: filter.set(paramOutput, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                outputCombo.currentIndex = 0;
                filter.set(paramOutput, outputCombo.currentText);
            }
        }

        Item {
            width: 1
        }

        Label {
            text: qsTr('Threshold')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('The network\'s certainty at the middle of the key\'s edge: higher keys less.')
            }
        }

        Shotcut.SliderSpinner {
            id: thresholdSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramThreshold, value / 1, thresholdKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: thresholdSlider.value = 0.5
        }

        Shotcut.KeyframesButton {
            id: thresholdKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramThreshold, thresholdSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Softness')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('How wide the key\'s edge is, in certainty around the threshold.')
            }
        }

        Shotcut.SliderSpinner {
            id: softnessSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramSoftness, value / 1, softnessKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: softnessSlider.value = 0.2
        }

        Shotcut.KeyframesButton {
            id: softnessKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramSoftness, softnessSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Grow')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Grows (positive) or shrinks (negative) the key, in pixels of a 1080-line picture, so a setting looks the same at any size.')
            }
        }

        Shotcut.SliderSpinner {
            id: growSlider

            minimumValue: -40
            maximumValue: 40
            stepSize: 0.1
            decimals: 1
            suffix: ' px'
            onValueChanged: updateFilter(paramGrow, (value + 40) / 80, growKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: growSlider.value = 0
        }

        Shotcut.KeyframesButton {
            id: growKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramGrow, (growSlider.value + 40) / 80);
            }
        }

        Label {
            text: qsTr('Following the people')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Steadiness')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Smoothing over time: 0 keys every frame anew, 100 % keeps nine tenths of the previous key each frame.')
            }
        }

        Shotcut.SliderSpinner {
            id: steadinessSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramSteadiness, value / 1, steadinessKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: steadinessSlider.value = 0.5
        }

        Shotcut.KeyframesButton {
            id: steadinessKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramSteadiness, steadinessSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Framing')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('"Follow" searches the picture in square tiles until someone is found, then follows the people with a square crop around them (a tile is still searched every third frame, so someone who walks in is found within a tenth of a second). "Whole Picture" runs the landscape network over the whole frame every frame, with no following.')
            }
        }

        Shotcut.ComboBox {
            id: framingCombo

            implicitWidth: 200
            model: ['Follow', 'Whole Picture']
            onActivated: filter.set(paramFraming, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                framingCombo.currentIndex = 0;
                filter.set(paramFraming, framingCombo.currentText);
            }
        }

        Item {
            width: 1
        }

        Label {
            text: qsTr('The key')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Invert')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Keys everything but the people.')
            }
        }

        Shotcut.SliderSpinner {
            id: invertSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramInvert, value / 1, invertKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: invertSlider.value = 0
        }

        Shotcut.KeyframesButton {
            id: invertKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramInvert, invertSlider.value / 1);
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }

    Connections {
        function onChanged() {
            setControls();
        }

        function onPropertyChanged(name) {
            setControls();
        }

        function onInChanged() {
            updateSimpleKeyframes();
        }

        function onOutChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateInChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateOutChanged() {
            updateSimpleKeyframes();
        }

        target: filter
    }

    Connections {
        function onPositionChanged() {
            setControls();
        }

        target: producer
    }
}
