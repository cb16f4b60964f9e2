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

    // The wallpaper service's scope reads as its enum's value: 0 is this Space, 1 all Spaces.
    QtObject {
        id: serviceController
        property int scope: 1
    }

    ScopePicker {
        id: servicePicker
        y: 40
        controller: serviceController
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

        function test_showsTheServiceScope() {
            const option = title => Array.from(servicePicker.children).find(child => child.text === title)
            serviceController.scope = 1
            verify(option("All Spaces").selected)
            verify(!option("This Space").selected)
            serviceController.scope = 0
            verify(option("This Space").selected)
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
