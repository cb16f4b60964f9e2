import QtQuick

// Stands in for AuthService.
QtObject {
    property bool isSignedIn: false
    property string email: ""
    property string claimError: ""
}
