// Finding items in a tree of views, as the tests of the library, cart, membership and tray screens do.

// The first visible item whose accessible name is `name`.
function byName(item, name) {
    if (!item)
        return null
    if (item.Accessible && item.Accessible.name === name && item.visible)
        return item
    const kids = childrenOf(item)
    for (const kid of kids) {
        const found = byName(kid, name)
        if (found)
            return found
    }
    return null
}

// The first item named `objectName`, visible or not.
function byObjectName(item, objectName) {
    if (!item)
        return null
    if (item.objectName === objectName)
        return item
    for (const kid of childrenOf(item)) {
        const found = byObjectName(kid, objectName)
        if (found)
            return found
    }
    return null
}

// Every item under `item` (itself included) that shows `text` as a Text does.
function textsShowing(item, text) {
    const found = item && item.text === text && item.textFormat !== undefined ? [item] : []
    for (const kid of item ? childrenOf(item) : [])
        found.push(...textsShowing(kid, text))
    return found
}

function childrenOf(item) {
    const kids = item.contentItem && item.contentItem !== item ? [item.contentItem] : []
    for (let i = 0; item.children && i < item.children.length; ++i)
        kids.push(item.children[i])
    return kids
}
