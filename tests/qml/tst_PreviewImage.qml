import QtQuick
import QtTest
import Zarnova
import ZarnovaTest

Item {
    width: 400
    height: 300

    Component {
        id: previewComponent
        PreviewImage { width: 200; height: 125; devicePixelRatio: 2 }
    }

    TestCase {
        name: "PreviewImage"
        when: windowShown

        readonly property url missing: "file:///nonexistent/zarnova-preview.png"
        readonly property url present: Qt.resolvedUrl("data/preview.png")

        function make(properties) {
            return createTemporaryObject(previewComponent, parent, properties)
        }

        function test_pixelBudget_data() {
            return [
                { tag: "200×125 at 2×", width: 200, height: 125, budget: 400 },
                { tag: "20×20 has the 64-point floor", width: 20, height: 20, budget: 128 },
                { tag: "portrait frame", width: 100, height: 300, budget: 600 }
            ]
        }

        function test_pixelBudget(data) {
            const preview = make({ width: data.width, height: data.height })
            compare(preview.pixelBudget, data.budget)
            compare(preview.image.sourceSize.width, data.budget)
        }

        function test_loadsThePicture() {
            const preview = make({ path: "previews/a.jpg", source: present })
            tryCompare(preview, "loaded", true)
            verify(!preview.exhausted)
            compare(preview.attempt, 0)
        }

        // Three tries 2 s apart, the shimmer in between, then the failure symbol; the timer is
        // fired by hand instead of waiting.
        function test_threeTriesThenTheFailureSymbol() {
            const preview = make({ path: "previews/gone.jpg", source: missing })
            for (let attempt = 0; attempt < 2; ++attempt) {
                tryCompare(preview.retryTimer, "running", true)
                compare(preview.retryTimer.interval, 2000)
                compare(preview.attempt, attempt)
                verify(!preview.exhausted)
                preview.retryTimer.stop()
                preview.retryTimer.triggered()
            }
            tryCompare(preview, "exhausted", true)
            compare(preview.attempt, 2)
            verify(!preview.retryTimer.running)
            verify(!preview.loaded)
        }

        function test_previewProviderGetsThePixelBudget() {
            TestPreviews.clear()
            const preview = make({ path: "good/dunes.jpg" })
            tryCompare(preview, "loaded", true)
            compare(TestPreviews.requests, ["good/dunes.jpg@400"])
        }

        // A preview made before its layout gave it a size asks once, at the size it shows at.
        function test_sizeGivenAfterCreationAsksOnce() {
            TestPreviews.clear()
            const preview = make({ path: "good/late.jpg", width: 0, height: 0 })
            wait(50)
            preview.width = 200
            preview.height = 125
            tryCompare(preview, "loaded", true)
            wait(50)
            compare(TestPreviews.requests, ["good/late.jpg@400"])
        }

        // Shrinking keeps the picture; a frame grown past the loaded size asks once more.
        function test_onlyAGrownFrameAsksAgain() {
            TestPreviews.clear()
            const preview = make({ path: "good/grow.jpg" })
            tryCompare(preview, "loaded", true)
            preview.width = 150
            wait(50)
            compare(TestPreviews.requests, ["good/grow.jpg@400"])
            preview.width = 300
            tryCompare(TestPreviews, "requests", ["good/grow.jpg@400", "good/grow.jpg@600"])
            tryCompare(preview, "loaded", true)
        }

        function test_eachRetryAsksTheProviderAgain() {
            TestPreviews.clear()
            const preview = make({ path: "bad/dunes.jpg" })
            for (let attempt = 0; attempt < 2; ++attempt) {
                tryCompare(preview.retryTimer, "running", true)
                preview.retryTimer.stop()
                preview.retryTimer.triggered()
            }
            tryCompare(preview, "exhausted", true)
            compare(TestPreviews.requests.length, 3)
        }

        function test_aNewPathStartsAgain() {
            const preview = make({ path: "bad/a.jpg" })
            for (let attempt = 0; attempt < 2; ++attempt) {
                tryCompare(preview.retryTimer, "running", true)
                preview.retryTimer.stop()
                preview.retryTimer.triggered()
            }
            tryCompare(preview, "exhausted", true)
            preview.path = "good/b.jpg"
            verify(!preview.exhausted)
            compare(preview.attempt, 0)
            tryCompare(preview, "loaded", true)
        }
    }
}
