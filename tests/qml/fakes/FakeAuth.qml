import QtQuick

// Stands in for AuthService.
QtObject {
    property bool isSignedIn: false
    property string email: ""
    property string claimError: ""
    property string signOutError: ""
    property string accountSwitchQuestion: ""
    property int switchesConfirmed: 0
    property int switchesDeclined: 0

    function clearSignOutError() { signOutError = "" }
    function confirmAccountSwitch() { if (accountSwitchQuestion !== "") ++switchesConfirmed; accountSwitchQuestion = "" }
    function declineAccountSwitch() { if (accountSwitchQuestion !== "") ++switchesDeclined; accountSwitchQuestion = "" }
}
