import QtQuick

// Stands in for DataFolder.
QtObject {
    property string notice: ""
}
