import QtQuick
import Zarnova

// One fact of a detail sheet on a quiet capsule.
Capsule {
    textColor: Theme.secondary
    color: Theme.quaternary
    pixelSize: Theme.captionSize
    weight: Font.Medium
    horizontalPadding: 10
    verticalPadding: 5
}
