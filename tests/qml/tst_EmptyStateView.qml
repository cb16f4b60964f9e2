import QtQuick
import QtTest
import Zarnova

Item {
    width: 600
    height: 400

    Component {
        id: emptyComponent
        EmptyStateView { anchors.fill: parent; symbol: "tag"; title: "No deals right now" }
    }

    TestCase {
        name: "EmptyStateView"
        when: windowShown

        function actionButton(view) {
            return findChild(view, "emptyStateAction")
        }

        function test_buttonNeedsTitleAndAction_data() {
            return [
                { tag: "title, no action", actionTitle: "Refresh", hasAction: false, shows: false },
                { tag: "action, no title", actionTitle: "", hasAction: true, shows: false },
                { tag: "both", actionTitle: "Refresh", hasAction: true, shows: true }
            ]
        }

        function test_buttonNeedsTitleAndAction(data) {
            const view = createTemporaryObject(emptyComponent, parent, { actionTitle: data.actionTitle })
            if (data.hasAction)
                view.action = function() {}
            compare(actionButton(view).visible, data.shows)
        }

        function test_pressingRunsTheAction() {
            let runs = 0
            const view = createTemporaryObject(emptyComponent, parent, { actionTitle: "Refresh" })
            view.action = function() { runs += 1 }
            const button = actionButton(view)
            mouseClick(button)
            compare(runs, 1)
            compare(button.Accessible.name, "Refresh")
        }
    }
}
