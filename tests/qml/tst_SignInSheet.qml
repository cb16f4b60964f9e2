import QtQuick
import QtTest
import Zarnova
import ZarnovaTest

Item {
    width: 600
    height: 600

    Component { id: sheetComponent; SignInSheet { auth: null } }

    TestCase {
        name: "SignInSheet"
        when: windowShown

        function make(requestsFail) {
            const sheet = createTemporaryObject(sheetComponent, parent)
            sheet.presented = true
            sheet.form = TestSignInForms.make(requestsFail)
            tryCompare(sheet, "opened", true)
            return sheet
        }

        function field(sheet, name) {
            return findChild(sheet.contentItem, name)
        }

        function toCodeStage(sheet) {
            const email = field(sheet, "emailField")
            const send = field(sheet, "sendCode")
            verify(!send.enabled)
            email.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(sheet.form.stage, 0)
            keyClick("a")
            keyClick(Qt.Key_At)
            keyClick("b")
            compare(sheet.form.email, "a@b")
            verify(send.enabled)
            mouseClick(send)
        }

        function test_codeFieldKeepsDigitsOnly() {
            const sheet = make(false)
            toCodeStage(sheet)
            tryCompare(sheet, "codeStage", true)
            const code = field(sheet, "codeField")
            const verifyButton = field(sheet, "verify")
            code.forceActiveFocus()
            for (const key of "12-34 5")
                keyClick(key)
            compare(code.text, "12345")
            verify(!verifyButton.enabled)
            for (const key of "6789x0")
                keyClick(key)
            compare(code.text, "12345678")
            verify(verifyButton.enabled)
        }

        function test_failedSendShowsTheFixedMessage() {
            const sheet = make(true)
            toCodeStage(sheet)
            const error = field(sheet, "error")
            tryCompare(error, "visible", true)
            compare(error.text, "Couldn't send the code. Check the address and try again.")
            verify(!sheet.codeStage)
        }

        function test_verifiedCodeClosesTheSheet() {
            const sheet = make(false)
            let dismissed = 0
            sheet.dismissed.connect(function() { dismissed += 1 })
            toCodeStage(sheet)
            tryCompare(sheet, "codeStage", true)
            sheet.form.code = "123456"
            mouseClick(field(sheet, "verify"))
            tryCompare(sheet, "visible", false)
            compare(dismissed, 1)
        }
    }
}
