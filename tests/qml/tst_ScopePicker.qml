import QtQuick
import QtTest
import Zarnova

Item {
    width: 400
    height: 100

    QtObject {
        id: controller
        property string scope: "thisSpace"
    }

    ScopePicker {
        id: picker
        controller: controller
    }

    TestCase {
        name: "ScopePicker"
        when: windowShown

        function segment(title) {
            for (let i = 0; i < picker.children.length; ++i) {
                if (picker.children[i].text === title)
                    return picker.children[i]
            }
            return null
        }

        function test_showsTheControllerScope() {
            controller.scope = "thisSpace"
            verify(segment("This Space").selected)
            verify(!segment("All Spaces").selected)
            compare(picker.Accessible.name, "Apply wallpaper to")
        }

        function test_choosingSetsTheScopeAndTheDefault_data() {
            return [ { tag: "all", title: "All Spaces", scope: "allSpaces" },
                     { tag: "this", title: "This Space", scope: "thisSpace" } ]
        }

        function test_choosingSetsTheScopeAndTheDefault(data) {
            controller.scope = data.scope === "thisSpace" ? "allSpaces" : "thisSpace"
            mouseClick(segment(data.title))
            compare(controller.scope, data.scope)
            compare(UserDefaults.text("zn.defaultScope"), data.scope)
        }
    }
}
