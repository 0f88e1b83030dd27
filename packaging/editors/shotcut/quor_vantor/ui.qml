// Made by qv-editor-descriptions from the filter's own controls: do not edit.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

Shotcut.KeyframableFilter {
    // The filter's parameters by index: MLT reads "N" before a parameter's name, and
    // projects made by melt or Kdenlive use it.
    property string paramPalette: '0'
    property string paramBlur: '1'
    property string paramContrast: '2'
    property string paramGrain: '3'
    property string paramGradient: '4'
    property string paramVolume3D: '5'
    property string paramMix: '6'
    property string paramMotionMode: '7'
    property string paramMotion: '8'
    property string paramMotionSens: '9'
    property string paramMotionDecay: '10'
    property string paramStudio3D: '11'
    property string paramDebris: '12'
    property string paramCollide: '13'
    property string paramGround: '14'
    property string paramMaterial: '15'
    property string paramEdgeSmooth: '16'
    property string paramInertia: '17'
    property string paramScope: '18'
    property string paramMaskSource: '19'
    property string paramLumaKey: '20'
    property string paramRenderScale: '21'
    property var allParameters: [paramPalette, paramBlur, paramContrast, paramGrain, paramGradient, paramVolume3D, paramMix, paramMotionMode, paramMotion, paramMotionSens, paramMotionDecay, paramStudio3D, paramDebris, paramCollide, paramGround, paramMaterial, paramEdgeSmooth, paramInertia, paramScope, paramMaskSource, paramLumaKey, paramRenderScale]
    // The filter's defaults: sliders as MLT values in [0, 1] (as text, every digit kept),
    // options by name.
    property var defaultValues: ['Crowd Heat', '0.25', '0.5', '0.2', '0.4', '0', '1', 'No Motion', '1', '0.6', '0.92929294', '0', '0.35', '1', '1', 'None', '0.8', '0.5', 'Full Frame', 'Alpha (QuorAlpha)', '0.12', 'Auto']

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
        setCombo(paletteCombo, paramPalette, 0);
        blurSlider.value = shown(sliderValue(paramBlur, 1, position) * 12, 1);
        blurKeyframes.checked = keyframed(paramBlur);
        contrastSlider.value = shown(sliderValue(paramContrast, 2, position) * 1, 2);
        contrastKeyframes.checked = keyframed(paramContrast);
        grainSlider.value = shown(sliderValue(paramGrain, 3, position) * 1, 2);
        grainKeyframes.checked = keyframed(paramGrain);
        gradientSlider.value = shown(sliderValue(paramGradient, 4, position) * 1, 2);
        gradientKeyframes.checked = keyframed(paramGradient);
        volume3DSlider.value = shown(sliderValue(paramVolume3D, 5, position) * 1, 2);
        volume3DKeyframes.checked = keyframed(paramVolume3D);
        mixSlider.value = shown(sliderValue(paramMix, 6, position) * 1, 2);
        mixKeyframes.checked = keyframed(paramMix);
        setCombo(motionModeCombo, paramMotionMode, 7);
        motionSlider.value = shown(sliderValue(paramMotion, 8, position) * 1, 2);
        motionKeyframes.checked = keyframed(paramMotion);
        motionSensSlider.value = shown(sliderValue(paramMotionSens, 9, position) * 1, 2);
        motionSensKeyframes.checked = keyframed(paramMotionSens);
        motionDecaySlider.value = shown(sliderValue(paramMotionDecay, 10, position) * 0.99, 2);
        motionDecayKeyframes.checked = keyframed(paramMotionDecay);
        studio3DSlider.value = shown(sliderValue(paramStudio3D, 11, position) * 1, 2);
        studio3DKeyframes.checked = keyframed(paramStudio3D);
        debrisSlider.value = shown(sliderValue(paramDebris, 12, position) * 1, 2);
        debrisKeyframes.checked = keyframed(paramDebris);
        collideSlider.value = shown(sliderValue(paramCollide, 13, position) * 1, 2);
        collideKeyframes.checked = keyframed(paramCollide);
        groundSlider.value = shown(sliderValue(paramGround, 14, position) * 1, 2);
        groundKeyframes.checked = keyframed(paramGround);
        setCombo(materialCombo, paramMaterial, 15);
        edgeSmoothSlider.value = shown(sliderValue(paramEdgeSmooth, 16, position) * 1, 2);
        edgeSmoothKeyframes.checked = keyframed(paramEdgeSmooth);
        inertiaSlider.value = shown(sliderValue(paramInertia, 17, position) * 2, 2);
        inertiaKeyframes.checked = keyframed(paramInertia);
        setCombo(scopeCombo, paramScope, 18);
        setCombo(maskSourceCombo, paramMaskSource, 19);
        lumaKeySlider.value = shown(sliderValue(paramLumaKey, 20, position) * 1, 2);
        lumaKeyKeyframes.checked = keyframed(paramLumaKey);
        setCombo(renderScaleCombo, paramRenderScale, 21);
        blockUpdate = false;
        enableControls(isSimpleKeyframesActive());
    }

    function enableControls(enabled) {
        blurSlider.enabled = enabled;
        contrastSlider.enabled = enabled;
        grainSlider.enabled = enabled;
        gradientSlider.enabled = enabled;
        volume3DSlider.enabled = enabled;
        mixSlider.enabled = enabled;
        motionSlider.enabled = enabled;
        motionSensSlider.enabled = enabled;
        motionDecaySlider.enabled = enabled;
        studio3DSlider.enabled = enabled;
        debrisSlider.enabled = enabled;
        collideSlider.enabled = enabled;
        groundSlider.enabled = enabled;
        edgeSmoothSlider.enabled = enabled;
        inertiaSlider.enabled = enabled;
        lumaKeySlider.enabled = enabled;
    }

    function updateSimpleKeyframes() {
        setControls();
        updateFilter(paramBlur, blurSlider.value / 12, blurKeyframes, null);
        updateFilter(paramContrast, contrastSlider.value / 1, contrastKeyframes, null);
        updateFilter(paramGrain, grainSlider.value / 1, grainKeyframes, null);
        updateFilter(paramGradient, gradientSlider.value / 1, gradientKeyframes, null);
        updateFilter(paramVolume3D, volume3DSlider.value / 1, volume3DKeyframes, null);
        updateFilter(paramMix, mixSlider.value / 1, mixKeyframes, null);
        updateFilter(paramMotion, motionSlider.value / 1, motionKeyframes, null);
        updateFilter(paramMotionSens, motionSensSlider.value / 1, motionSensKeyframes, null);
        updateFilter(paramMotionDecay, motionDecaySlider.value / 0.99, motionDecayKeyframes, null);
        updateFilter(paramStudio3D, studio3DSlider.value / 1, studio3DKeyframes, null);
        updateFilter(paramDebris, debrisSlider.value / 1, debrisKeyframes, null);
        updateFilter(paramCollide, collideSlider.value / 1, collideKeyframes, null);
        updateFilter(paramGround, groundSlider.value / 1, groundKeyframes, null);
        updateFilter(paramEdgeSmooth, edgeSmoothSlider.value / 1, edgeSmoothKeyframes, null);
        updateFilter(paramInertia, inertiaSlider.value / 2, inertiaKeyframes, null);
        updateFilter(paramLumaKey, lumaKeySlider.value / 1, lumaKeyKeyframes, null);
    }

    keyframableParameters: [paramBlur, paramContrast, paramGrain, paramGradient, paramVolume3D, paramMix, paramMotion, paramMotionSens, paramMotionDecay, paramStudio3D, paramDebris, paramCollide, paramGround, paramEdgeSmooth, paramInertia, paramLumaKey]
    startValues: [0.25, 0.5, 0.2, 0.4, 0, 1, 1, 0.6, 0.92929294, 0, 0.35, 1, 1, 0.8, 0.5, 0.12]
    middleValues: [0.25, 0.5, 0.2, 0.4, 0, 1, 1, 0.6, 0.92929294, 0, 0.35, 1, 1, 0.8, 0.5, 0.12]
    endValues: [0.25, 0.5, 0.2, 0.4, 0, 1, 1, 0.6, 0.92929294, 0, 0.35, 1, 1, 0.8, 0.5, 0.12]
    width: 350
    height: controls.implicitHeight + 16

    Component.onCompleted: {
        if (filter.isNew) {
            // README.md's looks to start from, each on top of the defaults.
            filter.blockSignals = true;
            setAll(['Thermal', '0.8333333', '0.6', '0.3', '0.3', '0', '1', 'No Motion', '1', '0.6', '0.92929294', '0', '0.35', '1', '1', 'None', '0.8', '0.5', 'Full Frame', 'Alpha (QuorAlpha)', '0.12', 'Auto']);
            filter.savePreset(allParameters, qsTr('Thermal camera'));
            setAll(['Night', '0.083333333', '0.8', '0.6', '0', '0', '1', 'No Motion', '1', '0.6', '0.92929294', '0', '0.35', '1', '1', 'None', '0.8', '0.5', 'Full Frame', 'Alpha (QuorAlpha)', '0.12', 'Auto']);
            filter.savePreset(allParameters, qsTr('Night vision'));
            setAll(['Infra', '0.16666667', '0.7', '0', '0.4', '1', '1', 'No Motion', '1', '0.6', '0.92929294', '0', '0.35', '1', '1', 'None', '0.8', '0.5', 'Full Frame', 'Alpha (QuorAlpha)', '0.12', 'Auto']);
            filter.savePreset(allParameters, qsTr('Molten relief'));
            setAll(['Night', '0.25', '0.5', '0.2', '0.4', '0', '1', 'Motion', '1', '0.6', '0.92929294', '0', '0.35', '1', '1', 'None', '0.8', '0.5', 'Person', 'Alpha (QuorAlpha)', '0.12', 'Auto']);
            filter.savePreset(allParameters, qsTr('Ghost'));
            setAll(['Infra', '0.25', '0.5', '0.2', '0.4', '0', '1', 'No Motion', '1', '0.6', '0.92929294', '0', '1', '1', '1', 'Gas Fire', '0.8', '1', 'Person', 'Alpha (QuorAlpha)', '0.12', 'Auto']);
            filter.savePreset(allParameters, qsTr('Burning performer'));
            setAll(['Thermal', '0.25', '0.5', '0.2', '0.4', '0.6', '1', 'No Motion', '1', '0.6', '0.92929294', '1', '0.35', '1', '1', 'None', '0.8', '1', 'Person', 'Alpha (QuorAlpha)', '0.12', 'Auto']);
            filter.savePreset(allParameters, qsTr('Sculpture'));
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
            text: qsTr('The look')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Palette')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('The colour map from cold to hot, from dark to bright parts of the picture.')
            }
        }

        Shotcut.ComboBox {
            id: paletteCombo

            implicitWidth: 200
            model: ['Crowd Heat', 'Thermal', 'Infra', 'Night']
            onActivated: filter.set(paramPalette, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                paletteCombo.currentIndex = 0;
                filter.set(paramPalette, paletteCombo.currentText);
            }
        }

        Item {
            width: 1
        }

        Label {
            text: qsTr('Blur')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Softens the brightness before the palette: up for the smear of a real thermal camera, 0 for every detail. In render pixels: the same value looks softer on a small output or at a lower Render Scale.')
            }
        }

        Shotcut.SliderSpinner {
            id: blurSlider

            minimumValue: 0
            maximumValue: 12
            stepSize: 0.1
            decimals: 1
            suffix: ' px'
            onValueChanged: updateFilter(paramBlur, value / 12, blurKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: blurSlider.value = 3
        }

        Shotcut.KeyframesButton {
            id: blurKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramBlur, blurSlider.value / 12);
            }
        }

        Label {
            text: qsTr('Contrast')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Stretches the brightness around mid-grey (gain 1 to 3): up for flat footage, down when the picture burns out into the palette\'s ends.')
            }
        }

        Shotcut.SliderSpinner {
            id: contrastSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramContrast, value / 1, contrastKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: contrastSlider.value = 0.5
        }

        Shotcut.KeyframesButton {
            id: contrastKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramContrast, contrastSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Grain')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Sensor noise, new every frame (up to ±5 % of the palette); 0 for a clean picture.')
            }
        }

        Shotcut.SliderSpinner {
            id: grainSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramGrain, value / 1, grainKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: grainSlider.value = 0.2
        }

        Shotcut.KeyframesButton {
            id: grainKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramGrain, grainSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Gradient')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Warmer at the top, colder at the bottom (up to ±20 % of the palette), like rising heat; 0 keeps the picture even.')
            }
        }

        Shotcut.SliderSpinner {
            id: gradientSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramGradient, value / 1, gradientKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: gradientSlider.value = 0.4
        }

        Shotcut.KeyframesButton {
            id: gradientKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramGradient, gradientSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Volume 3D')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Lights the colours as a 3D relief: the fine relief of the picture\'s brightness, and with Scope "Person" the rounded shape of the performer.')
            }
        }

        Shotcut.SliderSpinner {
            id: volume3DSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramVolume3D, value / 1, volume3DKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: volume3DSlider.value = 0
        }

        Shotcut.KeyframesButton {
            id: volume3DKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramVolume3D, volume3DSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Mix')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Blends the effect with the untouched input (0: the input): for fading the look in and out.')
            }
        }

        Shotcut.SliderSpinner {
            id: mixSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramMix, value / 1, mixKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: mixSlider.value = 1
        }

        Shotcut.KeyframesButton {
            id: mixKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramMix, mixSlider.value / 1);
            }
        }

        Label {
            text: qsTr('The reveal')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Motion Mode')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('"Motion" shows the effect only where something moved lately, the untouched input elsewhere: a look that comes alive with the dancer.')
            }
        }

        Shotcut.ComboBox {
            id: motionModeCombo

            implicitWidth: 200
            model: ['No Motion', 'Motion']
            onActivated: filter.set(paramMotionMode, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                motionModeCombo.currentIndex = 0;
                filter.set(paramMotionMode, motionModeCombo.currentText);
            }
        }

        Item {
            width: 1
        }

        Label {
            text: qsTr('Motion')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('How strictly: 1 only where something moves, 0 everywhere.')
            }
        }

        Shotcut.SliderSpinner {
            id: motionSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramMotion, value / 1, motionKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: motionSlider.value = 1
        }

        Shotcut.KeyframesButton {
            id: motionKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramMotion, motionSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Motion Sens')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('How small a movement counts (1 the faintest): up for slow movers, down for noisy footage. Also where debris breaks off.')
            }
        }

        Shotcut.SliderSpinner {
            id: motionSensSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramMotionSens, value / 1, motionSensKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: motionSensSlider.value = 0.6
        }

        Shotcut.KeyframesButton {
            id: motionSensKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramMotionSens, motionSensSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Motion Decay')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('How long a movement\'s trail lasts (kept by this factor every 1/60 s): 0.8 s at 0.92, 6.5 s at 0.99. Also steers debris.')
            }
        }

        Shotcut.SliderSpinner {
            id: motionDecaySlider

            minimumValue: 0
            maximumValue: 0.99
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramMotionDecay, value / 0.99, motionDecayKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: motionDecaySlider.value = 0.92
        }

        Shotcut.KeyframesButton {
            id: motionDecayKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramMotionDecay, motionDecaySlider.value / 0.99);
            }
        }

        Label {
            text: qsTr('Studio 3D')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Turns the picture into a lit 3D object: relief, a key light that swings with the body, a rim and a drop shadow. With "Full Frame" the whole frame is one flat slab.')
            }
        }

        Shotcut.SliderSpinner {
            id: studio3DSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramStudio3D, value / 1, studio3DKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: studio3DSlider.value = 0
        }

        Shotcut.KeyframesButton {
            id: studio3DKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramStudio3D, studio3DSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Debris')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Debris')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('How many pieces break off the performer\'s moving outline (96 at most). "Full Frame" has no outline, so no pieces.')
            }
        }

        Shotcut.SliderSpinner {
            id: debrisSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramDebris, value / 1, debrisKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: debrisSlider.value = 0.35
        }

        Shotcut.KeyframesButton {
            id: debrisKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramDebris, debrisSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Collide')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('How hard pieces meet the body, the floor and the frame sides (bounce, friction, push-out); 0 lets them pass through.')
            }
        }

        Shotcut.SliderSpinner {
            id: collideSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramCollide, value / 1, collideKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: collideSlider.value = 1
        }

        Shotcut.KeyframesButton {
            id: collideKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramCollide, collideSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Ground')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Above 0.5 a floor at the bottom where pieces bounce and rest; needs Collide above 0.')
            }
        }

        Shotcut.SliderSpinner {
            id: groundSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramGround, value / 1, groundKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: groundSlider.value = 1
        }

        Shotcut.KeyframesButton {
            id: groundKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramGround, groundSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Material')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('What the pieces are made of: ten kinds, from fragments, solid blocks and paper leaves to water, thick liquid, fire, light, sparks, sand and digital blocks. "None" switches debris off, "Auto" is "Gas Fire".')
            }
        }

        Shotcut.ComboBox {
            id: materialCombo

            implicitWidth: 200
            model: ['None', 'Auto', 'Fragment', 'Solid', 'Leaf Paper', 'Water', 'Viscous', 'Gas Fire', 'Light', 'Sparks', 'Sand Dust', 'Digital']
            onActivated: filter.set(paramMaterial, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                materialCombo.currentIndex = 0;
                filter.set(paramMaterial, materialCombo.currentText);
            }
        }

        Item {
            width: 1
        }

        Label {
            text: qsTr('Edge Smooth and Inertia')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Edge Smooth')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('Calms a flickering key: small frame-to-frame changes of the mask are smoothed, big ones pass. Up for a noisy key, down for crisp fast edges.')
            }
        }

        Shotcut.SliderSpinner {
            id: edgeSmoothSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramEdgeSmooth, value / 1, edgeSmoothKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: edgeSmoothSlider.value = 0.8
        }

        Shotcut.KeyframesButton {
            id: edgeSmoothKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramEdgeSmooth, edgeSmoothSlider.value / 1);
            }
        }

        Label {
            text: qsTr('Inertia')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('The picture lags behind the moving body, overshoots and settles like a spring; 0 keeps it in place, 2 is rubbery. Also how fast debris flies. With "Full Frame" only changes of brightness move it.')
            }
        }

        Shotcut.SliderSpinner {
            id: inertiaSlider

            minimumValue: 0
            maximumValue: 2
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramInertia, value / 2, inertiaKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: inertiaSlider.value = 1
        }

        Shotcut.KeyframesButton {
            id: inertiaKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramInertia, inertiaSlider.value / 2);
            }
        }

        Label {
            text: qsTr('Following the performer')
            font.bold: true
            topPadding: 8
            Layout.columnSpan: 4
        }

        Label {
            text: qsTr('Scope')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('"Full Frame" treats the whole picture as the body: for ordinary, unkeyed footage. "Person" finds the performer, so relief, inertia and debris follow the body.')
            }
        }

        Shotcut.ComboBox {
            id: scopeCombo

            implicitWidth: 200
            model: ['Full Frame', 'Person']
            onActivated: filter.set(paramScope, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                scopeCombo.currentIndex = 0;
                filter.set(paramScope, scopeCombo.currentText);
            }
        }

        Item {
            width: 1
        }

        Label {
            text: qsTr('Mask Source')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('With Scope "Person": where the effect finds the performer. "Alpha (QuorAlpha)": in the clip\'s transparency, the opaque parts being the performer and the transparent ones the background (a clip with a transparent background, or a keyer such as Chroma Key before this effect). "Luma Key": in the bright parts, for a lit performer on a dark stage.')
            }
        }

        Shotcut.ComboBox {
            id: maskSourceCombo

            implicitWidth: 200
            model: ['Alpha (QuorAlpha)', 'Luma Key']
            onActivated: filter.set(paramMaskSource, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                maskSourceCombo.currentIndex = 0;
                filter.set(paramMaskSource, maskSourceCombo.currentText);
            }
        }

        Item {
            width: 1
        }

        Label {
            text: qsTr('Luma Key')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('With Mask Source "Luma Key": the brightness above which a pixel is the performer (a soft step of ±0.04).')
            }
        }

        Shotcut.SliderSpinner {
            id: lumaKeySlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter(paramLumaKey, value / 1, lumaKeyKeyframes, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: lumaKeySlider.value = 0.12
        }

        Shotcut.KeyframesButton {
            id: lumaKeyKeyframes

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, paramLumaKey, lumaKeySlider.value / 1);
            }
        }

        Label {
            text: qsTr('Render Scale')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('The size the effect is drawn at before one stretch to the output. "Auto" is full size up to about 9.8 million pixels, so it never reduces 1080p, 4K (3840 × 2160) or 4096 × 2160; only bigger outputs are drawn at about 4K\'s pixel count. "75%" and "50%" trade sharpness for speed.')
            }
        }

        Shotcut.ComboBox {
            id: renderScaleCombo

            implicitWidth: 200
            model: ['Auto', 'Full', '75%', '50%']
            onActivated: filter.set(paramRenderScale, currentText)
        }

        Shotcut.UndoButton {
            onClicked: {
                renderScaleCombo.currentIndex = 0;
                filter.set(paramRenderScale, renderScaleCombo.currentText);
            }
        }

        Item {
            width: 1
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
