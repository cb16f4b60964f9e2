import QtQuick

// Stands in for DeepLinkHandler.
QtObject {
    property string lastError: ""
    function clearLastError() { lastError = "" }
}
