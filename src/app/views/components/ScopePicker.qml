import QtQuick
import QtQuick.Controls
import Zarnova

// "Set for": this Space or all Spaces. Shows the controller's scope; a choice sets it and is
// remembered as the default scope.
Row {
    id: picker

    // The wallpaper controller, or a stand-in with a `scope` text property.
    property QtObject controller: null
    property bool small: false
    readonly property var options: [
        { scope: "thisSpace", title: "This Space" },
        { scope: "allSpaces", title: "All Spaces" }
    ]

    // The controller's scope by name: the service's scope reads as its enum value, which is the
    // option's index.
    readonly property string current: controller === null ? ""
                                      : typeof controller.scope === "number" ? options[controller.scope].scope
                                      : controller.scope

    spacing: 0
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Apply wallpaper to"

    function choose(scope) {
        if (controller)
            controller.scope = scope
        UserDefaults.setText("zn.defaultScope", scope)
    }

    Repeater {
        model: picker.options
        delegate: Button {
            id: segment
            required property var modelData
            required property int index
            readonly property bool selected: picker.current === modelData.scope

            text: modelData.title
            checkable: true
            checked: selected
            implicitHeight: picker.small ? 20 : 24
            leftPadding: picker.small ? 8 : 12
            rightPadding: leftPadding
            font.pixelSize: picker.small ? Theme.captionSize : Theme.calloutSize
            onClicked: picker.choose(modelData.scope)

            Accessible.role: Accessible.PageTab
            Accessible.name: modelData.title
            Accessible.checked: selected
            Accessible.onPressAction: clicked()
            // A checkable button is a check box to assistive tools, which toggle it.
            Accessible.onToggleAction: clicked()

            contentItem: Text {
                textFormat: Text.PlainText
                text: segment.text
                font: segment.font
                color: segment.selected ? "white" : Theme.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 6
                color: segment.selected ? Theme.accent : Theme.quaternary
            }
        }
    }
}
