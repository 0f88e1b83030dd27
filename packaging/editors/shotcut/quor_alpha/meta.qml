// Made by qv-editor-descriptions from the filter's own controls: do not edit.
import QtQuick 2.0
import org.shotcut.qml 1.0

Metadata {
    type: Metadata.Filter
    name: qsTr('Quor Alpha')
    keywords: qsTr('key keyer keying person people background remove background matte mask alpha cut out segmentation', 'search keywords for the Quor Alpha video filter') + ' quor alpha'
    mlt_service: 'frei0r.quor_alpha'
    qml: 'ui.qml'

    keyframes {
        allowAnimateIn: true
        allowAnimateOut: true
        simpleProperties: ['1', '2', '3', '4', '6']
        parameters: [
            Parameter {
                name: qsTr('Threshold')
                property: '1'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Softness')
                property: '2'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Grow')
                property: '3'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Steadiness')
                property: '4'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Invert')
                property: '6'
                isCurve: true
                minimum: 0
                maximum: 1
            }
        ]
    }
}
