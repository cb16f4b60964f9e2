import QtQuick
import Zarnova

// A placeholder tile at the shape of the card it stands for, shimmering.
Rectangle {
    // width ÷ height
    property real aspect: 1.6

    implicitWidth: 200
    height: width / aspect
    radius: 10
    color: Theme.quaternary
    clip: true
    Accessible.ignored: true

    Shimmer {}
}
